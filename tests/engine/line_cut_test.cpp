// Cutting a text into lines: where lines end, the break each keeps, the cut at a NUL, line
// starts found after any kind of break, and texts cut into stretches at them.
#include "engine/line_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/streaming_driver.h"

namespace quillmark {

namespace {

struct Cut {
  std::string line;
  std::string line_break;
  bool operator==(const Cut&) const = default;
};

std::vector<Cut> CutsOf(std::string_view text) {
  std::vector<Cut> cuts;
  ForEachTextLine(text, [&](const TextLine& line) {
    cuts.push_back({std::string(line.line), std::string(line.line_break)});
  });
  return cuts;
}

TEST(LineCutter, CutsAtEveryKindOfBreakAndKeepsIt) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<Cut> expected;
  };
  const Case cases[] = {
      {"empty text has no line", "", {}},
      {"a last line without a break", "a", {{"a", ""}}},
      {"a break at the very end starts no line", "a\r\n", {{"a", "\r\n"}}},
      {"a break alone is one empty line", "\n", {{"", "\n"}}},
      {"CR LF, LF and lone CR",
       "a\r\nb\nc\rd",
       {{"a", "\r\n"}, {"b", "\n"}, {"c", "\r"}, {"d", ""}}},
      {"CR CR LF is an empty line after the first",
       "<%\r\r\nIf a Then\r\n",
       {{"<%", "\r"}, {"", "\r\n"}, {"If a Then", "\r\n"}}},
      {"LF CR is two breaks", "a\n\rb", {{"a", "\n"}, {"", "\r"}, {"b", ""}}},
      {"lone CRs only", "a\rb\r\rc", {{"a", "\r"}, {"b", "\r"}, {"", "\r"}, {"c", ""}}},
      {"a NUL is a byte of its line", std::string("a\0b\n", 4), {{std::string("a\0b", 3), "\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CutsOf(c.text), c.expected);
  }
}

TEST(LineCutter, StartsAtALineStartAndTellsWhereTheNextBegins) {
  const std::string text = "ab\r\ncd\ref";
  LineCutter cutter(text, 4);
  TextLine line;
  ASSERT_TRUE(cutter.Next(line));
  EXPECT_EQ(line.line, "cd");
  EXPECT_EQ(cutter.Position(), 7u);
  ASSERT_TRUE(cutter.Next(line));
  EXPECT_EQ(line.line, "ef");
  EXPECT_EQ(cutter.Position(), text.size());
  EXPECT_FALSE(cutter.Next(line));
}

TEST(LineCutter, ALongTextOfLoneCarriageReturnsIsReadOnce) {
  // Every line of lone CRs must not look for a line feed to the text's end again; a
  // quadratic cut would take minutes here.
  const std::string text(std::size_t{1} << 22, '\r');
  std::size_t lines = 0;
  ForEachTextLine(text, [&](const TextLine&) { ++lines; });
  EXPECT_EQ(lines, text.size());
}

TEST(FirstLine, TheFirstLineAndItsBreak) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* line;
    const char* line_break;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\nc\r", "a", "\r\n"},
      {"LF", "a\nb\r\nc", "a", "\n"},
      {"lone CR", "a\rb\r\n", "a", "\r"},
      {"CR at the very end", "abc\r", "abc", "\r"},
      {"break first", "\nabc", "", "\n"},
      {"LF CR is an LF", "a\n\rb", "a", "\n"},
      {"none", "abc", "abc", ""},
      {"empty", "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextLine first = FirstLine(c.bytes);
    EXPECT_EQ(first.line, c.line);
    EXPECT_EQ(first.line_break, c.line_break);
  }
}

TEST(UpToNul, CutsAtTheFirstNul) {
  EXPECT_EQ(UpToNul(std::string_view("a\0b\nc", 5)), "a");
  EXPECT_EQ(UpToNul(std::string_view("\0", 1)), "");
  EXPECT_EQ(UpToNul("abc"), "abc");
  EXPECT_EQ(UpToNul(""), "");
}

// Every line start of `text` other than 0, as the line cutter finds them.
std::vector<std::size_t> CutterStarts(std::string_view text) {
  std::vector<std::size_t> starts;
  LineCutter cutter(text);
  TextLine line;
  while (cutter.Next(line)) {
    if (cutter.Position() < text.size()) starts.push_back(cutter.Position());
  }
  return starts;
}

TEST(LineStartFrom, TheNextStartAfterAnyBreak) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t at;
    std::size_t expected;
  };
  const Case cases[] = {
      {"after a line feed", "ab\ncd", 1, 3},
      {"after a lone carriage return", "ab\rcd", 1, 3},
      {"after CR LF, not between its halves", "ab\r\ncd", 1, 4},
      {"between the halves of CR LF", "ab\r\ncd", 3, 4},
      {"at a start already", "ab\rcd", 3, 3},
      {"after the first of two lone CRs", "a\r\rb\nc", 2, 2},
      {"after the second of two lone CRs", "a\r\rb\nc", 3, 3},
      {"0 is never a start taken", "a\nb", 0, 2},
      {"no break left", "ab\rcd", 4, 5},
      {"a break at the very end starts no line", "ab\r", 1, 3},
      {"past the end", "ab", 7, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineStartFrom(c.text, c.at), c.expected);
  }
}

TEST(LineStartFrom, AgreesWithTheLineCutterOnEveryPosition) {
  const std::string text = "a\r\rb\r\nc\n\nd\re\r\n\r\rf";
  const std::vector<std::size_t> starts = CutterStarts(text);
  for (std::size_t at = 0; at <= text.size(); ++at) {
    std::size_t expected = text.size();
    for (const std::size_t start : starts) {
      if (start >= at && start > 0) {
        expected = start;
        break;
      }
    }
    EXPECT_EQ(LineStartFrom(text, at), expected) << "from " << at;
  }
}

TEST(StretchStarts, EveryKindOfBreakCutsIntoStretchesOfLikeSize) {
  struct Case {
    const char* name;
    std::string line_break;
  };
  const Case cases[] = {
      {"lone CR only", "\r"},
      {"LF only", "\n"},
      {"CR LF only", "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < 10000; ++i) text += "<td width=\"50%\">x</td>" + c.line_break;
    const std::vector<std::size_t> starts = StretchStarts(text, 8);
    ASSERT_EQ(starts.size(), 9u);
    EXPECT_EQ(starts.front(), 0u);
    EXPECT_EQ(starts.back(), text.size());
    const std::vector<std::size_t> line_starts = CutterStarts(text);
    for (std::size_t k = 1; k + 1 < starts.size(); ++k) {
      EXPECT_TRUE(std::binary_search(line_starts.begin(), line_starts.end(), starts[k]))
          << starts[k] << " is no line start";
      const std::size_t goal = text.size() / 8 * k;
      EXPECT_GE(starts[k], goal);
      EXPECT_LT(starts[k], goal + 22 + c.line_break.size());
    }
  }
}

TEST(StretchStarts, LongLinesGiveFewerStretchesNeverEmptyOnes) {
  struct Case {
    const char* name;
    std::string text;
    std::size_t count;
    std::vector<std::size_t> expected;
  };
  const std::string long_line(1000, 'x');
  const Case cases[] = {
      {"one line", long_line, 8, {0, 1000}},
      {"one line and its break", long_line + "\r", 8, {0, 1001}},
      {"a long line then short ones", long_line + "\ra\rb\rc", 4, {0, 1001, 1006}},
      {"short lines then a long one", "a\rb\r" + long_line, 4, {0, 1004}},
      {"one stretch asked", "a\rb\rc\rd", 1, {0, 7}},
      {"an empty text", "", 4, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StretchStarts(c.text, c.count), c.expected);
  }
}

}  // namespace

}  // namespace quillmark
