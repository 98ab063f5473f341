// The edits between a text and its result: as few and as small as the lines allow.
#include "lsp/text_edits.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quillmark {
namespace {

// `text` with `edits` applied from the last to the first.
std::string Applied(std::string text, std::vector<TextEdit> edits, PositionEncoding encoding) {
  std::reverse(edits.begin(), edits.end());
  for (const TextEdit& edit : edits) {
    const std::vector<std::size_t> starts = LineStarts(text);
    const std::size_t from = *OffsetOf(text, starts, edit.start, encoding);
    const std::size_t to = *OffsetOf(text, starts, edit.end, encoding);
    text.replace(from, to - from, edit.text);
  }
  return text;
}

struct EditCase {
  const char* name;
  std::string before;
  std::string after;
  std::vector<TextEdit> edits;  // in UTF-16 units
};

TEST(SmallestEdits, OnePerChangedMarginOrEnd) {
  const std::vector<EditCase> cases = {
      {"nothing changes", "If a Then\r\n  x\r\nEnd If\r\n", "If a Then\r\n  x\r\nEnd If\r\n", {}},
      {"a margin grows",
       "If a Then\r\nx\r\nEnd If",
       "If a Then\r\n  x\r\nEnd If",
       {{{1, 0}, {1, 0}, "  "}}},
      {"a margin shrinks", "<td>\n      x\n", "<td>\n  x\n", {{{1, 2}, {1, 6}, ""}}},
      {"blanks become a tab", "If a\n    b\n", "If a\n\tb\n", {{{1, 0}, {1, 4}, "\t"}}},
      {"a margin and trailing blanks: two edits",
       "a\r\n b  \r\nc",
       "a\r\n   b\r\nc",
       {{{1, 1}, {1, 1}, "  "}, {{1, 2}, {1, 4}, ""}}},
      {"after a character outside the Basic Multilingual Plane",
       "\xF0\x9F\x98\x80 x  \n y",
       "\xF0\x9F\x98\x80 x\ny",
       {{{0, 4}, {0, 6}, ""}, {{1, 0}, {1, 1}, ""}}},
      {"a line break that changes", "a\r\nb", "a\nb", {{{0, 1}, {1, 0}, "\n"}}},
      {"a line more", "a\nb\n", "a\nx\nb\n", {{{1, 0}, {1, 0}, "x\n"}}},
      {"a line less at the end", "a\nb\nc", "a\nb", {{{1, 1}, {2, 1}, ""}}},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<TextEdit> edits = SmallestEdits(c.before, c.after, PositionEncoding::kUtf16);
    EXPECT_EQ(edits, c.edits);
    EXPECT_EQ(Applied(c.before, edits, PositionEncoding::kUtf16), c.after);
    EXPECT_EQ(Applied(c.before, SmallestEdits(c.before, c.after, PositionEncoding::kUtf8),
                      PositionEncoding::kUtf8),
              c.after);
  }
}

}  // namespace
}  // namespace quillmark
