// Positions of the protocol to byte offsets and back.
#include "lsp/positions.h"

#include <algorithm>

namespace quillmark {

namespace {

// The length in bytes of the UTF-8 character that begins with `lead` and how many UTF-16
// units it takes; a byte that begins no valid character counts as one byte, one unit.
struct CharacterSize {
  std::size_t bytes = 1;
  std::size_t units = 1;
};

CharacterSize SizeAt(std::string_view line, std::size_t at) {
  const auto lead = static_cast<unsigned char>(line[at]);
  std::size_t length = 1;
  if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else if (lead >= 0xE0) {
    length = 3;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  }
  if (length == 1 || at + length > line.size()) return {};
  for (std::size_t k = 1; k < length; ++k) {
    if ((static_cast<unsigned char>(line[at + k]) & 0xC0) != 0x80) return {};
  }
  return {length, length == 4 ? 2u : 1u};
}

// The end of the line that begins at `start`, before its break.
std::size_t LineEnd(std::string_view text, std::size_t start) {
  const std::size_t end = text.find_first_of("\r\n", start);
  return end == std::string_view::npos ? text.size() : end;
}

}  // namespace

std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts{0};
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
    if (text[at] == '\r' || text[at] == '\n') starts.push_back(at + 1);
  }
  return starts;
}

std::string_view LineAt(std::string_view text, const std::vector<std::size_t>& starts,
                        std::size_t line) {
  const std::size_t start = starts[line];
  return text.substr(start, LineEnd(text, start) - start);
}

std::optional<std::size_t> OffsetOf(std::string_view text, const std::vector<std::size_t>& starts,
                                    Position position, PositionEncoding encoding) {
  if (position.line == starts.size()) return text.size();
  if (position.line > starts.size()) return std::nullopt;
  const std::string_view line = LineAt(text, starts, position.line);
  if (encoding == PositionEncoding::kUtf8) {
    return starts[position.line] + std::min(position.character, line.size());
  }
  std::size_t at = 0;
  std::size_t units = 0;
  while (at < line.size()) {
    const CharacterSize size = SizeAt(line, at);
    if (units + size.units > position.character) break;
    units += size.units;
    at += size.bytes;
  }
  return starts[position.line] + at;
}

Position PositionOf(std::string_view text, const std::vector<std::size_t>& starts,
                    std::size_t offset, PositionEncoding encoding) {
  const auto after = std::upper_bound(starts.begin(), starts.end(), offset);
  const auto line = static_cast<std::size_t>(after - starts.begin()) - 1;
  const std::size_t start = starts[line];
  const std::size_t end = std::min(offset, LineEnd(text, start));
  return {line, UnitCount(text.substr(start, end - start), encoding)};
}

std::size_t UnitCount(std::string_view bytes, PositionEncoding encoding) {
  if (encoding == PositionEncoding::kUtf8) return bytes.size();
  std::size_t units = 0;
  for (std::size_t at = 0; at < bytes.size();) {
    const CharacterSize size = SizeAt(bytes, at);
    units += size.units;
    at += size.bytes;
  }
  return units;
}

}  // namespace quillmark
