// Reading the unit off a text's margins and the levels of its lines.
#include "engine/structured/unit_count.h"

namespace quillmark {

namespace {

// The parts of a Margin: the width below, the flags above it.
constexpr UnitCount::Margin kTabsFirst = 0x8000;
constexpr UnitCount::Margin kMixed = 0x4000;
constexpr UnitCount::Margin kBlank = 0x2000;
constexpr UnitCount::Margin kWidths = 0x1FFF;

}  // namespace

UnitCount::Margin UnitCount::MarginOf(std::string_view line) {
  std::size_t width = 0;
  std::size_t tabs = 0;
  for (; width < line.size() && (line[width] == ' ' || line[width] == '\t'); ++width) {
    tabs += line[width] == '\t' ? 1U : 0U;
  }
  if (width == line.size()) return kBlank;
  Margin margin = width < kWidths ? static_cast<Margin>(width) : kWidths;
  if (width > 0 && line.front() == '\t') margin |= kTabsFirst;
  if (tabs != 0 && tabs != width) margin |= kMixed;
  return margin;
}

void UnitCount::Add(Margin margin, std::int64_t level) {
  const std::size_t width = margin & kWidths;
  if (level < 1 || (margin & kBlank) != 0 || width == 0) return;
  const bool tabs = (margin & kTabsFirst) != 0;
  ++(tabs ? tab_lines_ : blank_lines_);
  // A margin too wide to tell, or of both kinds, uses no width a level.
  if ((margin & kMixed) != 0 || width == kWidths) return;
  const auto levels = static_cast<std::size_t>(level);
  if (width % levels != 0) return;
  const std::size_t step = width / levels;
  if (tabs) {
    ++tab_steps_[step < 2 ? 1 : 2];
  } else if (step < std::size(blank_steps_)) {
    ++blank_steps_[step];
  }
}

void UnitCount::Join(const UnitCount& other) {
  tab_lines_ += other.tab_lines_;
  blank_lines_ += other.blank_lines_;
  for (std::size_t k = 0; k < std::size(tab_steps_); ++k) tab_steps_[k] += other.tab_steps_[k];
  for (std::size_t k = 0; k < std::size(blank_steps_); ++k) {
    blank_steps_[k] += other.blank_steps_[k];
  }
}

TIndentUnit UnitCount::Unit() const {
  const auto most = [](const std::size_t* steps, std::size_t count) {
    std::size_t chosen = 0;
    for (std::size_t step = 1; step < count; ++step) {
      if (steps[step] > (chosen == 0 ? 0 : steps[chosen])) chosen = step;
    }
    return chosen;
  };
  if (tab_lines_ > blank_lines_) {
    return most(tab_steps_, std::size(tab_steps_)) == 2 ? TIndentUnit::iuTab2 : TIndentUnit::iuTab1;
  }
  constexpr TIndentUnit kBlanks[] = {
      TIndentUnit::iuSpace2, TIndentUnit::iuSpace1, TIndentUnit::iuSpace2,
      TIndentUnit::iuSpace3, TIndentUnit::iuSpace4, TIndentUnit::iuSpace5,
      TIndentUnit::iuSpace6, TIndentUnit::iuSpace7, TIndentUnit::iuSpace8};
  return kBlanks[most(blank_steps_, std::size(blank_steps_))];
}

}  // namespace quillmark
