// The seam between the rules and the drivers: a rule set written from its concepts alone
// (the toy brace rules) runs through both drivers and every way the streaming one writes,
// and the concepts turn away what is no rule set.
#include "engine/rule_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/classic/classic_rules.h"
#include "engine/line_cut.h"
#include "engine/staged_driver.h"
#include "engine/streaming_driver.h"
#include "engine/streaming_run.h"
#include "engine/structured/structured_rules.h"
#include "engine/text_bytes.h"
#include "tests/engine/engine_support.h"
#include "tests/engine/toy_rules.h"

namespace quillmark {

namespace {

using toy::BraceRules;

static_assert(RuleSetClass<BraceRules>);
static_assert(SurveysLines<BraceRules> && CutsIntoStretches<BraceRules>);
static_assert(!SurveysStretches<BraceRules> && !ScansInStretches<BraceRules>);
static_assert(!LooksAtBytes<BraceRules> && !FindsUnmatched<BraceRules>);

// What the concepts turn away, one fault each on top of the toy.
struct CarryWithAString : BraceRules {
  using BraceRules::BraceRules;
  struct Carry {
    std::string held;
  };
};
struct CarryTooLarge : BraceRules {
  using BraceRules::BraceRules;
  struct Carry {
    char bytes[kLargestCarry + 1];
  };
};
struct NoScratch {
  // Read by the concepts alone, in unevaluated checks.
  [[maybe_unused]] static constexpr RuleSetTraits kTraits{};
  [[maybe_unused]] static constexpr bool kScansFirst = false;
  using Carry = BraceRules::Carry;
};
struct WriteNotConst : BraceRules {
  using BraceRules::BraceRules;
  void Write(std::string& out, std::string_view line, Carry& carry, Scratch& scratch) {
    BraceRules::Write(out, line, carry, scratch);
  }
};
static_assert(!RuleSetCarry<CarryWithAString::Carry> && !RuleSetClass<CarryWithAString>);
static_assert(!RuleSetCarry<CarryTooLarge::Carry> && !RuleSetClass<CarryTooLarge>);
static_assert(!RuleSetClass<NoScratch>);
static_assert(!RuleSetClass<WriteNotConst>);
// The two real ones state what they are beside their classes; the carries are checked too.
static_assert(RuleSetCarry<ClassicRules::Carry> && RuleSetCarry<StructuredRules::Carry>);

std::string Joined(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

Lines Staged(const Lines& input, const TBeautifySettings& settings) {
  TLineList list = ListOf(input);
  BraceRules rules(settings, FillOf(settings));
  SilentProgress progress;
  BeautifyLinesWith(list, rules, progress);
  return LinesOf(list);
}

TextRun StreamedRun(const std::string& text, const TBeautifySettings& settings) {
  return TextRun::With(BraceRules(settings, FillOf(settings)), LookAtBytes(text, nullptr, '\0'),
                       "\r\n", nullptr);
}

TEST(Seam, AToyRuleSetRunsThroughBothDrivers) {
  const struct {
    const char* name;
    Lines input;
    Lines expected;
  } cases[] = {
      {"nested", {"a {", "b {", "c", "}", "}", "d"}, {"a {", "  b {", "    c", "  }", "}", "d"}},
      {"margins of its own go", {"   x {", "\ty", " }"}, {"x {", "  y", "}"}},
      {"a closer too many stands out", {"}", "a {", "b"}, {"}", "a {", "b"}},
      {"blank lines keep no margin", {"a {", "", "b", "}"}, {"a {", "", "  b", "}"}},
  };
  TBeautifySettings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Staged(c.input, settings), c.expected);
    const std::string text = Joined(c.input);
    const TextRun run = StreamedRun(text, settings);
    ASSERT_TRUE(run.CutsIntoStretches());
    StringSink whole;
    run.WriteAll(whole);
    EXPECT_EQ(whole.text, Joined(c.expected));
    // Every line a stretch of its own, written from its survey and without it.
    std::vector<std::size_t> starts{0};
    ForEachTextLine(text, [&](const TextLine& line) {
      const auto end = static_cast<std::size_t>(line.line.data() - text.data()) + line.line.size() +
                       line.line_break.size();
      if (end < text.size()) starts.push_back(end);
    });
    starts.push_back(text.size());
    for (const bool use_survey : {true, false}) {
      Stretches stretches = run.CutAt(starts);
      ASSERT_EQ(stretches.Count(), c.input.size());
      for (std::size_t k = 0; k < stretches.Count(); ++k) stretches.Survey(k);
      stretches.Join();
      StringSink sink;
      std::string block;
      for (std::size_t k = 0; k < stretches.Count(); ++k) {
        stretches.Write(k, block, sink, 1, use_survey);
      }
      sink.Write(block);
      EXPECT_EQ(sink.text, Joined(c.expected)) << "use_survey " << use_survey;
    }
  }
}

TEST(Seam, AToyRuleSetTakesTheUnitsFill) {
  TBeautifySettings settings;
  settings.IndentUnit = TIndentUnit::iuTab1;
  EXPECT_EQ(Staged({"a {", "b", "}"}, settings), (Lines{"a {", "\tb", "}"}));
}

}  // namespace

}  // namespace quillmark
