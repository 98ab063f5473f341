// Positions of the protocol against byte offsets, in both encodings.
#include "lsp/positions.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

// "a😀b" has the emoji (4 bytes, 2 UTF-16 units) between two letters; "é" is 2 bytes, 1 unit.
constexpr std::string_view kText =
    "x = 1\r\na\xF0\x9F\x98\x80"
    "b\n\xC3\xA9z\rlast";

struct OffsetCase {
  const char* name;
  Position position;
  PositionEncoding encoding;
  std::optional<std::size_t> offset;
};

const OffsetCase kOffsets[] = {
    {"first line", {0, 2}, PositionEncoding::kUtf16, 2},
    {"after a CR LF", {1, 0}, PositionEncoding::kUtf16, 7},
    {"after the emoji, in UTF-16 units", {1, 3}, PositionEncoding::kUtf16, 12},
    {"after the emoji, in bytes", {1, 5}, PositionEncoding::kUtf8, 12},
    {"inside the emoji's surrogate pair: its start", {1, 2}, PositionEncoding::kUtf16, 8},
    {"past the line's end: its end", {1, 40}, PositionEncoding::kUtf16, 13},
    {"after a two-byte letter", {2, 1}, PositionEncoding::kUtf16, 16},
    {"after a lone CR", {3, 2}, PositionEncoding::kUtf8, 20},
    {"one line past the last: the end", {4, 0}, PositionEncoding::kUtf16, kText.size()},
    {"two lines past the last: none", {5, 0}, PositionEncoding::kUtf16, std::nullopt},
};

TEST(Positions, OffsetsOfPositions) {
  const std::vector<std::size_t> starts = LineStarts(kText);
  ASSERT_EQ(starts, (std::vector<std::size_t>{0, 7, 14, 18}));
  for (const OffsetCase& c : kOffsets) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OffsetOf(kText, starts, c.position, c.encoding), c.offset);
  }
}

TEST(Positions, PositionsOfOffsetsGoBack) {
  const std::vector<std::size_t> starts = LineStarts(kText);
  for (const OffsetCase& c : kOffsets) {
    if (!c.offset || c.position.line >= starts.size() || c.position.character > 5) continue;
    if (c.position == Position{1, 2}) continue;  // inside a character: no way back to it
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PositionOf(kText, starts, *c.offset, c.encoding), c.position);
  }
}

TEST(Positions, UnitCounts) {
  EXPECT_EQ(UnitCount("a\xF0\x9F\x98\x80"
                      "b",
                      PositionEncoding::kUtf16),
            4u);
  EXPECT_EQ(UnitCount("a\xF0\x9F\x98\x80"
                      "b",
                      PositionEncoding::kUtf8),
            6u);
  // A byte that begins no valid character counts as one unit, as do cut sequences.
  EXPECT_EQ(UnitCount("\xB3\xF0\x9F", PositionEncoding::kUtf16), 3u);
}

TEST(Positions, LineStartsOfTextsThatEndWithABreak) {
  EXPECT_EQ(LineStarts(""), (std::vector<std::size_t>{0}));
  EXPECT_EQ(LineStarts("a\r\n"), (std::vector<std::size_t>{0, 3}));
  EXPECT_EQ(LineStarts("\r\r\n\n"), (std::vector<std::size_t>{0, 1, 3, 4}));
}

}  // namespace
}  // namespace quillmark
