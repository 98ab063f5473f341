// The line break a result is written with: CR LF as always, or the one its source uses.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// How the lines of a result end.
enum class LineBreak { kCrLf, kLf, kCr };

/// What the user asks for: one break for every result, or each source's own.
enum class LineBreakChoice { kCrLf, kLf, kKeep };

/// The style of the first line break in `bytes`: CR LF, a lone LF or a lone CR; CR LF when
/// `bytes` holds none.
[[nodiscard]] LineBreak FirstLineBreak(std::string_view bytes);

/// The break `choice` stands for on the result of `source`.
[[nodiscard]] LineBreak ChosenLineBreak(LineBreakChoice choice, std::string_view source);

/// `result` with every CR LF written as `line_break`. A result of the engine holds CR and LF
/// only in the CR LF after each line, so nothing else changes.
[[nodiscard]] std::string WithLineBreak(std::string result, LineBreak line_break);

}  // namespace quillmark
