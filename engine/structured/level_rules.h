// The structured rules' levels: which state a text's scan starts in, each line's scan with
// its construct events, and the level a line stands at once the events are paired.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/settings.h"
#include "engine/structured/construct.h"
#include "engine/structured/line_scan.h"
#include "engine/structured/line_table.h"

namespace quillmark {

/// True when no line holds "<%" and none begins (after its margin) with "<" and a letter,
/// "/" or "!", as VBScript cannot: such a text is all VBScript. A stamp line says nothing.
[[nodiscard]] bool IsScriptOnly(const TLineList& lines);

/// IsScriptOnly of the lines a line list cuts `text` into (it ends at its first NUL).
[[nodiscard]] bool IsScriptOnlyText(std::string_view text);

/// The structured scan of a text's lines, first to last, for every driver: each line's
/// events are appended to `events` and its beginning is told. Keeps nothing of the lines.
class StructuredScan {
 public:
  /// `script_only`: IsScriptOnly of the whole text.
  StructuredScan(const TBeautifySettings& settings, bool script_only,
                 std::vector<ConstructEvent>& events);

  /// From now on, each event's place goes to `places`, at the event's index (the report of
  /// unmatched constructs).
  void KeepPlaces(std::vector<EventPlace>& places) { sink_.places = &places; }

  /// After KeepPlaces: from now on, the faults the scan sees go to `faults`, in the order of
  /// the text, each at the line index Next was given with its line.
  void KeepFaults(std::vector<ScanFault>& faults) { sink_.faults = &faults; }

  /// Scans the text's next line as it stands, margin included; returns how it begins.
  LineStart Next(std::string_view line);

  /// Next, with the line's faults told at `index`, the line's index as the caller counts.
  LineStart Next(std::string_view line, std::size_t index) {
    sink_.line_index = index;
    return Next(line);
  }

  // The last line that held anything, for the votes on the conventions.
  struct Said {
    bool any = false;
    LineStart start = kLineCode;  // as it would begin outside a kept region
    bool kept = false;            // it keeps its bytes in a kept region
    std::size_t first = 0;        // its events
    std::size_t end = 0;
    std::size_t margin = 0;
  };

  /// Everything the scan carries from one line to the next. Only the first two lines are
  /// told apart by their place (a banner, the line after it); every later line counts as
  /// the third.
  struct State {
    ScanState page;
    std::uint8_t line = 0;        ///< index of the next line, 2 for any later one
    std::uint8_t first_text = 0;  ///< the first line that is no banner
    std::size_t witnesses = 0;
    Said last;  ///< its events are those of the vector the scan appends to
  };

  /// The state in front of the next line.
  [[nodiscard]] const State& Now() const { return state_; }

  /// Goes on as if the lines before had left `state`, with `before` the events they gave;
  /// the events the next lines look back at are copied from it to the front of this scan's
  /// own, which must be empty. Returns how many were copied.
  std::size_t Resume(const State& state, const std::vector<ConstructEvent>& before);

  /// The state in front of a line past the second, of a page that begins in PageStart.
  [[nodiscard]] static State Later(bool script_only);

  /// Whether a scan in state `a` with the events `a_events` behind it scans every line that
  /// follows as one in state `b` with `b_events` does: the same events, beginnings and
  /// state, the events' indexes apart. Only the first `a_end` and `b_end` events count.
  [[nodiscard]] static bool Alike(const State& a, const std::vector<ConstructEvent>& a_events,
                                  std::size_t a_end, const State& b,
                                  const std::vector<ConstructEvent>& b_events, std::size_t b_end);

  /// The text's facts (ConventionBits) the lines since the last call showed. A scan that
  /// began at the first line also puts them in the text's first event as it goes.
  ConstructKind TakeFacts() {
    const ConstructKind facts = facts_;
    facts_ = 0;
    return facts;
  }

 private:
  void Vote(const Said& line);
  void Align(ConstructRole role);
  void Witness(const Said& line);

  State state_;
  EventSink sink_;
  ConstructKind conventions_ = 0;  // ConventionBits
  ConstructKind facts_ = 0;        // kTextHasMargins, kTextContinues
  bool holds_first_event_ = false;
};

/// The step of a settled kAlignPrevious or kAlignNext.
[[nodiscard]] inline std::int64_t AlignmentStep(const ConstructEvent& align) {
  return static_cast<std::int32_t>(align.kind);
}

/// Sets aside, before a text is paired, the votes of the lines SettleAlignments will align
/// with the line after them (a "<%" alone before "End If %>"): such a line stands with that
/// code, not where a convention puts it, so its margin tells nothing of the convention, and
/// counted it could turn the convention the other way on the next run. The arguments are
/// those of SettleAlignments.
void SetAsideAlignedVotes(std::vector<ConstructEvent>& events, const LineTable& lines);

/// Settles the alignments of a paired text whose lines are `lines`, with their events.
void SettleAlignments(std::vector<ConstructEvent>& events, const LineTable& lines);

/// The level a line stands at, given the level `depth` its line starts at, its events in
/// order (only matched ones count) and how it begins; `depth` becomes the level after it.
/// Never below 0 when the events come from matching.
[[nodiscard]] std::int64_t LineLevel(const ConstructEvent* events, std::size_t count,
                                     LineStart start, std::int64_t& depth);

}  // namespace quillmark
