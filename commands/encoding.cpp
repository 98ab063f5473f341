// The encoding rules: code page 1252 both ways, UTF-8 both ways, and which one a text gets.
#include "commands/encoding.h"

#include <array>
#include <cstddef>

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

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool IsLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

void PutByte(std::string& out, unsigned value) { out += static_cast<char>(value); }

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

std::u16string DecodeCp1252(std::string_view bytes) {
  std::u16string text(bytes.size(), u'\0');
  char16_t* out = text.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80u] : char16_t{b};
  }
  return text;
}

std::optional<std::string> EncodeCp1252(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (const char16_t c : text) {
    const std::optional<char> b = Cp1252Byte(c);
    if (!b) return std::nullopt;
    bytes += *b;
  }
  return bytes;
}

std::u16string DecodeUtf8(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = p + bytes.size();
  while (p < end) {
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
      text += static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      text += static_cast<char16_t>(0xD800 + (c >> 10));
      text += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return text;
}

std::string EncodeUtf8(std::u16string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    if (c < 0x80) {
      PutByte(bytes, c);
    } else if (c < 0x800) {
      PutByte(bytes, 0xC0u | (c >> 6u));
      PutByte(bytes, 0x80u | (c & 0x3Fu));
    } else if (IsHighSurrogate(c) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      const char32_t full = 0x10000 + ((char32_t{c} - 0xD800) << 10) + (text[i + 1] - 0xDC00u);
      ++i;
      PutByte(bytes, 0xF0u | (full >> 18u));
      PutByte(bytes, 0x80u | ((full >> 12u) & 0x3Fu));
      PutByte(bytes, 0x80u | ((full >> 6u) & 0x3Fu));
      PutByte(bytes, 0x80u | (full & 0x3Fu));
    } else if (IsHighSurrogate(c) || IsLowSurrogate(c)) {
      bytes += '?';
    } else {
      PutByte(bytes, 0xE0u | (c >> 12u));
      PutByte(bytes, 0x80u | ((c >> 6u) & 0x3Fu));
      PutByte(bytes, 0x80u | (c & 0x3Fu));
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

DecodedText Decode(std::string_view bytes, TextEncoding encoding) {
  if (encoding == TextEncoding::kUtf8 && IsValidUtf8(bytes)) {
    TakeByteOrderMark(bytes);
    return {DecodeUtf8(bytes), TextEncoding::kUtf8};
  }
  return {DecodeCp1252(bytes), TextEncoding::kCp1252};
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
