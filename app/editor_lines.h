// The lines of a Qt text editor used like a line list, and the encodings between its text
// and the engine's bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

class QPlainTextEdit;

namespace quillmark {

/// The most characters an editor holds, its line breaks counted as two.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;

/// `bytes` as code page 1252 text. Every byte value maps to its own character; the five
/// bytes the code page leaves unassigned (0x81, 0x8D, 0x8F, 0x90, 0x9D) become U+0081,
/// U+008D, U+008F, U+0090 and U+009D, so that they come back unchanged.
[[nodiscard]] QString DecodeCp1252(std::string_view bytes);

/// `text` as code page 1252 bytes; none when a character has no byte there.
[[nodiscard]] std::optional<std::string> EncodeCp1252(const QString& text);

/// True when `bytes` are valid UTF-8 holding at least one byte above 127: text to be shown as
/// UTF-8 rather than code page 1252.
[[nodiscard]] bool IsUtf8Text(std::string_view bytes);

/// `bytes` shown the way the editor would show a file: UTF-8 when `IsUtf8Text`, else code
/// page 1252.
[[nodiscard]] QString DecodeShown(std::string_view bytes);

/// The editor's text as a line list of 8-bit lines. The editor's own document is the
/// storage; nothing is cached, so what the user types is what the next call sees.
///
/// The editor remembers whether its text came from UTF-8 or code page 1252 bytes and gives
/// the same kind of bytes back. A code page 1252 text that holds a character the code page
/// cannot hold is given as UTF-8 instead, and from then on the editor stays UTF-8 (until
/// Clear or LoadFile), so that what was read and is written back shows the same characters.
class EditorLines {
 public:
  enum class Encoding { Cp1252, Utf8 };

  explicit EditorLines(QPlainTextEdit* editor, std::size_t capacity = kMemoCapacity);

  /// Number of lines; an empty last line left by a final break is not counted.
  [[nodiscard]] int Count() const;

  /// Line `i` without its break, at most its first 4096 characters; empty when there is
  /// no line `i`.
  [[nodiscard]] std::string Get(int i) const;

  /// Replaces the characters of line `i`, keeping its break; nothing when there is no
  /// line `i`. Throws "Text exceeds memo capacity" when the result would not fit.
  void Put(int i, std::string_view s);

  /// Puts `s` and a line break in front of line `i` (0 to Count; at Count, after the last
  /// line). Nothing for any other `i`. Throws "Text exceeds memo capacity".
  void Insert(int i, std::string_view s);

  /// Empties the editor; it forgets its encoding and byte-order mark.
  void Clear();

  /// The whole text: lines separated by CR LF, no break added after the last line.
  [[nodiscard]] std::string Text() const;

  /// Replaces the whole text by `text` cut at its first NUL, every lone CR and lone LF made
  /// CR LF, read in the editor's encoding (code page 1252 when it is not valid UTF-8).
  /// Throws "Text exceeds memo capacity" when it would not fit; the editor is then
  /// unchanged.
  void SetText(std::string_view text);

  /// Reads the file up to its first NUL and shows it: as UTF-8 when `IsUtf8Text`, else as
  /// code page 1252. A UTF-8 byte-order mark is kept aside and written again by SaveFile.
  /// Throws "Cannot open file NAME" or "Text exceeds memo capacity"; the editor is then
  /// unchanged.
  void LoadFile(const std::string& name);

  /// Shows a file's bytes the way LoadFile shows the file. Throws "Text exceeds memo
  /// capacity"; the editor is then unchanged.
  void LoadBytes(std::string_view file_bytes);

  /// Puts `text` in place of the selection (at the caret when nothing is selected), as a
  /// paste from the clipboard does; the text ends at its first NUL, as the system's
  /// clipboard text does. Throws "Text exceeds memo capacity"; the editor is then unchanged.
  void Paste(const QString& text);

  /// The characters the editor holds, lines separated by CR LF, no break added after the
  /// last line: the text as the clipboard gets it.
  [[nodiscard]] QString ShownText() const;

  /// Writes the text, byte for byte, over a file of that name (behind the byte-order mark
  /// when the loaded file had one). Throws "Cannot create file NAME" or
  /// "Stream write error".
  void SaveFile(const std::string& name) const;

  /// Every line, in order, as `Get` gives it but without the length limit.
  [[nodiscard]] std::vector<std::string> Lines() const;

  [[nodiscard]] Encoding TextEncoding() const { return encoding_; }
  [[nodiscard]] bool HasByteOrderMark() const { return byte_order_mark_; }
  [[nodiscard]] std::size_t Capacity() const { return capacity_; }
  void SetCapacity(std::size_t capacity) { capacity_ = capacity; }

 private:
  [[nodiscard]] QString Decode(std::string_view bytes) const;
  [[nodiscard]] std::string Encode(const QString& text) const;
  /// Characters of the whole text, breaks counted as two.
  [[nodiscard]] std::size_t Length() const;
  void CheckFits(std::size_t length) const;
  void Show(const QString& text);

  QPlainTextEdit* editor_;
  std::size_t capacity_;
  mutable Encoding encoding_ = Encoding::Cp1252;
  bool byte_order_mark_ = false;
};

}  // namespace quillmark
