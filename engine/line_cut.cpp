// Cutting a text into lines.
#include "engine/line_cut.h"

#include <cstring>

namespace quillmark {

std::string_view UpToNul(std::string_view text) {
  if (text.empty()) return text;
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) return text;
  return text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
}

namespace {

const char* LineFeedFrom(const char* at, const char* end) {
  if (at == end) return end;
  const void* found = std::memchr(at, '\n', static_cast<std::size_t>(end - at));
  return found == nullptr ? end : static_cast<const char*>(found);
}

}  // namespace

LineCutter::LineCutter(std::string_view text, std::size_t start)
    : text_(text),
      at_(text.data() + start),
      line_feed_(LineFeedFrom(at_, text.data() + text.size())) {}

bool LineCutter::Next(TextLine& out) {
  const char* const end = text_.data() + text_.size();
  if (at_ >= end) return false;
  // The next LF is looked for once per LF, not once per line: a text of lone CRs is then
  // read once, not once per line.
  if (line_feed_ < at_) line_feed_ = LineFeedFrom(at_, end);
  const void* found = std::memchr(at_, '\r', static_cast<std::size_t>(line_feed_ - at_));
  if (found != nullptr) {
    const char* const cr = static_cast<const char*>(found);
    out.line = std::string_view(at_, static_cast<std::size_t>(cr - at_));
    const bool cr_lf = cr + 1 == line_feed_ && line_feed_ != end;
    out.line_break = std::string_view(cr, cr_lf ? 2 : 1);
    at_ = cr + (cr_lf ? 2 : 1);
    return true;
  }
  out.line = std::string_view(at_, static_cast<std::size_t>(line_feed_ - at_));
  out.line_break = std::string_view(line_feed_, line_feed_ == end ? 0 : 1);
  at_ = line_feed_ == end ? end : line_feed_ + 1;
  return true;
}

std::string WithCrLfBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  ForEachTextLine(text, [&](const TextLine& line) {
    out.append(line.line);
    if (!line.line_break.empty()) out.append("\r\n");
  });
  return out;
}

std::size_t LineStartFrom(std::string_view text, std::size_t at) {
  const std::size_t size = text.size();
  if (at == 0) at = 1;
  if (at >= size) return size;
  // At a line start already: after an LF, or after a CR that is not the first half of CR LF.
  if (text[at - 1] == '\n' || (text[at - 1] == '\r' && text[at] != '\n')) return at;
  for (std::size_t i = at; i < size; ++i) {
    const char c = text[i];
    if (c == '\n') return i + 1;
    if (c == '\r') return i + 1 < size && text[i + 1] == '\n' ? i + 2 : i + 1;
  }
  return size;
}

TextLine FirstLine(std::string_view text) {
  TextLine line;
  LineCutter cutter(text);
  if (!cutter.Next(line)) line = TextLine{text, {}};
  return line;
}

}  // namespace quillmark
