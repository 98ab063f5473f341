// Checks of a result against the bytes it was made from: whether beautifying would change a
// file at all, and whether a result changed nothing but the margins of its lines.
#pragma once

#include <string>
#include <string_view>

#include "commands/line_breaks.h"

namespace quillmark {

/// True when `result` (a result made without banner) differs from `source`, leaving out of
/// the comparison, in each, a first line that is an earlier banner (IsEarlierBanner, after a
/// UTF-8 byte-order mark), with its line break.
[[nodiscard]] bool WouldChange(std::string_view source, std::string_view result);

/// `result` (a result made without banner) as it is held against `source`: without a first
/// line that is an earlier banner, and with `source`'s own such line, with its break, in its
/// place, behind the byte-order mark. It equals `source` exactly when WouldChange is false,
/// and differs from it only where the result does.
[[nodiscard]] std::string ComparedResult(std::string_view source, std::string_view result);

/// Where `result` changes more of `source` than the structured rules may: the margins of
/// its lines, their trailing blanks and tabs, and the line breaks as `line_breaks` asks
/// (CR LF or LF after every line, or with kKeep after each line the break it had, none after
/// a last line that had none); empty when it changes nothing else. Lines end at CR LF, a
/// lone CR or a lone LF, as the engine reads them. Both must have the same UTF-8 byte-order
/// mark (or none) and the same number of lines, and each result line must be its source
/// line as it was (the lines of a comment or a `<pre>` block, whose margins are content), or
/// without its leading and trailing blanks and tabs behind a margin of only blanks or only
/// tabs; a source line of nothing but blanks and tabs becomes empty (with kKeep a last one
/// without a break then leaves no line at all). A first result line
/// that is a banner (IsEarlierBanner) is left out, and so is then a first source line that
/// is one (the banner it replaced). The text names the first difference, its line counted
/// from 1 in `source`: "line 12 would change more than its margin", "the line break after
/// line 3 would not be the one --eol asks for".
[[nodiscard]] std::string MarginsOnlyFault(std::string_view source, std::string_view result,
                                           LineBreakChoice line_breaks = LineBreakChoice::kCrLf);

}  // namespace quillmark
