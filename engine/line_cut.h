// Cutting a text into lines: the one rule every part of Quillmark reads lines by.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillmark {

/// `text` up to its first NUL byte; all of it when it holds none.
[[nodiscard]] std::string_view UpToNul(std::string_view text);

/// One line of a text and the break that ends it.
struct TextLine {
  std::string_view line;        ///< never holds a CR or an LF
  std::string_view line_break;  ///< "\r\n", "\n", "\r", or empty for a last line without one
};

/// The lines of a text, first to last: cut at each CR LF, lone CR and lone LF. A break at the
/// very end starts no further line, so an empty text has no line and "a\n" has one. Keeps
/// a view of the text, which must outlive it; time is linear in the text's length whatever
/// its breaks.
class LineCutter {
 public:
  explicit LineCutter(std::string_view text) : LineCutter(text, 0) {}
  /// The lines from `start` on; `start` must be 0 or the start of a line.
  LineCutter(std::string_view text, std::size_t start);

  /// Takes the next line into `out`; false (and `out` unchanged) when there is none.
  bool Next(TextLine& out);

  /// Where the next line begins: the text's length once every line is taken.
  [[nodiscard]] std::size_t Position() const {
    return static_cast<std::size_t>(at_ - text_.data());
  }

 private:
  std::string_view text_;
  const char* at_;
};

/// Calls `each(line)` with every `TextLine` of `text`, in order.
template <typename Each>
void ForEachTextLine(std::string_view text, Each&& each) {
  LineCutter cutter(text);
  TextLine line;
  while (cutter.Next(line)) each(line);
}

/// `text` with every break written as CR LF; a last line without a break stays without.
[[nodiscard]] std::string WithCrLfBreaks(std::string_view text);

/// The first line start of `text` at or after `at` other than 0: a position just after an LF,
/// or after a CR that no LF follows; `text.size()` when no line begins there. Reads the bytes
/// from `at` to that position and no others.
[[nodiscard]] std::size_t LineStartFrom(std::string_view text, std::size_t at);

/// The first line of `text` (all of it when it holds no break), with its break.
[[nodiscard]] TextLine FirstLine(std::string_view text);

}  // namespace quillmark
