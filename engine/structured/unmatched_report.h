// The report of what does not match: every construct of a text whose opener or closer the
// structured rules' pairing cannot find, where it stands and what it misses.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "engine/settings.h"

namespace quillmark {

/// One construct without its pair.
struct UnmatchedConstruct {
  std::size_t line = 0;    ///< 1-based, among the lines of the text as given (a banner counts)
  std::size_t column = 0;  ///< 1-based, in bytes of its line (after a leading byte-order mark)
  std::string message;     ///< "'If' has no 'End If'", "'</table>' has no '<table>'", ...

  bool operator==(const UnmatchedConstruct&) const = default;
};

/// Every construct of `text` that the structured rules pair and that finds no pair in it,
/// in the order of the text: VBScript blocks (with ScriptIndention), a "<%" without its
/// "%>", and with HtmlIndention the braces of client-side script and style sheets and the
/// elements a page must close: block containers (`table`, `div`, `form`, `ul`, `select`,
/// ...; of those whose end tag HTML lets an author leave out, `tr`, `td`, `th`, `thead`,
/// `tbody`, `tfoot`, `head` and `body`, only a closer without its opener), `script`,
/// `style`, `pre` and `textarea`; not `p`, `li`, `option` or inline elements. A container
/// that another file opens or closes, as include files share a table, is reported too: the
/// text alone does not pair it. `text` is what a beautify takes: a leading UTF-8 byte-order
/// mark is no part of the first line, the text ends at its first NUL, and an earlier banner
/// on the first line counts for nothing. `settings.rules` is not read.
[[nodiscard]] std::vector<UnmatchedConstruct> UnmatchedConstructs(
    std::string_view text, const TBeautifySettings& settings);

}  // namespace quillmark
