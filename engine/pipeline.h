// The engine's one entry point: the five stages that rewrite a line list in place.
#pragma once

#include <string>
#include <string_view>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"

namespace quillmark {

/// Stands for "<%=" from line normalisation until the brackets are restored.
inline constexpr std::string_view OpenExprGuard = "%%<<<<=";
/// Stands for "%>" from line normalisation until the brackets are restored.
inline constexpr std::string_view CloseGuard = ">>>>%%";

/// Rewrites `lines` in place: blanks collapsed outside strings, script brackets guarded,
/// tabs to blanks, lines re-indented by the keyword lists, "endif" repaired and the
/// brackets restored. Reports "Working: Step 1" to "Working: Step 5" through `progress`.
/// Never changes the number of lines; rejects no input. In a text that is valid UTF-8 a
/// byte 0xB3 is part of a character, not a `WordMark`: no pair of them is halved, and none
/// counts as a word boundary in a signature. `settings` is read while the run
/// goes on (the unit once at the start, the rest during re-indentation).
void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress);

/// `text` with every run of blanks outside double-quoted strings shrunk to its first blank.
[[nodiscard]] std::string CollapseBlanks(std::string_view text);

/// `text` with `old_text` replaced by `new_text` only outside double-quoted strings; quotes
/// pair from the left over the whole text, line breaks included.
[[nodiscard]] std::string ReplaceOutsideQuotes(std::string_view text, std::string_view old_text,
                                               std::string_view new_text);

}  // namespace quillmark
