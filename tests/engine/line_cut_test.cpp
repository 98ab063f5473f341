// Cutting a text into lines: where lines end, the break each keeps, and the cut at a NUL.
#include "engine/line_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace

}  // namespace quillmark
