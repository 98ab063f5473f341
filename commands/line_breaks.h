// The line breaks a result is written with: CR LF as always, LF, or each line's own.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// How the lines of a result end: all with CR LF, a lone LF or a lone CR, or each with the
/// break it had in its source (CR LF, LF or lone CR; a last line without one stays without).
enum class LineBreak { kCrLf, kLf, kCr, kOwn };

/// What the user asks for: one break for every result, or each line's own.
enum class LineBreakChoice { kCrLf, kLf, kKeep };

/// The break `choice` stands for.
[[nodiscard]] LineBreak ChosenLineBreak(LineBreakChoice choice);

/// `result` with every CR LF written as `line_break` (kOwn leaves it as it is). A result of
/// the engine holds CR and LF only in the CR LF after each line, so nothing else changes.
[[nodiscard]] std::string WithLineBreak(std::string result, LineBreak line_break);

}  // namespace quillmark
