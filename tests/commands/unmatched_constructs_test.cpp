// The unmatched constructs a run hands back: the same as a look at the text alone finds,
// whatever the threads, the banner or the line breaks, and none under the classic rules.
#include "commands/unmatched_constructs.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "commands/banner.h"
#include "commands/beautify_bytes.h"
#include "commands/result_stream.h"
#include "engine/progress.h"
#include "engine/staged_driver.h"
#include "engine/streaming_driver.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

TBeautifySettings Structured(bool html) {
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = html;
  return settings;
}

std::vector<UnmatchedConstruct> FoundByRun(std::string_view text, const TBeautifySettings& settings,
                                           bool banner, LineBreak line_break, unsigned threads) {
  const std::tm moment = fixed_moment::Moment();
  StringSink sink;
  std::vector<UnmatchedConstruct> found = {{9, 9, "left over"}};
  WriteResult(text, settings, banner ? std::optional<std::tm>(moment) : std::nullopt, line_break,
              sink, threads, &found);
  return found;
}

// A text long enough to be scanned in stretches on several threads, with constructs left
// open and closed far apart, and a block that is still open at its end.
std::string LongText() {
  std::string text = "<div>\r\n<% If a Then %>\r\n";
  while (text.size() < (std::size_t{3} << 20))
    text += "<table>\r\n<tr><td>x</td></tr>\r\n</table>\r\n";
  text += "</form>\r\n<% For i = 1 To 2\r\n";
  return text;
}

// A text as long, with a fault in every group of lines, wherever its stretches are cut.
std::string LongFaults(std::size_t& faults) {
  std::string text;
  for (faults = 0; text.size() < (std::size_t{3} << 20); ++faults)
    text += "<p>\r\n<% If a Then\r\n<% End If %>\r\n</p>\r\n";
  return text;
}

TEST(RunUnmatched, AsTheTextAloneHasThem) {
  std::size_t long_faults = 0;
  std::string long_faults_text = LongFaults(long_faults);
  const struct {
    const char* name;
    std::string text;
    bool html;
    std::size_t count;  // what the text holds, so that the comparison is never of nothing
  } cases[] = {
      {"script", "x = 1\r\n  If a Then\r\nNext\r\n", false, 2},
      {"markup", "<div>\r\n<% If a Then %>\r\n<script>\r\n{\r\n</script>\r\n", true, 3},
      {"a tag over lines", "<table\r\n  class=\"x\">\r\n", true, 1},
      {"a block left open", "<p>\r\n<% If a Then\r\nb\r\n", true, 2},
      {"an earlier banner and a byte-order mark",
       "\xEF\xBB\xBF<!--'Code beautified by Quillmark V1.5-->\r\n  End If\r\n", false, 1},
      {"lone breaks", "<div>\r<ul>\n</div>\r\n", true, 1},
      {"long", LongText(), true, 5},
      {"faults where they stand",
       "<% If a Then\r\n<% End If %>\r\n<script>\r\n<script src=x></script>\r\n", true, 2},
      {"long, with faults", std::move(long_faults_text), true, long_faults},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TBeautifySettings settings = Structured(c.html);
    ASSERT_TRUE(ReportsUnmatched(settings));
    const std::vector<UnmatchedConstruct> alone = UnmatchedConstructsOf(c.text, settings);
    EXPECT_EQ(alone.size(), c.count);
    for (const unsigned threads : {1u, 4u}) {
      for (const bool banner : {false, true}) {
        for (const LineBreak line_break : {LineBreak::kCrLf, LineBreak::kOwn}) {
          SCOPED_TRACE(std::to_string(threads) + " threads, banner " + std::to_string(banner));
          EXPECT_EQ(FoundByRun(c.text, settings, banner, line_break, threads), alone);
        }
      }
    }
  }
}

// The window's way: the staged run over the working text's lines hands back what the text
// holds, and counted in the result's lines, what the result it shows holds, line by line.
TEST(RunUnmatched, TheStagedRunsAreTheResultsOwn) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"markup", "<div>\r\n<% If a Then %>\r\n<script>\r\n{\r\n</script>\r\n"},
      {"an earlier banner in its place",
       "<!--'Code beautified by Quillmark V1.5-->\r\n  End If\r\n<table>\r\n"},
      {"a byte-order mark", "\xEF\xBB\xBF  Next\r\n<% For i = 1 To 2\r\n"},
      {"a tag over lines", "<p>\r\n<table\r\n  class=\"x\">\r\n"},
      {"faults where they stand",
       "<% If a Then\r\n<% End If %>\r\n<script>\r\n<script src=x></script>\r\n"},
  };
  const TBeautifySettings settings = Structured(true);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<UnmatchedConstruct> alone = UnmatchedConstructsOf(c.text, settings);
    EXPECT_FALSE(alone.empty());
    for (const bool banner : {false, true}) {
      SCOPED_TRACE(banner ? "with a banner" : "without a banner");
      WorkingText working = ToWorkingText(c.text);
      std::vector<UnmatchedConstruct> found = {{9, 9, "left over"}};
      SilentProgress progress;
      BeautifyLines(working.lines, settings, progress, &found);
      EXPECT_EQ(found, alone);
      const std::optional<std::tm> moment =
          banner ? std::optional<std::tm>(fixed_moment::Moment()) : std::nullopt;
      found = InResultLines(std::move(found), working, banner);
      // The lines and messages of the result; the columns stay the text's own, since the
      // result's margins differ.
      const auto lines_and_messages = [](const std::vector<UnmatchedConstruct>& constructs) {
        std::vector<std::pair<std::size_t, std::string>> shown;
        for (const UnmatchedConstruct& one : constructs) shown.emplace_back(one.line, one.message);
        return shown;
      };
      EXPECT_EQ(lines_and_messages(found),
                lines_and_messages(UnmatchedConstructsOf(StampResult(working, moment), settings)));
    }
  }
}

TEST(RunUnmatched, TheClassicRulesPairNothing) {
  TBeautifySettings settings;
  EXPECT_FALSE(ReportsUnmatched(settings));
  EXPECT_TRUE(UnmatchedConstructsOf("If a Then\r\n", settings).empty());
  EXPECT_TRUE(FoundByRun("If a Then\r\n", settings, false, LineBreak::kCrLf, 1).empty());
}

}  // namespace

}  // namespace quillmark
