// The text helpers every part of Quillmark shares: 8-bit text, positions counted from 1.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark {

/// The byte that stands for a blank, a bracket's outer side and a word boundary in a line
/// signature (superscript three in code page 1252).
inline constexpr char WordMark = '\xB3';

/// The UTF-8 byte-order mark.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// How a text's bytes read where it matters to the engine: a byte 0xB3 is a `WordMark` in
/// code page 1252, but in a text that is valid UTF-8 it is always part of a character.
enum class TextEncoding { kCp1252, kUtf8 };

/// True when `text` is well-formed UTF-8: no stray or missing continuation byte, no overlong
/// form, no surrogate, nothing above U+10FFFF. The empty text and plain ASCII are.
[[nodiscard]] bool IsValidUtf8(std::string_view text);

/// 1-based position of the first `pattern` in `text`; 0 when absent or when either is empty.
[[nodiscard]] int TextPos(std::string_view pattern, std::string_view text);

/// The first `n` characters; the whole text when `n` is at least its length.
[[nodiscard]] std::string LeftPart(std::string_view text, int n);

/// The characters from 1-based position `p` on; empty when `p` is 0 or beyond the end.
[[nodiscard]] std::string RightFrom(std::string_view text, int p);

/// `text` with copies of `fill` in front up to `width` characters; unchanged when it is
/// already at least that long.
[[nodiscard]] std::string PadLeft(std::string_view text, int width, char fill = ' ');

/// `text` without its leading and trailing characters of code 0 to 32.
[[nodiscard]] std::string_view TrimEnds(std::string_view text);

/// `line` without its margin and its trailing blanks: without the blanks and tabs at both
/// ends.
[[nodiscard]] std::string_view WithoutMargin(std::string_view line);

namespace text_detail {
// Code page 1252 as the system's ANSI upper-casing gives it: a to z, then the small
// letters whose capital the code page holds (š œ ž ÿ and à to þ except ÷).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (std::size_t c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (std::size_t c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  for (std::size_t c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 32);
  }
  return table;
}
inline constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();
}  // namespace text_detail

/// Upper case of one code page 1252 character: a to z and the small letters above 127
/// become their capitals; every other character, `WordMark` among them, stays.
[[nodiscard]] constexpr char UpperChar(char c) {
  return static_cast<char>(text_detail::kUpper[static_cast<unsigned char>(c)]);
}

/// `text` with every character through `UpperChar`; the length never changes.
[[nodiscard]] std::string UpperText(std::string_view text);

/// `text` with the non-overlapping occurrences of `old_text`, from left to right, each
/// replaced by `count` copies of `new_text`. On return `count` holds the number of copies
/// appended, or 0 when nothing was replaced.
[[nodiscard]] std::string ReplaceAll(std::string_view text, std::string_view old_text,
                                     std::string_view new_text, int& count);

/// `ReplaceAll` with one copy per occurrence, the way every caller in Quillmark uses it.
[[nodiscard]] std::string ReplaceAll(std::string_view text, std::string_view old_text,
                                     std::string_view new_text);

/// Appends `ReplaceAll(text, old_text, new_text)` to `out`; true when anything was replaced.
bool AppendReplaced(std::string& out, std::string_view text, std::string_view old_text,
                    std::string_view new_text);

}  // namespace quillmark
