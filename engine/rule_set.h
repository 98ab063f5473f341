// The seam between the rules and the drivers: what a rule set is, as both drivers take it,
// stated as concepts, so that a rule set that is not one fails at its own static_assert.
//
// A rule set is a class made fresh for each run, `R(settings, fill)`, that both drivers run
// without knowing which one it is. A run goes through four steps: Look at the whole text;
// Scan line by line from the first, with a small state of the rule set's own carried from
// line to line (a rule set may rewrite the line as the later steps read it); Pair, the one
// whole-text step between scanning and writing (the structured rules pair their constructs
// here; the classic rules do nothing); and Write line by line, with a `Carry` passed from
// one line to the next, which is where a line gets its margin. The staged driver writes in
// two passes over every line (Indent, then Finish); the streaming driver in one call per
// line (Write), which must be thread-safe: const, and nothing changes after StartWriting.
//
// `R::kScansFirst` says whether Write needs every line scanned and paired before the first
// is written. When it is false, Write does the line's scan itself, and the streaming driver
// scans nothing beforehand.
//
// The capabilities beyond RuleSetClass are optional: a rule set has one when it has its
// members, and the drivers do without it otherwise (see each concept for how).
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/line_cut.h"
#include "engine/line_list.h"
#include "engine/settings.h"
#include "engine/text_bytes.h"
#include "engine/unmatched_construct.h"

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

/// The most bytes a Carry may take: it is copied by value in front of every line, and kept
/// for every stretch of a long text.
inline constexpr std::size_t kLargestCarry = 64;

/// What a rule set's Write carries from one line to the next: copied by value, so trivially
/// copyable, and small.
template <typename C>
concept RuleSetCarry = std::is_trivially_copyable_v<C> && std::default_initializable<C> &&
                       sizeof(C) <= kLargestCarry;

/// What every rule set is.
template <typename R>
concept RuleSetClass = requires(R& rules, const R& fixed, const TBeautifySettings& settings,
                                LevelFill fill, std::string_view text, const TLineList& lines,
                                std::string& out, std::string& buffer, std::size_t position,
                                typename R::Carry& carry, typename R::Scratch& scratch) {
  /// What a front end may know of it without running it.
  { R::kTraits } -> std::convertible_to<RuleSetTraits>;
  /// Whether every line is scanned and paired before the first is written.
  { R::kScansFirst } -> std::convertible_to<bool>;
  requires std::constructible_from<R, const TBeautifySettings&, LevelFill>;
  requires std::move_constructible<R>;
  requires RuleSetCarry<typename R::Carry>;
  /// Buffers a caller of the const steps keeps for them, one per thread.
  requires std::default_initializable<typename R::Scratch>;
  /// The whole text before any line is scanned: positions are then the byte offsets of
  /// lines, or with a line list the lines' indexes.
  rules.Look(text);
  rules.Look(lines);
  /// One line, in order from the first; the line as the later steps read it.
  { rules.Scan(text, buffer) } -> std::same_as<ScannedLine>;
  rules.Pair();
  /// The settings writing reads, read.
  rules.StartWriting();
  /// The carry in front of the line at `position`.
  { fixed.StartCarry(position) } -> std::same_as<typename R::Carry>;
  /// The staged driver's two passes over every line.
  { rules.Indent(text, carry, buffer) } -> std::same_as<ScannedLine>;
  { rules.Finish(text, carry, buffer) } -> std::same_as<ScannedLine>;
  /// The streaming driver's one call per line: appends the line's result to `out`.
  fixed.Write(out, text, carry, scratch);
};

/// What a stretch of lines does, summed up in a Survey that depends only on its own lines
/// and where it begins, so that every stretch can be surveyed at once and the carries joined
/// in order afterwards: the part that both ways of surveying share.
template <typename R>
concept JoinsStretches = RuleSetClass<R> &&
    requires(const R& fixed, const typename R::Carry& carry, const typename R::Survey& survey,
             std::size_t end) {
  requires std::default_initializable<typename R::Survey>;
  /// The carry after the stretch `survey` sums up, which ends at `end`.
  { fixed.CarryPast(carry, survey, end) } -> std::same_as<typename R::Carry>;
};

/// A rule set that surveys a stretch line by line, keeping a Mark of each line that its
/// writing then takes instead of reading the line's effect again.
template <typename R>
concept SurveysLines = JoinsStretches<R> &&
    requires(const R& fixed, std::string_view line, std::string& out, std::size_t position,
             typename R::Survey& survey, typename R::Scratch& scratch, typename R::Mark mark,
             typename R::Carry& carry) {
  requires std::is_trivially_copyable_v<typename R::Mark>;
  { fixed.StartSurvey(position) } -> std::same_as<typename R::Survey>;
  { fixed.SurveyLine(line, survey, scratch) } -> std::same_as<typename R::Mark>;
  fixed.WriteMarked(out, line, mark, carry, scratch);
};

/// A rule set that knows what a stretch from `begin` to `end` (line starts, or the text's
/// end) does without reading its lines again; its lines are then written without marks.
template <typename R>
concept SurveysStretches = JoinsStretches<R> && requires(const R& fixed, std::size_t at) {
  { fixed.SurveyStretch(at, at) } -> std::same_as<typename R::Survey>;
};

/// A rule set whose text may be cut into stretches that are written apart, on several
/// threads, surveyed one way or the other. Without it a text is one stretch, written in
/// order.
template <typename R>
concept CutsIntoStretches = SurveysLines<R> || SurveysStretches<R>;

/// A rule set that scans first and can scan a text in stretches on several threads, with
/// the same effect on the later steps as the Scan of every line in order. Without it, or
/// without threads, every line is scanned in order.
template <typename R>
concept ScansInStretches = RuleSetClass<R> &&
    requires(R& rules, std::string_view text, const std::vector<std::size_t>& starts,
             const TaskRunner& tasks) {
  requires R::kScansFirst;
  rules.ScanInStretches(text, starts, tasks);
};

/// A rule set that reads what LookAtBytes found (for its kTraits.marked_byte) and looks at a
/// long text's stretches on several threads. Without it, Look(text).
template <typename R>
concept LooksAtBytes = RuleSetClass<R> &&
    requires(R& rules, const TextBytes& bytes, const TaskRunner& tasks) {
  rules.Look(bytes, tasks);
};

/// A rule set that pairs constructs and can tell those that find no pair in the text: asked
/// before Look (KeepPlaces), it hands them back after Pair. Without it, none are told.
template <typename R>
concept FindsUnmatched = RuleSetClass<R> && requires(R& rules, const R& fixed) {
  rules.KeepPlaces();
  { fixed.Unmatched() } -> std::same_as<std::vector<UnmatchedConstruct>>;
};

}  // namespace quillmark
