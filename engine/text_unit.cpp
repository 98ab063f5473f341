// Reading the unit off a text's margins.
#include "engine/text_unit.h"

#include "engine/line_cut.h"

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
  const std::size_t width = line.find_first_not_of(" \t");
  if (width == std::string_view::npos) return;
  if (width == 0) {
    // A line at the margin is what every later line stands under again.
    blanks_.open.clear();
    tabs_.open.clear();
    return;
  }
  const std::string_view margin = line.substr(0, width);
  const char first = margin.front();
  if (margin.find_first_not_of(first) != std::string_view::npos) {
    // Mixed: its width is no count of either, but it is indented of its first kind.
    ++(first == '\t' ? tabs_ : blanks_).lines;
    return;
  }
  (first == '\t' ? tabs_ : blanks_).Take(width);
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
  return settings.IndentUnit == TIndentUnit::iuAuto && settings.rules == RuleSet::kStructured;
}

TIndentUnit UnitOfText(std::string_view text) {
  UnitCount count;
  ForEachTextLine(text, [&](const TextLine& line) { count.Add(line.line); });
  return count.Unit();
}

TIndentUnit UnitOfLines(const TLineList& lines) {
  UnitCount count;
  for (int index = 0; index < lines.Count(); ++index) count.Add(lines.View(index));
  return count.Unit();
}

LevelFill FillOf(const TBeautifySettings& settings, std::string_view text) {
  if (!FollowsTextUnit(settings)) return FillOf(settings);
  const TIndentUnit unit = UnitOfText(text);
  return {LevelWidth(unit), IndentsWithTabs(unit)};
}

LevelFill FillOf(const TBeautifySettings& settings, const TLineList& lines) {
  if (!FollowsTextUnit(settings)) return FillOf(settings);
  const TIndentUnit unit = UnitOfLines(lines);
  return {LevelWidth(unit), IndentsWithTabs(unit)};
}

}  // namespace quillmark
