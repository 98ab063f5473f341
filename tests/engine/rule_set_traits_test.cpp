// Each rule set's traits: found by the settings' value, and true of what its runs do, so
// that a front end that reads them (in-place replacement, --check, --warn, the budget, the
// readers) reads the truth.
#include "engine/rule_set_traits.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/line_cut.h"
#include "engine/rule_set_choice.h"
#include "engine/streaming_driver.h"
#include "engine/text.h"
#include "engine/text_bytes.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// Pages the claims are tried on: the classic rules move the second again, and the third
// leaves an "End If" without its "If".
const Lines kPages[] = {
    {"<table>", "<tr>", "<td>x</td>", "</tr>", "</table>"},
    {"<%", "If a Then", "If b Then", "c", "End If", "End If", "%>"},
    {"<div>", "<% For i = 1 To 3 %>", "x", "<% Next %>", "</div>", "<% End If %>"},
};

std::string RunOver(const std::string& text, const TBeautifySettings& settings, bool unmatched,
                    std::size_t* found = nullptr) {
  const TextRun run(LookAtBytes(text, nullptr, TraitsOf(settings.rules).marked_byte), settings,
                    "\r\n", nullptr, unmatched);
  StringSink sink;
  run.WriteAll(sink);
  if (found != nullptr) *found = run.Unmatched().size();
  return sink.text;
}

TEST(RuleSetTraits, EachRowsTraitsAreItsClasssAndTrue) {
  std::set<std::string_view> names;
  ForEachRuleSet([&]<typename Row>() {
    const RuleSetTraits& traits = TraitsOf(Row::kValue);
    SCOPED_TRACE(std::string(traits.name));
    EXPECT_EQ(&traits, &Row::Rules::kTraits);
    EXPECT_FALSE(traits.name.empty());
    EXPECT_TRUE(names.insert(traits.name).second) << "two rule sets of one name";
    EXPECT_GE(traits.memory_factor, 2u) << "the text and what is built over it";
    TBeautifySettings settings = SettingsWith(true, true);
    settings.rules = Row::kValue;
    bool moved_again = false;
    std::size_t unmatched = 0;
    for (const Lines& page : kPages) {
      std::string text;
      for (const std::string& line : page) text += line + "\r\n";
      std::size_t found = 0;
      const std::string once = RunOver(text, settings, true, &found);
      unmatched += found;
      const std::string twice = RunOver(once, settings, false);
      moved_again = moved_again || twice != once;
      if (traits.changes_only_margins) {
        Lines before;
        Lines after;
        ForEachTextLine(text,
                        [&](const TextLine& l) { before.emplace_back(WithoutMargin(l.line)); });
        ForEachTextLine(once,
                        [&](const TextLine& l) { after.emplace_back(WithoutMargin(l.line)); });
        EXPECT_EQ(after, before);
      }
    }
    EXPECT_EQ(!moved_again, traits.settles);
    EXPECT_EQ(unmatched > 0, traits.reports_unmatched);
  });
}

TEST(RuleSetTraits, AValueNoRowNamesHasTheFallbacksTraits) {
  EXPECT_EQ(&TraitsOf(static_cast<RuleSet>(99)), &FallbackRules::kTraits);
}

TEST(RuleSetTraits, OnlyTheClassicRulesWantTheWordMarkTold) {
  EXPECT_EQ(TraitsOf(RuleSet::kClassic).marked_byte, WordMark);
  EXPECT_EQ(TraitsOf(RuleSet::kStructured).marked_byte, '\0');
}

}  // namespace

}  // namespace quillmark
