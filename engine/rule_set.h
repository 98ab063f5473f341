// The seam between the rules and the drivers: what a rule set is, as both drivers take it.
//
// A rule set is a class made fresh for each run, `R(settings, fill)`, that both drivers run
// without knowing which one it is. A run goes through four steps:
//
//   Look      a look at the whole text before any line is scanned:
//               void Look(std::string_view text);  positions are the byte offsets of lines
//               void Look(const TLineList& lines); positions are the lines' indexes
//             and, when a rule set can read what LookAtBytes found and look at a long
//             text's stretches on several threads:
//               void Look(const TextBytes& bytes, const TaskRunner& tasks);
//   Scan      line by line from the first, with a small state carried from one line to the
//             next; a rule set may rewrite the line as the later steps read it:
//               ScannedLine Scan(std::string_view line, std::string& buffer);
//   Pair      the whole-text step between scanning and writing, once after the last Scan
//             (the structured rules pair their constructs here; the classic rules do nothing):
//               void Pair();
//   Write     line by line from the first, with `typename R::Carry` (small, copied by value)
//             carried from one line to the next; this is where a line gets its margin:
//               void StartWriting();                     the settings writing reads, read
//               Carry StartCarry(std::size_t position) const;   in front of a line
//             for the staged driver, in two passes over every line:
//               void Indent(std::string& out, std::string_view scanned, Carry& carry);
//               void Finish(std::string& out, std::string_view indented, Carry& carry);
//             for the streaming driver, in one call per line from the line as it stands
//             (thread-safe: const, and nothing changes after StartWriting):
//               void Write(std::string& out, std::string_view line, Carry& carry) const;
//
// `R::kScansFirst` says whether Write needs every line scanned and paired before the first
// is written. When it is false, Write does the line's scan itself, and the streaming driver
// scans nothing beforehand.
//
// `R::kCutsIntoStretches` says whether a text may be cut into stretches that are written
// apart, on several threads. A rule set that can also gives:
//   typename R::Mark, typename R::Survey  what the survey keeps of each line and sums up
//   Survey StartSurvey(std::size_t position) const;
//   Mark SurveyLine(std::string_view line, Survey& survey) const;
//   Carry CarryPast(const Carry& carry, const Survey& survey, std::size_t end) const;
//   void WriteMarked(std::string& out, std::string_view line, Mark mark, Carry& carry) const;
// where a stretch's survey depends only on its own lines and where it begins, so that every
// stretch can be surveyed at once and the carries joined in order afterwards. A rule set
// that knows what a stretch does without reading its lines again gives instead of the
// survey of each line (its lines are then written without marks):
//   Survey SurveyStretch(std::size_t begin, std::size_t end) const;
//
// A rule set that scans first may also scan in stretches on several threads, when
// `R::kScansInStretches` is declared, in place of the Scan of every line:
//   void ScanInStretches(std::string_view text, const std::vector<std::size_t>& starts,
//                        const TaskRunner& tasks);
// with the same effect on the later steps as the Scan of every line in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings.h"

namespace quillmark {

/// What a rule set is, as a front end or a reader of its text asks without running it. Each
/// rule set states its own as `R::kTraits`; TraitsOf (rule_set_traits.h) finds them by the
/// settings' value.
struct RuleSetTraits {
  std::string_view name;  ///< as a settings file names it: "classic", "structured"
  /// A result differs from its text in margins, trailing blanks and line breaks alone.
  bool changes_only_margins = false;
  /// A second run over a result changes nothing.
  bool settles = false;
  /// The rule set pairs constructs and can tell those that find no pair (Unmatched).
  bool reports_unmatched = false;
  /// What a run takes of memory besides its result, in sizes of its text (the text among
  /// them).
  unsigned memory_factor = 2;
  /// A byte whose presence in a text the rule set's Look wants told (TextBytes::marked), so
  /// that readers look for it as they read; 0 for none.
  char marked_byte = 0;
};

/// What a line's margin is made of: `width` characters per level, tabs or blanks. Derived
/// once per run from the settings' unit.
struct LevelFill {
  int width = 2;
  bool tabs = false;

  /// Appends the characters of `levels` levels; nothing when `levels` is 0 or below.
  void Append(std::string& out, std::int64_t levels) const {
    if (levels > 0) {
      out.append(static_cast<std::size_t>(levels) * static_cast<std::size_t>(width),
                 tabs ? '\t' : ' ');
    }
  }
};

/// The fill of `settings`' indent unit.
[[nodiscard]] inline LevelFill FillOf(const TBeautifySettings& settings) {
  return {LevelWidth(settings.IndentUnit), IndentsWithTabs(settings.IndentUnit)};
}

/// Runs the pieces of a run's work on several threads, for a front end that has them.
class TaskRunner {
 public:
  virtual ~TaskRunner() = default;

  /// Where `text` is cut for a scan in stretches: 0, then line starts in ascending order,
  /// then its end; 0 and the end alone when cutting it does not pay.
  [[nodiscard]] virtual std::vector<std::size_t> ScanStarts(std::string_view text) const = 0;

  /// Calls `task(k)` once for every `k` below `count`, in any order, on any threads, and
  /// returns once every call has; then rethrows the first exception of any.
  virtual void Run(std::size_t count, const std::function<void(std::size_t)>& task) const = 0;
};

/// A line after the scan: as the later steps read it, and whether that differs from the line
/// that was scanned.
struct ScannedLine {
  std::string_view line;
  bool changed = false;
};

}  // namespace quillmark
