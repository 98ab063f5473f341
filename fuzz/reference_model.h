// A literal, slow reading of the beautifier's rules, written apart from the engine so that
// the fuzz targets can hold the engine's fast paths against it. Nothing here is shared with
// engine/: a model that called the code it checks would prove nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings.h"

namespace quillmark {

namespace model {

using Lines = std::vector<std::string>;

inline constexpr char kMark = '\xB3';
/// What a byte B3 of a UTF-8 character stands as in a signature.
inline constexpr char kMarkInCharacter = '\x80';
inline constexpr std::string_view kOpenExpr = "<%=";
inline constexpr std::string_view kClose = "%>";
inline constexpr std::string_view kOpenGuard = "%%<<<<=";
inline constexpr std::string_view kCloseGuard = ">>>>%%";

/// True when `pattern` is not empty and occurs in `text`.
[[nodiscard]] bool Contains(std::string_view text, std::string_view pattern);

/// Non-overlapping occurrences of `from`, left to right, each replaced by `to`; inserted text
/// is never searched again.
[[nodiscard]] std::string Replace(std::string_view text, std::string_view from,
                                  std::string_view to);

/// Bytes 0 to 32 taken off both ends.
[[nodiscard]] std::string Trim(std::string_view text);

/// Every byte 0 to 32 taken out.
[[nodiscard]] std::string WithoutControls(std::string_view text);

/// a to z and the small letters of code page 1252 to their capitals.
[[nodiscard]] std::string Upper(std::string_view text);

/// The text cut at its first NUL, then into lines at CR LF, lone CR and lone LF; a break at
/// the very end starts no further line.
[[nodiscard]] Lines SplitText(std::string_view text);

/// Runs of blanks outside double-quoted strings shrunk to their first blank.
[[nodiscard]] std::string Collapse(std::string_view text);

/// `from` replaced by `to` only in the segments outside double quotes, the quotes paired
/// from the left over the whole text; a segment ends with the quote that ends it.
[[nodiscard]] std::string ReplaceOutside(std::string_view text, std::string_view from,
                                         std::string_view to);

/// True when `text` decodes as UTF-8 code point by code point: each in its shortest form,
/// none a surrogate, none above U+10FFFF.
[[nodiscard]] bool IsUtf8(std::string_view text);

/// The signature of `line`, step by step: comment cut, brackets marked, REM cut, strings out,
/// blanks to marks, upper case, a mark at each end. With `utf8` (the line belongs to a text
/// that is valid UTF-8) the line's own B3 bytes are parts of characters: before anything
/// else, each becomes `kMarkInCharacter`.
[[nodiscard]] std::string Signature(std::string_view line, bool utf8 = false);

/// A whole beautify run on `lines`: normalisation, the indentation pass with its four
/// branches, then "endif" and the brackets over the whole text. When the text is valid UTF-8
/// its B3 bytes are no word marks: no pair of them is halved, no signature takes them.
[[nodiscard]] Lines Beautify(const Lines& lines, const TBeautifySettings& settings);

/// Settings picked by one byte: bit 0 HTML, bit 1 script, bits 2 to 4 the unit (modulo 5).
[[nodiscard]] TBeautifySettings SettingsFromByte(std::uint8_t byte);

/// Four keyword lists from `bytes`: groups split at NUL, entries at LF (empty entries kept).
void ListsFromBytes(std::string_view bytes, TBeautifySettings& settings);

}  // namespace model

}  // namespace quillmark
