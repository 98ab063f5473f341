// The line breaks of a result.
#include "commands/line_breaks.h"

namespace quillmark {

LineBreak ChosenLineBreak(LineBreakChoice choice) {
  switch (choice) {
    case LineBreakChoice::kLf:
      return LineBreak::kLf;
    case LineBreakChoice::kKeep:
      return LineBreak::kOwn;
    case LineBreakChoice::kCrLf:
      break;
  }
  return LineBreak::kCrLf;
}

std::string WithLineBreak(std::string result, LineBreak line_break) {
  if (line_break == LineBreak::kCrLf || line_break == LineBreak::kOwn) return result;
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
