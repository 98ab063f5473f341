// The editor's text: bytes in and out of a QPlainTextEdit's document.
#include "app/editor_lines.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qt_encoding.h"
#include "engine/error.h"

namespace quillmark {

namespace {

// Every lone CR and lone LF made CR LF.
std::string WithCrLf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 32);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out += "\r\n";
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += c;
    }
  }
  return out;
}

std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

// The document's text with its block separators as CR LF; non-breaking spaces stay.
QString RawText(const QPlainTextEdit* editor) {
  QString text = editor->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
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

std::string EditorLines::Text() {
  EncodedText encoded = Encode(Utf16Of(RawText(editor_)), encoding_);
  encoding_ = encoded.encoding;
  return std::move(encoded.bytes);
}

void EditorLines::SetText(std::string_view text) {
  const DecodedText shown = Decode(WithCrLf(UpToNul(text)), encoding_);
  CheckFits(shown.text.size());
  editor_->setPlainText(ToQString(shown.text));
  encoding_ = shown.encoding;
}

void EditorLines::LoadBytes(std::string_view file_bytes) {
  std::string_view bytes = UpToNul(file_bytes);
  const TextEncoding encoding = FileEncoding(bytes);
  TakeByteOrderMark(bytes);
  const DecodedText shown = Decode(WithCrLf(bytes), encoding);
  CheckFits(shown.text.size());
  editor_->setPlainText(ToQString(shown.text));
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
  cursor.insertText(pasted);
  editor_->setTextCursor(cursor);
}

QString EditorLines::ShownText() const { return RawText(editor_); }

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
