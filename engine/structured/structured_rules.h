// The structured rules: a line's margin is the number of matched VBScript and HTML
// constructs around it. Nothing but margins ever changes, and a second run changes nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/structured/construct.h"
#include "engine/structured/line_scan.h"

namespace quillmark {

/// Whether a text's line `index` is a banner that a run will put its own banner over (the
/// first line, when IsEarlierBanner). Such a line counts for nothing here: a run over a
/// stamped result then sees what the run that stamped it saw.
[[nodiscard]] bool IsStampLine(std::string_view line, std::size_t index);

/// `line` without its leading and trailing blanks and tabs.
[[nodiscard]] std::string_view WithoutMargin(std::string_view line);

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

/// Appends the margin of `level` levels: `width` blanks per level, or `width` tabs per level.
void AppendMargin(std::string& out, std::int64_t level, int width, bool tabs);

/// Re-indents `lines` in place by the structured rules, reporting "Working: Step 1" to
/// "Working: Step 5" through `progress` as the classic rules do: scanning the lines, pairing
/// their constructs, working out each line's level and writing the margins are the steps.
/// Never changes the number of lines; rejects no input.
void BeautifyStructured(TLineList& lines, const TBeautifySettings& settings,
                        TBeautifyProgress& progress);

}  // namespace quillmark
