// Where a position of the protocol falls in a document's bytes: lines as the engine cuts
// them, characters counted in UTF-16 code units or in UTF-8 bytes as the client and the
// server agreed.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmark {

/// How the characters of a position are counted.
enum class PositionEncoding { kUtf16, kUtf8 };

/// A position as the protocol gives it: a 0-based line and a 0-based character in it.
struct Position {
  std::size_t line = 0;
  std::size_t character = 0;

  bool operator==(const Position&) const = default;
};

/// The start of each line of `text` in bytes, the first 0. Lines end at CR LF, LF or a lone
/// CR; a text that ends with a break has an empty last line after it.
[[nodiscard]] std::vector<std::size_t> LineStarts(std::string_view text);

/// The bytes of line `line` of `text` without its break; `starts` is LineStarts(text).
[[nodiscard]] std::string_view LineAt(std::string_view text, const std::vector<std::size_t>& starts,
                                      std::size_t line);

/// The byte offset in `text` that `position` stands for. A character past its line's end
/// stands for the line's end, as the protocol says; a line one past the last stands for the
/// end of the text (clients write the end of a whole-text edit so). None for a line beyond
/// that. A UTF-16 count that ends inside a character outside the Basic Multilingual Plane
/// stands for that character's start; a byte that is no part of valid UTF-8 counts as one.
[[nodiscard]] std::optional<std::size_t> OffsetOf(std::string_view text,
                                                  const std::vector<std::size_t>& starts,
                                                  Position position, PositionEncoding encoding);

/// The position of the byte offset `offset` (at most the text's size) of `text`.
[[nodiscard]] Position PositionOf(std::string_view text, const std::vector<std::size_t>& starts,
                                  std::size_t offset, PositionEncoding encoding);

/// The length of `bytes` in the units of `encoding`.
[[nodiscard]] std::size_t UnitCount(std::string_view bytes, PositionEncoding encoding);

}  // namespace quillmark
