// The text of a Qt text editor as bytes for the engine, in the encoding it was shown in.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "commands/encoding.h"

class QPlainTextEdit;
class QTextCursor;

namespace quillmark {

/// The most characters an editor holds, its line breaks counted as two.
inline constexpr std::size_t kMemoCapacity = std::size_t{64} << 20;

/// Characters a large text goes into the editor at a time, whole lines each.
inline constexpr qsizetype kFillPieceChars = qsizetype{1} << 18;

/// What the editor tells the watcher of its work on a large text, one of more than
/// kFillPieceChars characters.
enum class LargeTextStep {
  kFilling,  // the text is about to go into the editor, in pieces
  kPause,    // between two pieces, or two passes over the text read or set
  kFilled,   // the last piece is in, or the fill ended by an error
};

/// The editor's text as 8-bit text. The editor's own document is the storage; nothing is
/// cached, so what the user types is what the next call sees.
///
/// The editor remembers whether its text came from UTF-8 or code page 1252 bytes and gives
/// the same kind of bytes back. A code page 1252 text that holds a character the code page
/// cannot hold is given as UTF-8 instead, and from then on the editor stays UTF-8 (until
/// Clear, LoadBytes or a SetText of bytes that are not UTF-8), so that what was read and is
/// written back shows the same characters.
class EditorLines {
 public:
  explicit EditorLines(QPlainTextEdit* editor, std::size_t capacity = kMemoCapacity);

  /// Empties the editor; it forgets its encoding.
  void Clear();

  /// The whole text: lines separated by CR LF, no break added after the last line. Not
  /// const: a character outside code page 1252 turns the editor to UTF-8.
  [[nodiscard]] std::string Text();

  /// Replaces the whole text by `text` cut at its first NUL, every lone CR and lone LF made
  /// CR LF, read in the editor's encoding (code page 1252 when it is not valid UTF-8).
  /// Throws "Text exceeds memo capacity" when it would not fit; the editor is then
  /// unchanged.
  void SetText(std::string_view text);

  /// Shows a file's bytes up to the first NUL, every lone CR and lone LF made CR LF: as
  /// UTF-8 when FileEncoding says so, else as code page 1252. A leading byte-order mark is
  /// not shown (TakeByteOrderMark). Throws "Text exceeds memo capacity"; the editor is then
  /// unchanged.
  void LoadBytes(std::string_view file_bytes);

  /// Replaces the whole text as SetText does, but read in `encoding` rather than the
  /// editor's own, which becomes `encoding` (or code page 1252 when the bytes are not valid
  /// UTF-8). Gives the characters now shown, lines separated by CR LF, as ShownText would.
  /// Throws "Text exceeds memo capacity"; the editor is then unchanged.
  QString SetText(std::string_view text, TextEncoding encoding);

  /// What Text would give after Clear and Paste(text), and its encoding, with the editor left
  /// as it is: `text` up to its first NUL, each break the editor makes of it (CR LF, a lone
  /// CR or LF, a paragraph or frame separator) as CR LF.
  [[nodiscard]] static EncodedText PastedText(const QString& text);

  /// Characters the editor holds after Clear and Paste(text), breaks counted as two.
  [[nodiscard]] static std::size_t PastedLength(const QString& text);

  /// Puts `text` in place of the selection (at the caret when nothing is selected), as a
  /// paste from the clipboard does; the text ends at its first NUL, as the system's
  /// clipboard text does. Throws "Text exceeds memo capacity"; the editor is then unchanged.
  void Paste(const QString& text);

  /// The characters the editor holds, lines separated by CR LF, no break added after the
  /// last line: the text as the clipboard gets it.
  [[nodiscard]] QString ShownText() const;

  /// The editor's characters and the encoding it reads them in, as Save gives them.
  struct Snapshot {
    QString shown;
    TextEncoding encoding = TextEncoding::kCp1252;
  };

  /// What the editor holds now, to be put back by Restore.
  [[nodiscard]] Snapshot Save() const { return {ShownText(), encoding_}; }

  /// Puts back what Save gave: the same characters, giving the same bytes, the caret at the
  /// start. Throws "Text exceeds memo capacity"; the editor is then unchanged.
  void Restore(const Snapshot& snapshot);

  /// Every line, in order, in the editor's encoding (without turning it to UTF-8).
  [[nodiscard]] std::vector<std::string> Lines() const;

  /// Who is told of the editor's work on a large text: Text, SetText and LoadBytes pause
  /// between their passes over it, and SetText, LoadBytes, and Paste where the editor keeps
  /// no undo (a paste the user can undo stays one step) put it in in pieces of whole lines
  /// with a pause before each. The watcher may let the window handle its pending events in
  /// a pause; it must not change the editor. Without a watcher every text goes at once.
  void SetLargeTextWatcher(std::function<void(LargeTextStep)> watcher) {
    large_text_watcher_ = std::move(watcher);
  }

  /// The most characters it holds, breaks counted as two. Tests give it a smaller one.
  [[nodiscard]] std::size_t Capacity() const { return capacity_; }
  void SetCapacity(std::size_t capacity) { capacity_ = capacity; }

  /// Characters of the whole text, breaks counted as two: the length of ShownText.
  [[nodiscard]] std::size_t Length() const;

 private:
  void CheckFits(std::size_t length) const;
  /// Tells the watcher of a pause when `size` characters make a large text.
  void Pause(std::size_t size) const;
  /// Replaces the whole content by `shown`, as setPlainText does, in pieces when it is large.
  void Fill(const QString& shown);
  /// Puts `text` in place of the selection, in pieces when it is large and nothing is kept
  /// for undo.
  void Insert(QTextCursor& cursor, const QString& text);
  /// Inserts `text` at `cursor` a piece at a time, with a pause before each.
  void InsertPieces(QTextCursor& cursor, const QString& text);

  QPlainTextEdit* editor_;
  std::size_t capacity_;
  TextEncoding encoding_ = TextEncoding::kCp1252;
  std::function<void(LargeTextStep)> large_text_watcher_;
};

}  // namespace quillmark
