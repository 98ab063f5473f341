// Reading the unit off a text's margins.
#include "engine/text_unit.h"

#include <algorithm>
#include <utility>

#include "engine/line_cut.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

void UnitCount::Kind::Take(std::size_t width) {
  while (!open.empty() && open.back() > width) open.pop_back();
  if (!open.empty() && open.back() == width) open.pop_back();
  const std::size_t under = open.empty() ? 0 : open.back();
  open.push_back(width);
  ++lines;
  if (width - under < std::size(steps)) ++steps[width - under];
}

void UnitCount::Add(std::string_view line) {
  std::size_t width = 0;
  std::size_t tabs = 0;
  for (; width < line.size() && (line[width] == ' ' || line[width] == '\t'); ++width) {
    tabs += line[width] == '\t' ? 1 : 0;
  }
  if (width == line.size()) return;
  if (width == 0) {
    // A line at the margin is what every later line stands under again.
    blanks_.open.clear();
    tabs_.open.clear();
    return;
  }
  Kind& kind = line.front() == '\t' ? tabs_ : blanks_;
  if (tabs != 0 && tabs != width) {
    // Mixed: its width is no count of either, but it is indented of its first kind.
    ++kind.lines;
    return;
  }
  kind.Take(width);
}

void UnitCount::Join(const UnitCount& later) {
  for (auto [kind, other] :
       {std::pair{&blanks_, &later.blanks_}, std::pair{&tabs_, &later.tabs_}}) {
    for (std::size_t width = 0; width < std::size(kind->steps); ++width) {
      kind->steps[width] += other->steps[width];
    }
    kind->lines += other->lines;
    kind->open = other->open;
  }
}

TIndentUnit UnitCount::Unit() const {
  const bool tabs = tabs_.lines > blanks_.lines;
  const Kind& kind = tabs ? tabs_ : blanks_;
  std::size_t step = 0;
  for (std::size_t width = 1; width < std::size(kind.steps); ++width) {
    if (kind.steps[width] > (step == 0 ? 0 : kind.steps[step])) step = width;
  }
  if (tabs) return step <= 1 ? TIndentUnit::iuTab1 : TIndentUnit::iuTab2;
  constexpr TIndentUnit kBlanks[] = {
      TIndentUnit::iuSpace2, TIndentUnit::iuSpace1, TIndentUnit::iuSpace2,
      TIndentUnit::iuSpace3, TIndentUnit::iuSpace4, TIndentUnit::iuSpace5,
      TIndentUnit::iuSpace6, TIndentUnit::iuSpace7, TIndentUnit::iuSpace8};
  return kBlanks[step];
}

bool FollowsTextUnit(const TBeautifySettings& settings) {
  return settings.IndentUnit == TIndentUnit::iuAuto && TraitsOf(settings.rules).follows_text_unit;
}

namespace {

// The first line start at or after `at` (a line start) whose line stands at the margin
// with something on it; the text's end when there is none.
std::size_t MarginLineFrom(std::string_view text, std::size_t at) {
  while (at < text.size()) {
    const char first = text[at];
    if (first != ' ' && first != '\t' && first != '\r' && first != '\n') return at;
    at = LineStartFrom(text, at + 1);
  }
  return text.size();
}

void CountLines(std::string_view text, UnitCount& count) {
  ForEachTextLine(text, [&](const TextLine& line) { count.Add(line.line); });
}

}  // namespace

TIndentUnit UnitOfText(std::string_view text, const TaskRunner* tasks) {
  std::vector<std::size_t> starts = {0, text.size()};
  if (tasks != nullptr) starts = tasks->ScanStarts(text);
  // Each stretch begins at a line at the margin, whose count owes nothing to the lines
  // before it; stretches whose search runs into the next one's are one.
  std::vector<std::size_t> cuts = {0};
  for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
    const std::size_t at = MarginLineFrom(text, std::max(starts[k], cuts.back()));
    if (at > cuts.back() && at < text.size()) cuts.push_back(at);
  }
  cuts.push_back(text.size());
  std::vector<UnitCount> counts(cuts.size() - 1);
  const auto count_stretch = [&](std::size_t k) {
    CountLines(text.substr(cuts[k], cuts[k + 1] - cuts[k]), counts[k]);
  };
  if (counts.size() == 1) {
    count_stretch(0);
  } else {
    tasks->Run(counts.size(), count_stretch);
  }
  for (std::size_t k = 1; k < counts.size(); ++k) counts[0].Join(counts[k]);
  return counts[0].Unit();
}

TIndentUnit UnitOfLines(const TLineList& lines) {
  UnitCount count;
  for (int index = 0; index < lines.Count(); ++index) count.Add(lines.View(index));
  return count.Unit();
}

LevelFill FillOf(const TBeautifySettings& settings, std::string_view text,
                 const TaskRunner* tasks) {
  if (!FollowsTextUnit(settings)) return FillOf(settings);
  const TIndentUnit unit = UnitOfText(text, tasks);
  return {LevelWidth(unit), IndentsWithTabs(unit)};
}

LevelFill FillOf(const TBeautifySettings& settings, const TLineList& lines) {
  if (!FollowsTextUnit(settings)) return FillOf(settings);
  const TIndentUnit unit = UnitOfLines(lines);
  return {LevelWidth(unit), IndentsWithTabs(unit)};
}

}  // namespace quillmark
