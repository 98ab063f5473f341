// The structured rules: a line's margin is the number of matched VBScript and HTML
// constructs around it. Nothing but margins ever changes, and a second run changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/structured/construct.h"
#include "engine/structured/level_rules.h"
#include "engine/structured/stretch_scan.h"
#include "engine/structured/unit_count.h"
#include "engine/unmatched_construct.h"

namespace quillmark {

/// The structured rules behind the seam of rule_set.h. The scan finds each line's construct
/// events (its state is the page scanner's, small and copied by value), pairing matches the
/// events of the whole text, and writing carries the depth from line to line. Keeps the
/// events of the text but none of its lines. Keeps a reference to `settings`, which must
/// outlive it: the toggles are read when the scan starts.
class StructuredRules {
 public:
  static constexpr RuleSetTraits kTraits{.name = "structured",
                                         .changes_only_margins = true,
                                         .settles = true,
                                         .reports_unmatched = true,
                                         .memory_factor = 3};

  static constexpr bool kScansFirst = true;

  /// The depth the next line starts at, and its index.
  struct Carry {
    std::int64_t depth = 0;
    std::size_t line = 0;
  };

  struct Scratch {};

  /// What a stretch of lines does: where it begins, how many lines it has and how far the
  /// depth moves over them.
  struct Survey {
    std::size_t line = 0;
    std::size_t lines = 0;
    std::int64_t depth = 0;
  };

  StructuredRules(const TBeautifySettings& settings, LevelFill fill);

  /// Before Look: the scan keeps where each construct stands and the faults it sees where
  /// they stand, so that Unmatched can tell them.
  void KeepPlaces() { keep_places_ = true; }

  /// Whether the text is all VBScript; the scan starts.
  void Look(std::string_view text);
  void Look(const TLineList& lines);

  /// Finds the line's events; the line stays as it is.
  ScannedLine Scan(std::string_view line, std::string& buffer);

  /// Finds the events of every line of `text`, the text Look was given, scanning the
  /// stretches from `starts` on `tasks`' threads.
  void ScanInStretches(std::string_view text, const std::vector<std::size_t>& starts,
                       const TaskRunner& tasks);

  /// Lines scanned twice by ScanInStretches, where a stretch's scan from the page's start
  /// state had to be redone from the state the stretch before it ended in.
  [[nodiscard]] std::size_t RescannedLines() const { return rescanned_lines_; }

  /// Pairs the events of every line.
  void Pair();

  /// After Pair, of a run that kept places: the unmatched constructs of the text or the
  /// lines Look was given, as UnmatchedConstructs tells them; empty for any other run.
  [[nodiscard]] std::vector<UnmatchedConstruct> Unmatched() const { return unmatched_; }

  void StartWriting();

  /// The carry in front of the first line; `position` is always that of the first line.
  [[nodiscard]] Carry StartCarry(std::size_t position) const;

  /// Works out the line's level; the line stays as it is.
  ScannedLine Indent(std::string_view scanned, Carry& carry, std::string& buffer);

  /// The line behind the margin of its level, or as it was where its margin is content.
  ScannedLine Finish(std::string_view indented, Carry& carry, std::string& buffer);

  /// Appends the line's result.
  void Write(std::string& out, std::string_view line, Carry& carry, Scratch& scratch) const;

  /// The survey of the lines from `begin` to `end` (line starts, or the text's end), from
  /// their events alone.
  [[nodiscard]] Survey SurveyStretch(std::size_t begin, std::size_t end) const;
  [[nodiscard]] Carry CarryPast(const Carry& carry, const Survey& survey, std::size_t end) const;

 private:
  // The level of line `carry.line`, or -1 where the line keeps its bytes; moves the carry on.
  [[nodiscard]] std::int64_t NextLevel(Carry& carry) const;
  // The unmatched constructs of the paired events, read off the lines as they were scanned.
  [[nodiscard]] std::vector<UnmatchedConstruct> Report() const;
  // The index of the line that begins at `position`, a line start or the text's end.
  [[nodiscard]] std::size_t LineAt(std::size_t position) const;
  void AppendLine(std::string& out, std::string_view line, std::int64_t level) const;
  // Sets the depth of each carry after the first from the events of the lines before it.
  void DepthsAt(std::vector<Carry>& carries) const;
  // Runs `part(k)` for each k below `parts`, on the scan's threads when it had them.
  template <typename Part>
  void RunParts(std::size_t parts, const Part& part) const;
  // The margins of the text Look was given, counted at the levels the run gives its lines.
  [[nodiscard]] UnitCount CountMarginsOfText() const;

  const TBeautifySettings& settings_;
  LevelFill fill_;
  // With the unit iuAuto, the fill is the one the text's margins show at the levels the run
  // gives its lines (UnitCount): each line's margin is read off the text Look was given at
  // StartWriting, or kept from the scan to then for a list's lines.
  bool follows_unit_ = false;
  std::vector<UnitCount::Margin> margins_;
  // The threads of a scan in stretches, and how many stretches it had: the margins are
  // counted in as many parts on them.
  const TaskRunner* tasks_ = nullptr;
  std::size_t parts_ = 1;
  std::vector<ConstructEvent> events_;
  LineTable lines_table_;             // each line's first event and beginning
  std::vector<std::int64_t> levels_;  // per line, from Indent to Finish
  std::optional<StructuredScan> scan_;
  bool script_only_ = false;
  std::string_view text_;          // the text Look was given, for the places of its lines
  std::vector<LinePlace> places_;  // some line starts of it with their lines' indexes
  std::size_t next_place_ = 0;     // where the scan line by line keeps its next place
  std::size_t rescanned_lines_ = 0;
  // Under KeepPlaces: each event's place, the scan's faults, the events without a pair in
  // the text alone, and the scan's end, whether inside a "<%" block and where that began.
  bool keep_places_ = false;
  std::vector<EventPlace> event_places_;
  std::vector<ScanFault> faults_;
  std::vector<std::int32_t> unpaired_;
  bool scanned_in_stretches_ = false;
  bool ends_in_block_ = false;
  EventPlace block_place_;
  std::vector<UnmatchedConstruct> unmatched_;
  const TLineList* lines_ = nullptr;  // the list Look was given, until Pair
};

// A rule set that scans first, also in stretches, writes stretches apart from what its
// events say of them, and tells its unmatched constructs.
static_assert(RuleSetClass<StructuredRules>);
static_assert(ScansInStretches<StructuredRules>);
static_assert(SurveysStretches<StructuredRules> && !SurveysLines<StructuredRules>);
static_assert(FindsUnmatched<StructuredRules>);

}  // namespace quillmark
