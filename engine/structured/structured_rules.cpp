// The structured rule set's run.
#include "engine/structured/structured_rules.h"

#include <algorithm>

#include "engine/earlier_banner.h"
#include "engine/structured/construct_match.h"
#include "engine/structured/line_scan.h"
#include "engine/text.h"

namespace quillmark {

namespace {

// What the scan leaves of a text: every event in text order, and per line where its events
// begin and how the line begins.
struct TextShape {
  std::vector<ConstructEvent> events;
  std::vector<std::size_t> first_event;  // one more entry than lines: the end of the last
  std::vector<LineStart> starts;
  std::vector<std::int64_t> levels;  // per line; -1 where the line keeps its bytes
};

void Report(TBeautifyProgress& progress, std::string_view status) {
  progress.Pump();
  progress.SetStatus(status);
}

void ScanLines(const TLineList& lines, const TBeautifySettings& settings, TextShape& shape) {
  const int count = lines.Count();
  shape.first_event.reserve(static_cast<std::size_t>(count) + 1);
  shape.starts.reserve(static_cast<std::size_t>(count));
  StructuredScan scan(settings, IsScriptOnly(lines), shape.events);
  for (int i = 0; i < count; ++i) {
    shape.first_event.push_back(shape.events.size());
    shape.starts.push_back(scan.Next(lines.View(i)));
  }
  shape.first_event.push_back(shape.events.size());
}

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

void WorkOutLevels(TextShape& shape) {
  const std::size_t count = shape.starts.size();
  shape.levels.resize(count);
  std::int64_t depth = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t first = shape.first_event[i];
    const std::int64_t level = LineLevel(shape.events.data() + first,
                                         shape.first_event[i + 1] - first, shape.starts[i], depth);
    shape.levels[i] = shape.starts[i] == kLineVerbatim ? -1 : level;
  }
}

void WriteMargins(TLineList& lines, const TextShape& shape, int width, bool tabs) {
  std::string line;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::int64_t level = shape.levels[static_cast<std::size_t>(i)];
    if (level < 0) continue;
    const std::string_view original = lines.View(i);
    const std::string_view text = WithoutMargin(original);
    line.clear();
    if (!text.empty()) AppendMargin(line, level, width, tabs);
    line.append(text);
    if (line != original) lines.Put(i, line);
  }
}

}  // namespace

std::string_view WithoutMargin(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const std::size_t last = line.find_last_not_of(" \t");
  return line.substr(first, last + 1 - first);
}

bool IsStampLine(std::string_view line, std::size_t index) {
  return index == 0 && IsEarlierBanner(line);
}

bool IsScriptOnly(const TLineList& lines) {
  return ScriptOnlyLines([&](auto&& take) {
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
      if (!take(lines.View(i))) return;
    }
  });
}

bool IsScriptOnlyText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  return ScriptOnlyLines([&](auto&& take) {
    std::size_t at = 0;
    while (at < text.size()) {
      const std::size_t end = text.find_first_of("\r\n", at);
      const std::size_t stop = end == std::string_view::npos ? text.size() : end;
      if (!take(text.substr(at, stop - at)) || stop == text.size()) return;
      at = stop + 1;
      if (text[stop] == '\r' && at < text.size() && text[at] == '\n') ++at;
    }
  });
}

StructuredScan::StructuredScan(const TBeautifySettings& settings, bool script_only,
                               std::vector<ConstructEvent>& events)
    : state_(PageStart(script_only)) {
  sink_.events = &events;
  sink_.script_nests = settings.ScriptIndention;
  sink_.html_nests = settings.HtmlIndention;
}

LineStart StructuredScan::Next(std::string_view line) {
  const std::size_t index = index_++;
  const std::string_view text = WithoutMargin(line);
  LineStart start = LineBeginning(state_, sink_);
  const bool stamp = IsStampLine(line, index);
  // An old banner, and the first line after it, keep their margins when their text begins
  // with a byte-order mark: without it the mark could come first in a result, and the next
  // run would take it for one.
  if ((stamp || index == first_text_) && text.starts_with(kUtf8Bom)) start = kLineVerbatim;
  if (stamp) ++first_text_;
  // A continued line's first words are never the first of a statement.
  sink_.content = start == kLineContinued;
  if (!stamp) ScanLine(text, state_, sink_);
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

void AppendMargin(std::string& out, std::int64_t level, int width, bool tabs) {
  if (level <= 0) return;
  out.append(static_cast<std::size_t>(level) * static_cast<std::size_t>(width), tabs ? '\t' : ' ');
}

void BeautifyStructured(TLineList& lines, const TBeautifySettings& settings,
                        TBeautifyProgress& progress) {
  progress.SetBusy(true);
  const int width = LevelWidth(settings.IndentUnit);
  const bool tabs = IndentsWithTabs(settings.IndentUnit);
  TextShape shape;
  Report(progress, "Working: Step 1");
  progress.SetBarVisible(true);
  progress.StepBar();
  Report(progress, "Working: Step 2");
  progress.StepBar();
  ScanLines(lines, settings, shape);
  Report(progress, "Working: Step 3");
  progress.StepBar();
  MatchConstructs(shape.events);
  Report(progress, "Working: Step 4");
  progress.StepBar();
  WorkOutLevels(shape);
  Report(progress, "Working: Step 5");
  progress.StepBar();
  WriteMargins(lines, shape, width, tabs);
  progress.SetBarVisible(false);
  progress.SetBusy(false);
}

}  // namespace quillmark
