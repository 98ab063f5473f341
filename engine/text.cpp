// The text helpers: byte-exact searches, copies, padding, trimming and upper-casing.
#include "engine/text.h"

#include <array>

namespace quillmark {

bool IsValidUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const end = p + text.size();
  // The continuation bytes after a lead byte; the second one's range rules out overlong
  // forms, surrogates and code points past U+10FFFF.
  auto tail = [&](int n, unsigned char low, unsigned char high) {
    // The length test comes first so that p[1] and the bytes after it are never read past the end:
    // a text that stops after E2 82 has 2 bytes left where 3 are needed, and fails here.
    if (end - p < n + 1 || p[1] < low || p[1] > high) return false;
    for (int k = 2; k <= n; ++k) {
      if ((p[k] & 0xC0) != 0x80) return false;
    }
    p += n + 1;
    return true;
  };
  while (p < end) {
    const unsigned char b = *p;
    bool ok = true;
    if (b < 0x80) {
      ++p;
    } else if (b >= 0xC2 && b <= 0xDF) {
      ok = tail(1, 0x80, 0xBF);
    } else if (b == 0xE0) {
      // E0 followed by 80 to 9F would spell a code point below U+0800, which two bytes already
      // hold.
      ok = tail(2, 0xA0, 0xBF);
    } else if (b == 0xED) {
      // ED followed by A0 or more would reach the surrogates, from U+D800 on.
      ok = tail(2, 0x80, 0x9F);
    } else if (b >= 0xE1 && b <= 0xEF) {
      ok = tail(2, 0x80, 0xBF);
    } else if (b == 0xF0) {
      ok = tail(3, 0x90, 0xBF);
    } else if (b >= 0xF1 && b <= 0xF3) {
      ok = tail(3, 0x80, 0xBF);
    } else if (b == 0xF4) {
      ok = tail(3, 0x80, 0x8F);
    } else {
      // A continuation byte with no lead before it lands here, as do C0, C1 and F5 to FF.
      ok = false;
    }
    if (!ok) return false;
  }
  return true;
}

int TextPos(std::string_view pattern, std::string_view text) {
  // Without this test an empty pattern would be found at offset 0 and reported as position 1.
  if (pattern.empty() || text.empty()) return 0;
  const std::size_t at = text.find(pattern);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

std::string LeftPart(std::string_view text, int n) {
  // A negative count cast to size_t would become huge and return the whole text.
  if (n <= 0) return {};
  return std::string(text.substr(0, static_cast<std::size_t>(n)));
}

std::string RightFrom(std::string_view text, int p) {
  if (p <= 0 || static_cast<std::size_t>(p) > text.size()) return {};
  return std::string(text.substr(static_cast<std::size_t>(p) - 1));
}

std::string PadLeft(std::string_view text, int width, char fill) {
  // The size test also keeps the subtraction below from wrapping around.
  if (width <= 0 || text.size() >= static_cast<std::size_t>(width)) return std::string(text);
  std::string padded(static_cast<std::size_t>(width) - text.size(), fill);
  padded.append(text);
  return padded;
}

namespace {

// The result is a view into the caller's bytes, so it must not outlive them. When everything is
// trimmed, `first` meets `last` and the view is empty.
template <typename Trims>
std::string_view TrimmedBy(std::string_view text, Trims&& trims) {
  std::size_t first = 0;
  std::size_t last = text.size();
  while (first < last && trims(text[first])) ++first;
  while (last > first && trims(text[last - 1])) --last;
  return text.substr(first, last - first);
}

}  // namespace

std::string_view TrimEnds(std::string_view text) {
  // Where char is signed, bytes from 0x80 up would compare as negative and be trimmed without the
  // cast.
  return TrimmedBy(text, [](char c) { return static_cast<unsigned char>(c) <= 32; });
}

std::string_view WithoutMargin(std::string_view line) {
  return TrimmedBy(line, [](char c) { return c == ' ' || c == '\t'; });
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
  // An empty `old_text` would match at `from` without moving it on, and the loop would never end.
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
    // The search resumes behind the match, so "aa" is found once in "aaa" and the last "a" is
    // copied as it is.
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
  // With `count` 2 and two matches this gives 4. With 0 or less the matches are removed and
  // `count` is still 0.
  count = AppendReplacedCopies(out, text, old_text, new_text, copies) * copies;
  return out;
}

std::string ReplaceAll(std::string_view text, std::string_view old_text,
                       std::string_view new_text) {
  int count = 1;
  return ReplaceAll(text, old_text, new_text, count);
}

// `out` keeps what it already holds. The views must not point into it, since growing it can move
// its bytes.
bool AppendReplaced(std::string& out, std::string_view text, std::string_view old_text,
                    std::string_view new_text) {
  return AppendReplacedCopies(out, text, old_text, new_text, 1) > 0;
}

}  // namespace quillmark
