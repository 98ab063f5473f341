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

namespace quillmark {

/// True when no line holds "<%" and the first line that says anything does not begin with
/// "<": such a text is all VBScript. A stamp line says nothing.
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

  /// Scans the text's next line as it stands, margin included; returns how it begins.
  LineStart Next(std::string_view line);

  /// Everything the scan carries from one line to the next. Only the first two lines are
  /// told apart by their place (a banner, the line after it); every later line counts as
  /// the third.
  struct State {
    ScanState page;
    std::uint8_t line = 0;        ///< index of the next line, 2 for any later one
    std::uint8_t first_text = 0;  ///< the first line that is no banner
    bool operator==(const State&) const = default;
  };

  /// The state in front of the next line.
  [[nodiscard]] const State& Now() const { return state_; }
  /// Goes on as if the lines before had left `state`.
  void Resume(const State& state) { state_ = state; }

  /// The state in front of a line past the second, of a page that begins in PageStart.
  [[nodiscard]] static State Later(bool script_only);

 private:
  State state_;
  EventSink sink_;
};

/// The level a line stands at, given the level `depth` its line starts at, its events in
/// order (only matched ones count) and how it begins; `depth` becomes the level after it.
/// Never below 0 when the events come from matching.
[[nodiscard]] std::int64_t LineLevel(const ConstructEvent* events, std::size_t count,
                                     LineStart start, std::int64_t& depth);

}  // namespace quillmark
