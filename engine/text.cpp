// The text helpers: byte-exact searches, copies, padding, trimming and upper-casing.
#include "engine/text.h"

#include <array>

namespace quillmark {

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

std::string ReplaceAll(std::string_view text, std::string_view old_text, std::string_view new_text,
                       int& count) {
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

}  // namespace quillmark
