// The classic rule set as both drivers take it: each line normalised, taken for a script
// opener, a script closer, a script line or an HTML line by the keyword lists, re-padded by
// the two nesting levels, and "endif" repaired with the script brackets restored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/classic/line_rules.h"
#include "engine/line_cut.h"
#include "engine/line_list.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "engine/text_bytes.h"

namespace quillmark {

/// The classic rules behind the seam of rule_set.h. A line's scan is its normalisation; there
/// is nothing to pair; writing carries the two levels, whether lines are script, and the
/// quote state of the repair. Keeps a reference to `settings`, which must outlive it: the
/// toggles and lists are read when writing starts.
class ClassicRules {
 public:
  static constexpr RuleSetTraits kTraits{.name = "classic", .marked_byte = WordMark};

  static constexpr bool kScansFirst = false;

  using Carry = LineCarry;

  /// One line's effect, and what writing it needs of its normalisation, in one byte.
  using Mark = std::uint8_t;

  /// What a stretch of lines does, found without knowing the levels it starts at: the sums of
  /// its level changes and whether it holds an odd number of quotes. Also carries, while the
  /// survey goes on, whether lines are script.
  struct Survey {
    std::int64_t html_change = 0;
    std::int64_t script_change = 0;
    bool odd_quotes = false;
    bool in_script = false;
  };

  /// Buffers a caller of the const steps keeps for them, one per thread.
  struct Scratch {
    std::string normalised;
    std::string signature;
    std::string line;
    std::string spare;
  };

  ClassicRules(const TBeautifySettings& settings, LevelFill fill);

  /// The encoding of the text and where its first script opener stands. A text looked at must
  /// outlive the writing of its lines.
  void Look(std::string_view text);
  void Look(const TLineList& lines);
  /// `Look(text)` of a text whose bytes were looked at already for the word mark
  /// (LookAtBytes, kTraits.marked_byte); what is left
  /// to read of them, stretch by stretch (as `tasks` cuts `text`) on the threads of `tasks`.
  void Look(const TextBytes& bytes, const TaskRunner& tasks);

  /// The line normalised (blanks, brackets, word marks, tabs).
  ScannedLine Scan(std::string_view line, std::string& buffer);

  void Pair() {}

  /// Reads the toggles and the keyword lists.
  void StartWriting();

  /// Levels 0, outside quotes, and script when the line at `position` comes after the first
  /// script opener or the text holds none.
  [[nodiscard]] Carry StartCarry(std::size_t position) const;

  /// The normalised line re-indented, the guard tokens still in it.
  ScannedLine Indent(std::string_view scanned, Carry& carry, std::string& buffer);

  /// The re-indented line with "endif" repaired and the brackets restored.
  ScannedLine Finish(std::string_view indented, Carry& carry, std::string& buffer);

  /// Appends the line's whole result, from the line as it stands.
  void Write(std::string& out, std::string_view line, Carry& carry, Scratch& scratch) const;

  [[nodiscard]] Survey StartSurvey(std::size_t position) const;
  Mark SurveyLine(std::string_view line, Survey& survey, Scratch& scratch) const;
  [[nodiscard]] Carry CarryPast(const Carry& carry, const Survey& survey, std::size_t end) const;
  /// Write, with the line's effect taken from its survey instead of found again.
  void WriteMarked(std::string& out, std::string_view line, Mark mark, Carry& carry,
                   Scratch& scratch) const;

 private:
  void FindFirstOpener(std::string_view text);
  // The text from `line` to the end of the text looked at, when the line lies in it; the
  // line alone otherwise.
  [[nodiscard]] std::string_view FromLine(std::string_view line) const;
  [[nodiscard]] bool InScriptAt(std::size_t position) const;
  void Emit(std::string& out, const LineFacts& facts, const LineEffect& effect, Carry& carry,
            Scratch& scratch) const;

  const TBeautifySettings& settings_;
  LevelFill fill_;
  TextEncoding encoding_ = TextEncoding::kCp1252;
  std::string_view text_;  // the text looked at, which outlives the writing of its lines
  bool holds_opener_ = false;
  std::size_t first_opener_ = 0;  // position of the first line holding "<%", when there is one
  std::optional<LineRules> rules_;
  std::string spare_;
  std::string signature_;
};

// A rule set that writes stretches apart from a survey of their lines and reads the bytes
// LookAtBytes found.
static_assert(RuleSetClass<ClassicRules>);
static_assert(SurveysLines<ClassicRules>);
static_assert(LooksAtBytes<ClassicRules>);

}  // namespace quillmark
