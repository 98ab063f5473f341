// The editor's text: bytes in and out of a QPlainTextEdit's document.
#include "app/editor_lines.h"

#include <optional>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qt_encoding.h"
#include "engine/error.h"
#include "engine/line_cut.h"

namespace quillmark {

namespace {

// Where the piece of `text` that starts at `start` ends: after the last line feed within
// kFillPieceChars characters, or after the first one beyond when a line is longer.
qsizetype PieceEnd(const QString& text, qsizetype start) {
  const qsizetype limit = start + kFillPieceChars;
  if (limit >= text.size()) return text.size();
  qsizetype feed = text.lastIndexOf(u'\n', limit - 1);
  if (feed < start) feed = text.indexOf(u'\n', limit);
  return feed < 0 ? text.size() : feed + 1;
}

// The document's text with its block separators as CR LF; non-breaking spaces stay.
QString RawText(const QPlainTextEdit* editor) {
  const QString raw = editor->document()->toRawText();
  // One pass into a text of the final size: QString::replace moves the tail at each of a
  // large text's million separators.
  QString text;
  text.reserve(raw.size() + raw.count(QChar::ParagraphSeparator));
  const QStringView chars(raw);
  qsizetype from = 0;
  for (qsizetype at = chars.indexOf(QChar::ParagraphSeparator); at >= 0;
       at = chars.indexOf(QChar::ParagraphSeparator, from)) {
    text.append(chars.sliced(from, at - from));
    text.append(u"\r\n");
    from = at + 1;
  }
  text.append(chars.sliced(from));
  return text;
}

}  // namespace

EditorLines::EditorLines(QPlainTextEdit* editor, std::size_t capacity)
    : editor_(editor), capacity_(capacity) {}

std::size_t EditorLines::Length() const {
  const QTextDocument* document = editor_->document();
  // Every block ends in a separator, the last one included; a break counts as CR LF.
  return static_cast<std::size_t>(document->characterCount() + document->blockCount() - 2);
}

void EditorLines::CheckFits(std::size_t length) const {
  if (length > capacity_) throw QuillmarkError("Text exceeds memo capacity");
}

void EditorLines::Clear() {
  editor_->clear();
  encoding_ = TextEncoding::kCp1252;
}

void EditorLines::Pause(std::size_t size) const {
  if (large_text_watcher_ && size > static_cast<std::size_t>(kFillPieceChars)) {
    large_text_watcher_(LargeTextStep::kPause);
  }
}

std::string EditorLines::Text() {
  const QString shown = RawText(editor_);
  Pause(static_cast<std::size_t>(shown.size()));
  EncodedText encoded = Encode(Utf16Of(shown), encoding_);
  encoding_ = encoded.encoding;
  return std::move(encoded.bytes);
}

void EditorLines::SetText(std::string_view text) { SetText(text, encoding_); }

QString EditorLines::SetText(std::string_view text, TextEncoding encoding) {
  const std::string lines = WithCrLfBreaks(UpToNul(text));
  Pause(lines.size());
  DecodedString shown = DecodeToQString(lines, encoding);
  CheckFits(static_cast<std::size_t>(shown.text.size()));
  Fill(shown.text);
  encoding_ = shown.encoding;
  return std::move(shown.text);
}

namespace {

// While one lives, a large text goes into `document`: the watcher is told at its start and at
// its end, however it ends, and nothing is kept for undo meanwhile, the pieces being one text.
class Filling {
 public:
  Filling(QTextDocument* document, const std::function<void(LargeTextStep)>& watcher)
      : document_(document), watcher_(watcher), undo_(document->isUndoRedoEnabled()) {
    watcher_(LargeTextStep::kFilling);
    document_->setUndoRedoEnabled(false);
  }
  ~Filling() {
    document_->setUndoRedoEnabled(undo_);
    watcher_(LargeTextStep::kFilled);
  }
  Filling(const Filling&) = delete;
  Filling& operator=(const Filling&) = delete;

 private:
  QTextDocument* document_;
  const std::function<void(LargeTextStep)>& watcher_;
  bool undo_;
};

}  // namespace

void EditorLines::Fill(const QString& shown) {
  if (!large_text_watcher_ || shown.size() <= kFillPieceChars) {
    editor_->setPlainText(shown);
    return;
  }
  const Filling filling(editor_->document(), large_text_watcher_);
  // The old text's removal takes time too: it goes with the first piece.
  large_text_watcher_(LargeTextStep::kPause);
  editor_->setPlainText(QString());
  QTextCursor start(editor_->document());
  InsertPieces(start, shown);
  // As after setPlainText: the caret at the start, nothing changed since the text was set.
  editor_->setTextCursor(QTextCursor(editor_->document()));
  editor_->document()->setModified(false);
}

void EditorLines::InsertPieces(QTextCursor& cursor, const QString& text) {
  for (qsizetype done = 0; done < text.size();) {
    large_text_watcher_(LargeTextStep::kPause);
    const qsizetype next = PieceEnd(text, done);
    cursor.insertText(text.sliced(done, next - done));
    done = next;
  }
}

namespace {

// The characters the document makes a block break of, when it takes a text.
bool BreaksBlock(char16_t c) {
  return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1;
}

std::u16string_view UpToNul(std::u16string_view text) { return text.substr(0, text.find(u'\0')); }

}  // namespace

EncodedText EditorLines::PastedText(const QString& text) {
  const std::u16string_view pasted = UpToNul(Utf16Of(text));
  // A fresh editor shows code page 1252 until a character needs UTF-8. Most text is code
  // page 1252 through and through: it goes straight to bytes in one pass.
  std::string bytes;
  bytes.reserve(pasted.size() + pasted.size() / 32);
  bool cp1252 = true;
  for (std::size_t i = 0; i < pasted.size() && cp1252; ++i) {
    const char16_t c = pasted[i];
    if (BreaksBlock(c)) {
      bytes += "\r\n";
      if (c == u'\r' && i + 1 < pasted.size() && pasted[i + 1] == u'\n') ++i;
    } else if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      bytes += static_cast<char>(c);
    } else if (const std::optional<std::string> byte = EncodeCp1252(pasted.substr(i, 1))) {
      bytes += *byte;
    } else {
      cp1252 = false;  // the whole text goes as UTF-8
    }
  }
  if (cp1252) return {std::move(bytes), TextEncoding::kCp1252};
  std::u16string shown;
  shown.reserve(pasted.size() + pasted.size() / 32);
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const char16_t c = pasted[i];
    if (BreaksBlock(c)) {
      shown += u"\r\n";
      if (c == u'\r' && i + 1 < pasted.size() && pasted[i + 1] == u'\n') ++i;
    } else {
      shown += c;
    }
  }
  return {EncodeUtf8(shown), TextEncoding::kUtf8};
}

std::size_t EditorLines::PastedLength(const QString& text) {
  const std::u16string_view pasted = UpToNul(Utf16Of(text));
  std::size_t length = pasted.size();
  for (std::size_t i = 0; i < pasted.size(); ++i) {
    const char16_t c = pasted[i];
    if (c == u'\r' && i + 1 < pasted.size() && pasted[i + 1] == u'\n') {
      ++i;
    } else if (BreaksBlock(c)) {
      ++length;
    }
  }
  return length;
}

void EditorLines::LoadBytes(std::string_view file_bytes) {
  std::string_view bytes = UpToNul(file_bytes);
  const TextEncoding encoding = FileEncoding(bytes);
  TakeByteOrderMark(bytes);
  const std::string lines = WithCrLfBreaks(bytes);
  Pause(lines.size());
  const DecodedString shown = DecodeToQString(lines, encoding);
  CheckFits(static_cast<std::size_t>(shown.text.size()));
  Fill(shown.text);
  encoding_ = shown.encoding;
}

void EditorLines::Paste(const QString& text) {
  const QString pasted = text.left(text.indexOf(QChar(0)));
  // Every break the editor will make of the text counts as CR LF.
  auto length_of = [](const QString& chars) {
    auto at = [&chars](qsizetype i) { return i >= 0 && i < chars.size() ? chars.at(i) : QChar(); };
    std::size_t length = static_cast<std::size_t>(chars.size());
    for (qsizetype i = 0; i < chars.size(); ++i) {
      const QChar c = chars.at(i);
      if (c == QChar::ParagraphSeparator || (c == u'\r' && at(i + 1) != u'\n') ||
          (c == u'\n' && at(i - 1) != u'\r')) {
        ++length;
      }
    }
    return length;
  };
  QTextCursor cursor = editor_->textCursor();
  CheckFits(Length() - length_of(cursor.selectedText()) + length_of(pasted));
  Insert(cursor, pasted);
  editor_->setTextCursor(cursor);
}

void EditorLines::Insert(QTextCursor& cursor, const QString& text) {
  if (!large_text_watcher_ || text.size() <= kFillPieceChars ||
      editor_->document()->isUndoRedoEnabled()) {
    cursor.insertText(text);
    return;
  }
  const Filling filling(editor_->document(), large_text_watcher_);
  InsertPieces(cursor, text);
}

QString EditorLines::ShownText() const { return RawText(editor_); }

void EditorLines::Restore(const Snapshot& snapshot) {
  CheckFits(static_cast<std::size_t>(snapshot.shown.size()));
  Fill(snapshot.shown);
  encoding_ = snapshot.encoding;
}

std::vector<std::string> EditorLines::Lines() const {
  std::vector<std::string> lines;
  const QTextDocument* document = editor_->document();
  // An empty last line left by a final break is no line.
  const int count =
      document->lastBlock().length() <= 1 ? document->blockCount() - 1 : document->blockCount();
  QTextBlock block = document->firstBlock();
  for (int i = 0; i < count; ++i, block = block.next()) {
    lines.push_back(Encode(Utf16Of(block.text()), encoding_).bytes);
  }
  return lines;
}

}  // namespace quillmark
