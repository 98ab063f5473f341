// The encoding rules: code page 1252 both ways, UTF-8 both ways, and which one a text gets.
#include "commands/encoding.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/text.h"

namespace quillmark {

namespace {

// Characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The unassigned
// five keep their own value so that every byte survives the trip through an editor.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<char> Cp1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

// Four code units below 0x80 from `units` on: most of a page, copied four at a time.
bool IsAsciiRun(const char16_t* units) {
  std::uint64_t word = 0;
  std::memcpy(&word, units, sizeof word);
  return (word & 0xFF80FF80FF80FF80ULL) == 0;
}

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

bool TakeByteOrderMark(std::string_view& bytes) {
  if (!bytes.starts_with(kUtf8Bom)) return false;
  bytes.remove_prefix(kUtf8Bom.size());
  return true;
}

std::string_view WideEncodingName(std::string_view bytes) {
  using namespace std::string_view_literals;
  // Little-endian UTF-32's mark begins with little-endian UTF-16's, so it is looked for first.
  if (bytes.starts_with("\xFF\xFE\0\0"sv) || bytes.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32";
  if (bytes.starts_with("\xFF\xFE"sv) || bytes.starts_with("\xFE\xFF"sv)) return "UTF-16";
  return {};
}

std::size_t DecodeCp1252Into(std::string_view bytes, char16_t* out) {
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80u] : char16_t{b};
  }
  return bytes.size();
}

std::u16string DecodeCp1252(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  DecodeCp1252Into(bytes, text.data());
  return text;
}

std::optional<std::string> EncodeCp1252(std::u16string_view text) {
  std::string bytes(text.size(), '\0');
  char* out = bytes.data();
  for (const char16_t c : text) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      *out++ = static_cast<char>(c);
    } else if (const std::optional<char> b = Cp1252Byte(c)) {
      *out++ = *b;
    } else {
      return std::nullopt;
    }
  }
  return bytes;
}

std::size_t DecodeUtf8Into(std::string_view bytes, char16_t* out) {
  char16_t* const start = out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
    // Pages are mostly ASCII: eight bytes at a time while none has its top bit set.
    while (end - p >= 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, p, sizeof word);
      if ((word & 0x8080808080808080ULL) != 0) break;
      for (int k = 0; k < 8; ++k) *out++ = p[k];
      p += 8;
    }
    if (p == end) break;
    const unsigned char b = *p;
    char32_t c = 0;
    if (b < 0x80) {
      c = b;
      p += 1;
    } else if (b < 0xE0) {
      c = (char32_t{b} & 0x1F) << 6 | (p[1] & 0x3F);
      p += 2;
    } else if (b < 0xF0) {
      c = (char32_t{b} & 0x0F) << 12 | char32_t{p[1] & 0x3Fu} << 6 | (p[2] & 0x3F);
      p += 3;
    } else {
      c = (char32_t{b} & 0x07) << 18 | char32_t{p[1] & 0x3Fu} << 12 | char32_t{p[2] & 0x3Fu} << 6 |
          (p[3] & 0x3F);
      p += 4;
    }
    if (c < 0x10000) {
      *out++ = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      *out++ = static_cast<char16_t>(0xD800 + (c >> 10));
      *out++ = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  text.resize(DecodeUtf8Into(bytes, text.data()));
  return text;
}

std::string EncodeUtf8(std::u16string_view text) {
  // The exact size first: a text of many megabytes is then written once, into one buffer.
  std::size_t size = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 4 <= text.size() && IsAsciiRun(text.data() + i)) {
      size += 4;
      i += 3;
      continue;
    }
    const char16_t c = text[i];
    if (c < 0x80) {
      size += 1;
    } else if (c < 0x800) {
      size += 2;
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      size += 4;
      ++i;
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      size += 1;  // "?"
    } else {
      size += 3;
    }
  }
  std::string bytes(size, '\0');
  auto* out = reinterpret_cast<unsigned char*>(bytes.data());
  auto put = [&out](unsigned value) { *out++ = static_cast<unsigned char>(value); };
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i + 4 <= text.size() && IsAsciiRun(text.data() + i)) {
      for (int k = 0; k < 4; ++k) put(text[i + static_cast<std::size_t>(k)]);
      i += 3;
      continue;
    }
    const char16_t c = text[i];
    if (c < 0x80) {
      put(c);
    } else if (c < 0x800) {
      put(0xC0u | (c >> 6u));
      put(0x80u | (c & 0x3Fu));
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t full = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
      put(0xF0u | (full >> 18u));
      put(0x80u | ((full >> 12u) & 0x3Fu));
      put(0x80u | ((full >> 6u) & 0x3Fu));
      put(0x80u | (full & 0x3Fu));
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      put('?');
    } else {
      put(0xE0u | (c >> 12u));
      put(0x80u | ((c >> 6u) & 0x3Fu));
      put(0x80u | (c & 0x3Fu));
    }
  }
  return bytes;
}

bool IsUtf8Text(std::string_view bytes) {
  bool high = false;
  for (const char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
  return high && IsValidUtf8(bytes);
}

TextEncoding FileEncoding(std::string_view bytes) {
  return IsUtf8Text(bytes) ? TextEncoding::kUtf8 : TextEncoding::kCp1252;
}

DecodedSize DecodeInto(std::string_view bytes, TextEncoding encoding, char16_t* out) {
  if (encoding == TextEncoding::kUtf8 && IsValidUtf8(bytes)) {
    TakeByteOrderMark(bytes);
    return {DecodeUtf8Into(bytes, out), TextEncoding::kUtf8};
  }
  return {DecodeCp1252Into(bytes, out), TextEncoding::kCp1252};
}

DecodedText Decode(std::string_view bytes, TextEncoding encoding) {
  std::u16string text(bytes.size(), u'\0');
  const DecodedSize decoded = DecodeInto(bytes, encoding, text.data());
  text.resize(decoded.size);
  return {std::move(text), decoded.encoding};
}

std::u16string DecodeShown(std::string_view bytes) {
  return Decode(bytes, FileEncoding(bytes)).text;
}

EncodedText Encode(std::u16string_view text, TextEncoding encoding) {
  if (encoding == TextEncoding::kCp1252) {
    if (std::optional<std::string> bytes = EncodeCp1252(text)) {
      return {*std::move(bytes), TextEncoding::kCp1252};
    }
  }
  return {EncodeUtf8(text), TextEncoding::kUtf8};
}

}  // namespace quillmark
