// A third rule set, written from the seam's concepts alone, for the tests of the drivers:
// each "{" at the end of a line takes the lines after it one level in, and a line that
// begins with "}" stands with the line that opened it. Its lines are surveyed in stretches
// by a mark each, so both drivers' every way of writing runs over it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/line_list.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/text.h"

namespace quillmark::toy {

class BraceRules {
 public:
  static constexpr RuleSetTraits kTraits{.name = "toy braces", .changes_only_margins = true};
  static constexpr bool kScansFirst = false;

  struct Carry {
    std::int64_t depth = 0;
  };
  struct Scratch {};
  using Mark = std::int8_t;  // the line's step: -1, 0 or 1
  struct Survey {
    std::int64_t change = 0;
  };

  BraceRules(const TBeautifySettings&, LevelFill fill) : fill_(fill) {}

  void Look(std::string_view) {}
  void Look(const TLineList&) {}
  ScannedLine Scan(std::string_view line, std::string&) { return {line, false}; }
  void Pair() {}
  void StartWriting() {}
  [[nodiscard]] Carry StartCarry(std::size_t) const { return {}; }

  ScannedLine Indent(std::string_view line, Carry&, std::string&) { return {line, false}; }
  ScannedLine Finish(std::string_view line, Carry& carry, std::string& buffer) {
    buffer.clear();
    Write(buffer, line, carry, scratch_);
    return {buffer, buffer != line};
  }
  void Write(std::string& out, std::string_view line, Carry& carry, Scratch& scratch) const {
    WriteMarked(out, line, StepOf(line), carry, scratch);
  }

  [[nodiscard]] Survey StartSurvey(std::size_t) const { return {}; }
  Mark SurveyLine(std::string_view line, Survey& survey, Scratch&) const {
    const Mark step = StepOf(line);
    survey.change += step;
    return step;
  }
  [[nodiscard]] Carry CarryPast(const Carry& carry, const Survey& survey, std::size_t) const {
    return {carry.depth + survey.change};
  }
  void WriteMarked(std::string& out, std::string_view line, Mark step, Carry& carry,
                   Scratch&) const {
    const std::string_view words = WithoutMargin(line);
    if (step < 0) carry.depth += step;
    if (!words.empty()) fill_.Append(out, carry.depth);
    out.append(words);
    if (step > 0) carry.depth += step;
  }

 private:
  static Mark StepOf(std::string_view line) {
    const std::string_view words = WithoutMargin(line);
    if (words.starts_with('}')) return -1;
    return words.ends_with('{') ? 1 : 0;
  }

  LevelFill fill_;
  Scratch scratch_;
};

}  // namespace quillmark::toy
