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

  /// Scans the text's next line as it stands, margin included; returns how it begins.
  LineStart Next(std::string_view line);

 private:
  // The last line that held anything, for the votes on the conventions.
  struct Said {
    bool any = false;
    LineStart start = kLineCode;
    std::size_t first = 0;  // its events
    std::size_t end = 0;
    std::size_t margin = 0;
  };

  void Vote(const Said& line);
  void Witness(const Said& line);

  ScanState state_;
  EventSink sink_;
  ConstructKind conventions_ = 0;  // ConventionBits
  std::size_t index_ = 0;
  std::size_t first_text_ = 0;  // the first line that is no banner
  std::size_t witnesses_ = 0;
  Said last_;
};

/// The level a line stands at, given the level `depth` its line starts at, its events in
/// order (only matched ones count) and how it begins; `depth` becomes the level after it.
/// Never below 0 when the events come from matching.
[[nodiscard]] std::int64_t LineLevel(const ConstructEvent* events, std::size_t count,
                                     LineStart start, std::int64_t& depth);

}  // namespace quillmark
