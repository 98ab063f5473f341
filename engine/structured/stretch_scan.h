// The structured scan of a whole text in stretches on several threads: every stretch scanned
// at once from the state a page starts in, then, in order, each one scanned again from where
// the stretch before it truly ended until the two scans reach the same state, after which
// the first scan's lines stand as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/structured/construct.h"
#include "engine/structured/level_rules.h"

namespace quillmark {

/// A line start of a text and the index of its line.
struct LinePlace {
  std::size_t position = 0;
  std::size_t line = 0;
};

/// What the scan of every line of a text found, as one scan from the first line to the
/// last finds it.
struct ScannedText {
  std::vector<ConstructEvent> events;
  LineTable lines;  ///< each line's first event and beginning
  /// Some line starts with their indexes, ascending, at least one every kPlaceEvery bytes
  /// and the first of every stretch: where a line's index is found without counting from 0.
  std::vector<LinePlace> places;
  std::size_t rescanned_lines = 0;  ///< lines scanned a second time from a true state
  /// With places kept: each event's place, at its index (StructuredScan::KeepPlaces).
  std::vector<EventPlace> event_places;
  /// With places kept: the faults the scan saw (StructuredScan::KeepFaults), lines counted
  /// from the text's first.
  std::vector<ScanFault> faults;
  ScanState end;  ///< the page state after the last line
};

/// Bytes between two places of ScannedText at most, apart from a line's own length.
inline constexpr std::size_t kPlaceEvery = std::size_t{1} << 16;

/// Scans `text` (up to its first NUL) cut at `starts` (0, line starts ascending, the end)
/// with the stretches on `tasks`' threads; `script_only` as IsScriptOnlyText gives it.
/// The events, line beginnings and places are those one scan in order gives, and with
/// `keep_places` the events' places and the faults too.
[[nodiscard]] ScannedText ScanInStretches(std::string_view text,
                                          const std::vector<std::size_t>& starts,
                                          const TBeautifySettings& settings, bool script_only,
                                          const TaskRunner& tasks, bool keep_places = false);

}  // namespace quillmark
