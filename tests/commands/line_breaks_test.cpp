// Line breaks of a result: the first break of a source, and a result's CR LF rewritten.
#include "commands/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {

namespace {

TEST(FirstLineBreak, TheStyleOfTheFirstBreak) {
  struct Case {
    const char* name;
    std::string bytes;
    LineBreak expected;
  };
  const Case cases[] = {
      {"CR LF", "a\r\nb\nc\r", LineBreak::kCrLf},
      {"LF", "a\nb\r\nc", LineBreak::kLf},
      {"lone CR", "a\rb\r\n", LineBreak::kCr},
      {"CR at the very end", "abc\r", LineBreak::kCr},
      {"break first", "\nabc", LineBreak::kLf},
      {"LF CR is an LF", "a\n\rb", LineBreak::kLf},
      {"none", "abc", LineBreak::kCrLf},
      {"empty", "", LineBreak::kCrLf},
      {"behind a NUL", std::string("a\0b\nc", 5), LineBreak::kLf},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FirstLineBreak(c.bytes), c.expected);
  }
}

TEST(ChosenLineBreak, KeepTakesTheSourcesOthersAreFixed) {
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kCrLf, "a\nb"), LineBreak::kCrLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kLf, "a\r\nb"), LineBreak::kLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kKeep, "a\nb"), LineBreak::kLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kKeep, "a\rb"), LineBreak::kCr);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kKeep, "a\r\nb"), LineBreak::kCrLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kKeep, "ab"), LineBreak::kCrLf);
}

TEST(WithLineBreak, EveryCrLfBecomesTheBreak) {
  struct Case {
    const char* name;
    std::string result;
    LineBreak line_break;
    std::string expected;
  };
  const Case cases[] = {
      {"CR LF stays", "a\r\n\r\nb\r\n", LineBreak::kCrLf, "a\r\n\r\nb\r\n"},
      {"to LF", "a\r\n\r\nb\r\n", LineBreak::kLf, "a\n\nb\n"},
      {"to CR", "a\r\n\r\nb\r\n", LineBreak::kCr, "a\r\rb\r"},
      {"empty", "", LineBreak::kLf, ""},
      {"bytes of every kind around", "\xEF\xBB\xBF\t x \xB3\x81\r\n\x7F\r\n", LineBreak::kLf,
       "\xEF\xBB\xBF\t x \xB3\x81\n\x7F\n"},
      {"a NUL is a byte like others", std::string("a\0\r\n", 4), LineBreak::kCr,
       std::string("a\0\r", 3)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WithLineBreak(c.result, c.line_break), c.expected);
  }
}

}  // namespace

}  // namespace quillmark
