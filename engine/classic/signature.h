// The line signature: the upper-case, word-marked form of a line that keyword entries are
// looked for in.
#pragma once

#include <string>
#include <string_view>

#include "engine/text.h"

namespace quillmark {

/// What a byte 0xB3 of a UTF-8 character stands as in a word form and a signature: a byte
/// that is no `WordMark` and that no default keyword entry holds.
inline constexpr char WordMarkInCharacter = '\x80';

/// The word form of `line`: cut at the first apostrophe and at the first "REM" in any letter
/// case, double-quoted strings taken out, every blank a `WordMark`, upper case. With
/// `TextEncoding::kUtf8` (the line belongs to a text that is valid UTF-8) each byte 0xB3 of
/// the line is part of a character and becomes `WordMarkInCharacter`; with kCp1252 it stays.
[[nodiscard]] std::string ScriptWords(std::string_view line,
                                      TextEncoding encoding = TextEncoding::kCp1252);

/// `WordMark`, the word form of `line` with a `WordMark` on the outer side of every angle
/// bracket, `WordMark`. Holds no blank, no quote, no apostrophe and no letter a to z; with
/// `TextEncoding::kUtf8` it holds no `WordMark` besides those it puts.
[[nodiscard]] std::string LineSignature(std::string_view line,
                                        TextEncoding encoding = TextEncoding::kCp1252);

/// Bytes of room that SignatureInto leaves after the signature it writes, for readers that
/// load a word at a time.
inline constexpr std::size_t kSignatureSlack = 16;

/// `LineSignature(line, encoding)`, written at the start of `buffer`, which is grown as
/// needed (never shrunk, so that it is not cleared again for every line) and holds at least
/// kSignatureSlack bytes after the signature. `readable` bytes after `line` may be read, none
/// of which changes the result. Valid until `buffer` changes.
[[nodiscard]] std::string_view SignatureInto(std::string& buffer, std::string_view line,
                                             TextEncoding encoding = TextEncoding::kCp1252,
                                             std::size_t readable = 0);

/// Replaces `out` by `LineSignature(line, encoding)`, reusing its storage; one pass over the
/// line.
void BuildLineSignature(std::string& out, std::string_view line,
                        TextEncoding encoding = TextEncoding::kCp1252);

}  // namespace quillmark
