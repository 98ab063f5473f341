// The text helpers: byte-exact searches, copies, padding, trimming and upper-casing.
#include "text.h"

#include <array>

int TextPos(std::string_view pattern, std::string_view text) {
  if (pattern.empty() || text.empty()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string LeftPart(std::string_view text, int n) {
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightFrom(std::string_view text, int p) {
  if (p <= 0 || static_cast<std::size_t>(p) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(p) - 1));
}

std::string PadLeft(std::string_view text, int width, char fill) {
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(text);
  std::string padded(static_cast<std::size_t>(width) - text.size(), fill);
  padded.append(text);
  return padded;
}

std::string_view TrimEnds(std::string_view text) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && static_cast<unsigned char>(text[first]) <= 32) ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= 32) --last;
  return text.substr(first, last - first);
}

namespace {

// Code page 1252 as the system's ANSI upper-casing gives it: a to z, then the small
// letters whose capital the code page holds (š œ ž ÿ and à to þ except ÷).
constexpr std::array<unsigned char, 256> MakeUpperTable() {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 256; ++c) table[c] = static_cast<unsigned char>(c);
  for (int c = 'a'; c <= 'z'; ++c) table[c] = static_cast<unsigned char>(c - 32);
  table[0x9A] = 0x8A;
  table[0x9C] = 0x8C;
  table[0x9E] = 0x8E;
  table[0xFF] = 0x9F;
  for (int c = 0xE0; c <= 0xFE; ++c) {
    if (c != 0xF7) table[c] = static_cast<unsigned char>(c - 32);
  }
  return table;
}

constexpr std::array<unsigned char, 256> kUpper = MakeUpperTable();

}  // namespace

char UpperChar(char c) { return static_cast<char>(kUpper[static_cast<unsigned char>(c)]); }

std::string UpperText(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = UpperChar(c);
  return upper;
}

namespace {

// The shared body of the replacements; `copies` is the count passed in, and the return
// value the number of occurrences found.
int AppendReplacedCopies(std::string& out, std::string_view text, std::string_view old_text,
                         std::string_view new_text, int copies) {
  if (text.empty() || old_text.empty()) {
    out.append(text);
    return 0;
  }
  int found = 0;
  std::size_t from = 0;
  for (std::size_t at = text.find(old_text); at != std::string_view::npos;
       at = text.find(old_text, from)) {
    out.append(text, from, at - from);
    for (int i = 0; i < copies; ++i) out.append(new_text);
    from = at + old_text.size();
    ++found;
  }
  out.append(text, from, std::string_view::npos);
  return found;
}

}  // namespace

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text, int& count) {
  std::string out;
  out.reserve(text.size());
  const int copies = count < 0 ? 0 : count;
  count = AppendReplacedCopies(out, text, old_text, new_text, copies) * copies;
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text) {
  int count = 1;
  return ReplaceAll(text, old_text, new_text, count);
}

bool AppendReplaced(std::string& out, std::string_view text, std::string_view old_text,
                    std::string_view new_text) {
  return AppendReplacedCopies(out, text, old_text, new_text, 1) > 0;
}
