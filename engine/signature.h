// The line signature: the upper-case, word-marked form of a line that keyword entries are
// looked for in.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// The word form of `line`: cut at the first apostrophe and at the first "REM" in any letter
/// case, double-quoted strings taken out, every blank a `WordMark`, upper case.
[[nodiscard]] std::string ScriptWords(std::string_view line);

/// `WordMark`, the word form of `line` with a `WordMark` on the outer side of every angle
/// bracket, `WordMark`. Holds no blank, no quote, no apostrophe and no letter a to z.
[[nodiscard]] std::string LineSignature(std::string_view line);

/// Replaces `out` by `LineSignature(line)`, reusing its storage; one pass over the line.
void BuildLineSignature(std::string& out, std::string_view line);

}  // namespace quillmark
