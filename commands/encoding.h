// How bytes become the characters a front end shows, and back: UTF-8 where the bytes are
// UTF-8, else code page 1252, and the UTF-8 byte-order mark. Characters are UTF-16 code
// units, as a toolkit's strings hold them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/text.h"

namespace quillmark {

/// Takes a leading UTF-8 byte-order mark off `bytes`; true when there was one. Any text that
/// begins with its three bytes has one, whatever follows, so that the mark is put back first,
/// in front of the banner, and never ends up inside the first line.
bool TakeByteOrderMark(std::string_view& bytes);

/// "UTF-16" or "UTF-32" when `bytes` begin with that encoding's byte-order mark (either byte
/// order), else empty: text of two or four bytes a character, which the engine cannot read.
[[nodiscard]] std::string_view WideEncodingName(std::string_view bytes);

/// `bytes` as code page 1252 text. Every byte value maps to its own character; the five
/// bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081,
/// U+008D, U+008F, U+0090 and U+009D, so that they come back unchanged.
[[nodiscard]] std::u16string DecodeCp1252(std::string_view bytes);

/// DecodeCp1252 into `out`, which has room for `bytes.size()` code units; returns that size.
std::size_t DecodeCp1252Into(std::string_view bytes, char16_t* out);

/// `text` as code page 1252 bytes; none when a character has no byte there.
[[nodiscard]] std::optional<std::string> EncodeCp1252(std::u16string_view text);

/// `bytes`, which must be valid UTF-8 (IsValidUtf8), as UTF-16.
[[nodiscard]] std::u16string DecodeUtf8(std::string_view bytes);

/// DecodeUtf8 into `out`, which has room for `bytes.size()` code units (UTF-8 never takes
/// fewer bytes than code units); returns how many it wrote.
std::size_t DecodeUtf8Into(std::string_view bytes, char16_t* out);

/// `text` as UTF-8; a surrogate without its partner becomes "?".
[[nodiscard]] std::string EncodeUtf8(std::u16string_view text);

/// True when `bytes` are valid UTF-8 holding at least one byte above 127: text to be shown as
/// UTF-8 rather than code page 1252.
[[nodiscard]] bool IsUtf8Text(std::string_view bytes);

/// How a file's bytes are shown: kUtf8 when IsUtf8Text (a byte-order mark counts as a byte
/// above 127), else kCp1252.
[[nodiscard]] TextEncoding FileEncoding(std::string_view bytes);

/// The characters of `bytes` and the encoding they were read in.
struct DecodedText {
  std::u16string text;
  TextEncoding encoding;
};

/// `bytes` as `encoding` shows them; read as code page 1252 when they are not valid UTF-8.
/// Read as UTF-8, a leading byte-order mark is not shown.
[[nodiscard]] DecodedText Decode(std::string_view bytes, TextEncoding encoding);

/// How many code units DecodeInto wrote, and the encoding it read in.
struct DecodedSize {
  std::size_t size;
  TextEncoding encoding;
};

/// Decode into `out`, which has room for `bytes.size()` code units: no text needs more. For
/// a toolkit string that takes the characters without a second copy.
DecodedSize DecodeInto(std::string_view bytes, TextEncoding encoding, char16_t* out);

/// `bytes` shown the way a file is shown (FileEncoding); for messages and status texts.
[[nodiscard]] std::u16string DecodeShown(std::string_view bytes);

/// The bytes of `text` and the encoding they are in.
struct EncodedText {
  std::string bytes;
  TextEncoding encoding;
};

/// `text` as `encoding` writes it. A text in code page 1252 that holds a character the code
/// page cannot hold is given as UTF-8 instead, rather than with that character lost.
[[nodiscard]] EncodedText Encode(std::u16string_view text, TextEncoding encoding);

}  // namespace quillmark
