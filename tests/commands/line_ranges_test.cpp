// Lines taken from a result by ranges: the ranges as they are written, and the bytes of
// the lines outside them.
#include "commands/line_ranges.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "commands/batch.h"
#include "commands/result_stream.h"

namespace quillmark {

namespace {

constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();

TEST(ParseLineRange, TwoCountsJoinedByAColon) {
  const struct {
    const char* text;
    std::size_t first;
    std::size_t last;
  } cases[] = {
      {"1:1", 1, 1},
      {"3:7", 3, 7},
      {"12:12", 12, 12},
      {"007:010", 7, 10},
      {"5:99999999999999999999999999", 5, kLargest},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<LineRange> range = ParseLineRange(c.text);
    ASSERT_TRUE(range.has_value());
    EXPECT_EQ(range->first, c.first);
    EXPECT_EQ(range->last, c.last);
  }
}

TEST(ParseLineRange, MalformedOrReversedIsNone) {
  for (const char* text :
       {"",     ":",     "3",    "3:",   ":7",   "0:4",  "0:0",
        "7:3",  "2:1",   "-1:3", "+1:3", "1:+3", " 1:3", "1:3 ",
        "1 :3", "1:3:5", "1-3",  "a:b",  "1:3x", "1,3",  "99999999999999999999999:5"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseLineRange(text).has_value());
  }
}

TEST(InRanges, EveryRangeCounts) {
  const std::vector<LineRange> ranges = {{2, 3}, {7, 7}};
  const std::vector<bool> expected = {false, false, true, true, false, false, false, true, false};
  for (std::size_t number = 0; number < expected.size(); ++number) {
    SCOPED_TRACE(number);
    EXPECT_EQ(InRanges(ranges, number), expected[number]);
  }
  EXPECT_FALSE(InRanges({}, 1));
}

TEST(TakeLines, OnlyTheLinesInRangesTakeTheResult) {
  struct Case {
    const char* name;
    std::string source;
    std::string result;
    std::vector<LineRange> ranges;
    std::string taken;
  };
  const Case cases[] = {
      {"one line in the middle", "a\nb\nc\n", "A\r\nB\r\nC\r\n", {{2, 2}}, "a\nB\r\nc\n"},
      {"a range of two", "a\nb\nc\n", "A\r\nB\r\nC\r\n", {{1, 2}}, "A\r\nB\r\nc\n"},
      {"two ranges", "a\nb\nc\nd\n", "A\nB\nC\nD\n", {{1, 1}, {3, 3}}, "A\nb\nC\nd\n"},
      {"overlapping ranges", "a\nb\nc\n", "A\nB\nC\n", {{1, 2}, {2, 3}}, "A\nB\nC\n"},
      {"ranges out of order", "a\nb\nc\n", "A\nB\nC\n", {{3, 3}, {1, 1}}, "A\nb\nC\n"},
      {"clipped at the last line", "a\nb\n", "A\nB\n", {{2, 40}}, "a\nB\n"},
      {"wholly past the end", "a\nb\n", "A\nB\n", {{3, 9}}, "a\nb\n"},
      {"to the largest line number", "a\nb\n", "A\nB\n", {{1, kLargest}}, "A\nB\n"},
      {"every break kept outside",
       "a\rb\r\nc\nd",
       "A\r\nB\r\nC\r\nD\r\n",
       {{3, 3}},
       "a\rb\r\nC\r\nd"},
      {"a last line without a break taken", "a\nb", "A\r\nB\r\n", {{2, 2}}, "a\nB\r\n"},
      {"a last line without a break kept", "a\nb", "A\r\nB\r\n", {{1, 1}}, "A\r\nb"},
      {"a line the result leaves out, in range", "a\n   ", "A\n", {{2, 2}}, "a\n"},
      {"a line the result leaves out, outside", "a\n   ", "A\n", {{1, 1}}, "A\n   "},
      {"an empty line after a kept lone CR keeps its bytes",
       "a\r  \nb\n",
       "A\n\nB\n",
       {{2, 3}},
       "a\r  \nB\n"},
      {"an empty line after a taken lone CR", "a\r  \nb\n", "A\r  \nB\n", {{1, 3}}, "A\r  \nB\n"},
      {"an empty line after a kept CR LF", "a\r\n  \nb\n", "A\n\nB\n", {{2, 2}}, "a\r\n\nb\n"},
      {"the byte-order mark goes with the first line",
       "\xEF\xBB\xBF a\nb\n",
       "\xEF\xBB\xBF"
       "a\n  b\n",
       {{2, 2}},
       "\xEF\xBB\xBF a\n  b\n"},
      {"result lines past the last follow it", "a\nb\n", "A\nB\nC\n", {{2, 2}}, "a\nB\nC\n"},
      {"result lines past the last kept out", "a\nb\n", "A\nB\nC\n", {{1, 1}}, "A\nb\n"},
      {"no ranges keep everything", "a\nb\n", "A\nB\n", {}, "a\nb\n"},
      {"an empty source", "", "", {{1, 1}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(TakeLines(c.source, c.result, c.ranges), c.taken);
  }
}

// Pages whose lines both rule sets move, with every kind of break and a last line without.
const char* const kPages[] = {
    "<%\r\nIf a Then\r\nIf b Then\r\nx  =  1\r\nEnd If\r\nEnd If\r\n%>\r\n",
    "<html>\n<body>\n<table>\n<tr><td>x</td></tr>\n</table>\n</body>\n</html>",
    "<%\rFor i = 1 To 3\r\n\tSelect Case i\n\tCase 1\r  y = endif\nEnd Select\rNext\r\n%>",
    "\xEF\xBB\xBF<%\nSub A()\n    x = 1\nEnd Sub\n%>\n   ",
    "",
};

std::vector<TBeautifySettings> BothRuleSets() {
  TBeautifySettings classic;
  classic.HtmlIndention = true;
  TBeautifySettings structured = classic;
  structured.rules = RuleSet::kStructured;
  return {classic, structured};
}

TEST(BeautifyLineRanges, EveryLineInRangeIsTheWholeResult) {
  for (const TBeautifySettings& settings : BothRuleSets()) {
    for (const LineBreakChoice breaks :
         {LineBreakChoice::kCrLf, LineBreakChoice::kLf, LineBreakChoice::kKeep}) {
      for (const char* page : kPages) {
        SCOPED_TRACE(page);
        const LineRange all[] = {{1, kLargest}};
        EXPECT_EQ(BeautifyLineRanges(page, settings, breaks, all),
                  BeautifyStreamed(page, settings, std::nullopt, breaks));
      }
    }
  }
}

// Each line alone, and every line but one, against the lines of the whole result: under
// both rule sets every line of the result stands for the line of the page with its number.
TEST(BeautifyLineRanges, EachLineTakesItsOwnResultLine) {
  const auto lines_of = [](std::string_view text) {
    std::vector<std::string> lines;
    ForEachTextLine(text, [&](const TextLine& line) {
      lines.push_back(std::string(line.line) + std::string(line.line_break));
    });
    return lines;
  };
  for (const TBeautifySettings& settings : BothRuleSets()) {
    for (const LineBreakChoice breaks : {LineBreakChoice::kCrLf, LineBreakChoice::kKeep}) {
      for (const char* page : kPages) {
        SCOPED_TRACE(page);
        const std::vector<std::string> own = lines_of(page);
        const std::vector<std::string> made =
            lines_of(BeautifyStreamed(page, settings, std::nullopt, breaks));
        // One result line for each line, but a last line of blanks that kept breaks drop.
        const bool blank_last_dropped =
            !own.empty() && own.back().find_first_not_of(" \t") == std::string::npos;
        EXPECT_TRUE(made.size() == own.size() ||
                    (blank_last_dropped && made.size() + 1 == own.size()));
        for (std::size_t number = 1; number <= own.size(); ++number) {
          SCOPED_TRACE(number);
          std::string one;
          std::string all_but_one;
          for (std::size_t k = 1; k <= own.size(); ++k) {
            const std::string mine = k <= made.size() ? made[k - 1] : "";
            (k == number ? one : all_but_one) += mine;
            (k == number ? all_but_one : one) += own[k - 1];
          }
          const LineRange alone[] = {{number, number}};
          EXPECT_EQ(BeautifyLineRanges(page, settings, breaks, alone), one);
          const LineRange others[] = {{1, number - 1}, {number + 1, kLargest}};
          const std::span<const LineRange> around(number == 1 ? others + 1 : others,
                                                  number == 1 ? 1 : 2);
          EXPECT_EQ(BeautifyLineRanges(page, settings, breaks, around), all_but_one);
        }
      }
    }
  }
}

}  // namespace

}  // namespace quillmark
