// The text primitives: positions from 1, 0 for not found, byte-exact and case-sensitive.
#include "engine/text.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {

namespace {

TEST(TextPos, FirstOccurrenceCountedFromOne) {
  struct Case {
    const char* pattern;
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"b", "abcb", 2},   {"a", "abc", 1},    {"c", "abc", 3}, {"abc", "abc", 1},
      {"bc", "abcbc", 2}, {"x", "abc", 0},    {"", "abc", 0},  {"a", "", 0},
      {"", "", 0},        {"abcd", "abc", 0}, {"A", "abc", 0}, {"\xB3", "a\xB3", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " in " + c.text);
    EXPECT_EQ(TextPos(c.pattern, c.text), c.expected);
  }
}

TEST(LeftPart, FirstCharacters) {
  struct Case {
    const char* text;
    int n;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 3, "abc"}, {"abcdef", 0, ""},  {"", 3, ""},
      {"abc", 3, "abc"},    {"abc", 10, "abc"}, {"abc", 1, "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.n));
    EXPECT_EQ(LeftPart(c.text, c.n), c.expected);
  }
}

TEST(RightFrom, CharactersFromPosition) {
  struct Case {
    const char* text;
    int p;
    const char* expected;
  };
  const Case cases[] = {
      {"abcdef", 1, "abcdef"}, {"abcdef", 3, "cdef"}, {"abcdef", 6, "f"},
      {"abcdef", 7, ""},       {"abcdef", 0, ""},     {"", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.p));
    EXPECT_EQ(RightFrom(c.text, c.p), c.expected);
  }
}

TEST(PadLeft, FillsInFrontUpToWidth) {
  struct Case {
    const char* text;
    int width;
    char fill;
    const char* expected;
  };
  const Case cases[] = {
      {"ab", 5, ' ', "   ab"}, {"ab", 3, '.', ".ab"},   {"", 4, ' ', "    "},
      {"", 1, '\t', "\t"},     {"abc", 3, ' ', "abc"},  {"abc", 2, ' ', "abc"},
      {"abc", 0, ' ', "abc"},  {"abc", -5, ' ', "abc"}, {"", 0, ' ', ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("'") + c.text + "' to " + std::to_string(c.width));
    EXPECT_EQ(PadLeft(c.text, c.width, c.fill), c.expected);
  }
  EXPECT_EQ(PadLeft("x", 3), "  x") << "the fill defaults to the blank";
}

TEST(PadLeft, EveryWidthAboveTheLengthGivesThatWidthWithTheTextAtTheRight) {
  const std::string text = "if x";
  for (int width = 5; width < 40; ++width) {
    const std::string padded = PadLeft(text, width);
    ASSERT_EQ(padded.size(), static_cast<std::size_t>(width));
    EXPECT_TRUE(padded.ends_with(text));
    EXPECT_EQ(padded.find_first_not_of(' '), static_cast<std::size_t>(width) - text.size());
  }
}

TEST(TrimEnds, DropsControlCharactersAndBlanksAtBothEnds) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"  a b  ", "a b"},
      {"\t\r\n x \t", "x"},
      {" \t \t ", ""},
      {"", ""},
      {std::string("\x01\x1F"
                   "a"
                   "\x20",
                   4),
       "a"},
      {std::string("\0a\0", 3), "a"},
      {"\xA0"
       "a"
       "\xA0",
       "\xA0"
       "a"
       "\xA0"},  // the no-break space stays
      {"\x7F"
       "a"
       "\xFF",
       "\x7F"
       "a"
       "\xFF"},
      {"a  b", "a  b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TrimEnds(c.text), c.expected);
  }
}

// The small letters of code page 1252 and their capitals, written out independently.
int ExpectedCapital(int c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  switch (c) {
    case 0x9A:
      return 0x8A;  // s caron
    case 0x9C:
      return 0x8C;  // oe
    case 0x9E:
      return 0x8E;  // z caron
    case 0xFF:
      return 0x9F;  // y diaeresis
    default:
      break;
  }
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  return c;
}

TEST(UpperText, CapitalsOfCodePage1252EveryOtherByteKept) {
  for (int c = 0; c < 256; ++c) {
    SCOPED_TRACE(c);
    const std::string upper = UpperText(std::string(1, static_cast<char>(c)));
    ASSERT_EQ(upper.size(), 1u);
    EXPECT_EQ(static_cast<unsigned char>(upper[0]), ExpectedCapital(c));
  }
}

TEST(UpperText, WholeTexts) {
  struct Case {
    std::string text;
    std::string expected;
  };
  const Case cases[] = {
      {"If x Then", "IF X THEN"},
      {"", ""},
      {"\xB3"
       "if\xB3",
       "\xB3"
       "IF\xB3"},
      {"caf\xE9 \xE0\xF7\xFE", "CAF\xC9 \xC0\xF7\xDE"},  // division sign stays
      {"stra\xDF"
       "e \xB5",
       "STRA\xDF"
       "E \xB5"},  // sharp s and micro have no capital
      {std::string("a\0b", 3), std::string("A\0B", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(UpperText(c.text), c.expected);
  }
}

TEST(ReplaceAll, OneCopyPerOccurrence) {
  struct Case {
    const char* text;
    const char* old_text;
    const char* new_text;
    const char* expected;
    int count_out;
  };
  const Case cases[] = {
      {"a b c", " ", "_", "a_b_c", 2},
      {"aaa", "aa", "b", "ba", 1},  // occurrences never overlap
      {"abab", "ab", "", "", 2},    // an empty new text deletes
      {"xay", "x", "<", "<ay", 1},  // at the very start
      {"xay", "y", ">", "xa>", 1},  // at the very end
      {"a>b>", ">", ">\xB3",
       "a>\xB3"
       "b>\xB3",
       2},  // inserted text is not searched again
      {"abc", "x", "y", "abc", 0},
      {"", "x", "y", "", 0},
      {"abc", "", "y", "abc", 0},
      {"abc", "abc", "xyz", "xyz", 1},
      {"Endif endif", "endif", "end if", "Endif end if", 1},  // case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " / " + c.old_text);
    int count = 1;
    EXPECT_EQ(ReplaceAll(c.text, c.old_text, c.new_text, count), c.expected);
    EXPECT_EQ(count, c.count_out);
    EXPECT_EQ(ReplaceAll(c.text, c.old_text, c.new_text), c.expected);
  }
}

TEST(ReplaceAll, CountOnEntryIsTheNumberOfCopies) {
  struct Case {
    const char* text;
    int count_in;
    const char* expected;
    int count_out;
  };
  const Case cases[] = {
      {"a.b.c", 0, "abc", 0},      // zero copies delete every occurrence, and return 0
      {"a.b.c", 2, "a--b--c", 4},  // copies appended, not occurrences
      {"a.b.c", 3, "a---b---c", 6},
      {"abc", 2, "abc", 0},  // nothing found: 0 whatever came in
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " x" + std::to_string(c.count_in));
    int count = c.count_in;
    EXPECT_EQ(ReplaceAll(c.text, ".", "-", count), c.expected);
    EXPECT_EQ(count, c.count_out);
  }
}

TEST(IsValidUtf8, WellFormedTextOnly) {
  struct Case {
    const char* name;
    std::string text;
    bool valid;
  };
  const Case cases[] = {
      {"empty", "", true},
      {"ASCII", "<% x %>", true},
      {"accents and the euro sign", "caf\xC3\xA9 \xE2\x82\xAC", true},
      {"word mark bytes inside CJK and Hangul", "\xE6\xB3\xB3 \xE9\xB3\xB3 \xEC\xB3\xB3", true},
      {"superscript three", "\xC2\xB3", true},
      {"four bytes", "\xF0\x9F\x96\x8B", true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"code page 1252", "caf\xE9", false},
      {"lone word mark", "a\xB3\xB3", false},
      {"lead byte without its tail", "\xE6\xB3", false},
      {"lead byte at the end", "x\xC3", false},
      {"continuation cut by ASCII", "\xC3(", false},
      {"overlong form", "\xC0\xAF", false},
      {"overlong three bytes", "\xE0\x80\xAF", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"no lead byte F5", "\xF5\x80\x80\x80", false},
      {"NUL is ASCII", std::string("a\0b", 3), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsValidUtf8(c.text), c.valid);
  }
}

}  // namespace

}  // namespace quillmark
