// Line breaks of a result.
#include "commands/line_breaks.h"

namespace quillmark {

LineBreak FirstLineBreak(std::string_view bytes) {
  const std::size_t at = bytes.find_first_of("\r\n");
  if (at == std::string_view::npos) return LineBreak::kCrLf;
  if (bytes[at] == '\n') return LineBreak::kLf;
  return at + 1 < bytes.size() && bytes[at + 1] == '\n' ? LineBreak::kCrLf : LineBreak::kCr;
}

LineBreak ChosenLineBreak(LineBreakChoice choice, std::string_view source) {
  switch (choice) {
    case LineBreakChoice::kLf:
      return LineBreak::kLf;
    case LineBreakChoice::kKeep:
      return FirstLineBreak(source);
    case LineBreakChoice::kCrLf:
      break;
  }
  return LineBreak::kCrLf;
}

std::string WithLineBreak(std::string result, LineBreak line_break) {
  if (line_break == LineBreak::kCrLf) return result;
  // Each CR LF pair becomes the one byte that stays; the text shrinks in place.
  const char single = line_break == LineBreak::kLf ? '\n' : '\r';
  std::size_t kept = 0;
  for (std::size_t i = 0; i < result.size(); ++i) {
    if (result[i] == '\r' && i + 1 < result.size() && result[i + 1] == '\n') {
      result[kept++] = single;
      ++i;
    } else {
      result[kept++] = result[i];
    }
  }
  result.resize(kept);
  return result;
}

}  // namespace quillmark
