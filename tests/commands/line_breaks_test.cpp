// Line breaks of a result: the break a choice stands for, and a result's CR LF rewritten.
#include "commands/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {

namespace {

TEST(ChosenLineBreak, KeepIsEachLinesOwnOthersAreFixed) {
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kCrLf), LineBreak::kCrLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kLf), LineBreak::kLf);
  EXPECT_EQ(ChosenLineBreak(LineBreakChoice::kKeep), LineBreak::kOwn);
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
      {"each line's own leaves it", "a\r\n\r\nb\r\n", LineBreak::kOwn, "a\r\n\r\nb\r\n"},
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
