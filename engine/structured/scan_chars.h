// What the page scanner and the VBScript scanner ask of single characters and of short
// words: ASCII letters, blanks, lower case, and a word of up to eight letters packed into one
// number, so that a word is told from the few that mean something by one comparison each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quillmark::scan_chars {

[[nodiscard]] constexpr bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

[[nodiscard]] constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }

/// A blank or a tab.
[[nodiscard]] constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

/// ASCII lower case; every other byte stays.
[[nodiscard]] constexpr char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// `text` begins with `lower` (lower case) in either case.
[[nodiscard]] constexpr bool StartsWithLower(std::string_view text, std::string_view lower) {
  if (text.size() < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (Lower(text[i]) != lower[i]) return false;
  }
  return true;
}

/// The most characters a packed word holds.
inline constexpr std::size_t kLongestPacked = 8;

/// The bytes of `word` (at most kLongestPacked), lower-cased, packed into one number: the
/// first byte lowest.
[[nodiscard]] constexpr std::uint64_t PackLower(std::string_view word) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(Lower(word[i]))} << (8 * i);
  }
  return packed;
}

}  // namespace quillmark::scan_chars
