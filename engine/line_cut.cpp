// Cutting a text into lines.
#include "engine/line_cut.h"

#include <bit>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/text.h"

namespace quillmark {

std::string_view UpToNul(std::string_view text) {
  if (text.empty()) return text;
  const void* nul = std::memchr(text.data(), '\0', text.size());
  if (nul == nullptr) return text;
  return text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
}

namespace {

// The first CR or LF from `at` on, or `end`. Lines are short, so a call of memchr per line
// (and one for each kind of break) costs more than the bytes: sixteen bytes are looked at
// in one step where the processor can.
const char* BreakFrom(const char* at, const char* end) {
#if defined(__SSE2__)
  const __m128i cr = _mm_set1_epi8('\r');
  const __m128i lf = _mm_set1_epi8('\n');
  for (; end - at >= 16; at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const auto found = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, cr), _mm_cmpeq_epi8(bytes, lf))));
    if (found != 0) return at + std::countr_zero(found);
  }
#endif
  while (at < end && *at != '\r' && *at != '\n') ++at;
  return at;
}

}  // namespace

LineCutter::LineCutter(std::string_view text, std::size_t start)
    : text_(text), at_(text.data() + start) {}

bool LineCutter::Next(TextLine& out) {
  const char* const end = text_.data() + text_.size();
  if (at_ >= end) return false;
  // Each byte is read once, whatever the breaks: a text of lone CRs costs what any other does.
  const char* const stop = BreakFrom(at_, end);
  out.line = std::string_view(at_, static_cast<std::size_t>(stop - at_));
  if (stop == end) {
    out.line_break = {};
    at_ = end;
    return true;
  }
  const bool cr_lf = *stop == '\r' && stop + 1 < end && stop[1] == '\n';
  out.line_break = std::string_view(stop, cr_lf ? 2 : 1);
  at_ = stop + (cr_lf ? 2 : 1);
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
