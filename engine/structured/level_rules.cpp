// The structured rules' levels: the scan of each line and the level it stands at.
#include "engine/structured/level_rules.h"

#include <algorithm>

#include "engine/line_cut.h"
#include "engine/structured/structured_rules.h"
#include "engine/text.h"

namespace quillmark {

namespace {

// The script-only rule over lines handed in order by `each_line`, which calls its argument
// with every line until that returns false.
template <typename EachLine>
bool ScriptOnlyLines(EachLine&& each_line) {
  bool script_only = true;
  bool decided = false;
  bool opener = false;
  std::size_t index = 0;
  each_line([&](std::string_view line) {
    if (IsStampLine(line, index++)) return true;
    if (line.find("<%") != std::string_view::npos) {
      opener = true;
      return false;
    }
    if (decided) return true;
    // VBScript never begins with "<": a text that does is a page without script blocks (a
    // server-side script element, or plain HTML). Lines that are whole HTML comments, a
    // banner among them, say nothing either way.
    const std::string_view text = WithoutMargin(line);
    if (text.empty() || (text.starts_with("<!--") && text.find("-->") != std::string_view::npos)) {
      return true;
    }
    script_only = !text.starts_with('<');
    decided = true;
    return true;
  });
  return !opener && script_only;
}

}  // namespace

bool IsScriptOnly(const TLineList& lines) {
  return ScriptOnlyLines([&](auto&& take) {
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
      if (!take(lines.View(i))) return;
    }
  });
}

bool IsScriptOnlyText(std::string_view text) {
  return ScriptOnlyLines([&](auto&& take) {
    LineCutter cutter(UpToNul(text));
    TextLine line;
    while (cutter.Next(line)) {
      if (!take(line.line)) return;
    }
  });
}

StructuredScan::StructuredScan(const TBeautifySettings& settings, bool script_only,
                               std::vector<ConstructEvent>& events) {
  state_.page = PageStart(script_only);
  sink_.events = &events;
  sink_.script_nests = settings.ScriptIndention;
  sink_.html_nests = settings.HtmlIndention;
}

StructuredScan::State StructuredScan::Later(bool script_only) {
  State state;
  state.page = PageStart(script_only);
  state.line = 2;
  return state;
}

LineStart StructuredScan::Next(std::string_view line) {
  const std::size_t index = state_.line;
  if (state_.line < 2) ++state_.line;
  const std::string_view text = WithoutMargin(line);
  LineStart start = LineBeginning(state_.page, sink_);
  const bool stamp = IsStampLine(line, index);
  // An old banner, and the first line after it, keep their margins when their text begins
  // with a byte-order mark: without it the mark could come first in a result, and the next
  // run would take it for one.
  if ((stamp || index == state_.first_text) && text.starts_with(kUtf8Bom)) start = kLineVerbatim;
  if (stamp) ++state_.first_text;
  // A continued line's first words are never the first of a statement.
  sink_.content = start == kLineContinued;
  if (!stamp) ScanLine(text, state_.page, sink_);
  return start;
}

std::int64_t LineLevel(const ConstructEvent* events, std::size_t count, LineStart start,
                       std::int64_t& depth) {
  std::int64_t level = depth;
  for (std::size_t i = 0; i < count; ++i) {
    const ConstructEvent& event = events[i];
    if (!event.matched) continue;
    switch (event.role) {
      case ConstructRole::kOpen:
        ++depth;
        break;
      case ConstructRole::kClose:
      case ConstructRole::kArmClose:
        --depth;
        if (event.leading) level = std::min(level, depth);
        break;
      case ConstructRole::kMiddle:
        if (event.leading) level = std::min(level, depth - 1);
        break;
    }
  }
  // A closer anywhere on the line takes the line out with it: "text</p>" stands with its
  // "<p>".
  level = std::min(level, depth);
  return start == kLineContinued ? level + 1 : level;
}

}  // namespace quillmark
