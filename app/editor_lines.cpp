// The editor's lines: the line-list operations over a QPlainTextEdit's document.
#include "app/editor_lines.h"

#include <array>

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include "commands/beautify_bytes.h"
#include "commands/file_io.h"
#include "engine/error.h"
#include "engine/text.h"

namespace quillmark {

namespace {

// Characters of bytes 0x80 to 0x9F; the rest of the code page is Latin-1. The unassigned
// five keep their own value so that every byte survives the trip through the editor.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr int kMaxLineChars = 4096;

std::optional<char> Cp1252Byte(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
  for (std::size_t i = 0; i < kHighControls.size(); ++i) {
    if (kHighControls[i] == c) return static_cast<char>(0x80 + i);
  }
  return std::nullopt;
}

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

QString DecodeCp1252(std::string_view bytes) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    *out++ = QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80u] : char16_t{b});
  }
  return text;
}

std::optional<std::string> EncodeCp1252(const QString& text) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(text.size()));
  for (const QChar c : text) {
    const std::optional<char> b = Cp1252Byte(c.unicode());
    if (!b) return std::nullopt;
    bytes += *b;
  }
  return bytes;
}

bool IsUtf8Text(std::string_view bytes) {
  bool high = false;
  for (const char c : bytes) high = high || static_cast<unsigned char>(c) >= 0x80;
  return high && IsValidUtf8(bytes);
}

QString DecodeShown(std::string_view bytes) {
  return IsUtf8Text(bytes) ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                           : DecodeCp1252(bytes);
}

EditorLines::EditorLines(QPlainTextEdit* editor, std::size_t capacity)
    : editor_(editor), capacity_(capacity) {}

QString EditorLines::Decode(std::string_view bytes) const {
  if (encoding_ == Encoding::Utf8 && IsValidUtf8(bytes)) {
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
  return DecodeCp1252(bytes);
}

std::string EditorLines::Encode(const QString& text) const {
  if (encoding_ == Encoding::Cp1252) {
    if (std::optional<std::string> bytes = EncodeCp1252(text)) return *std::move(bytes);
  }
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

std::size_t EditorLines::Length() const {
  const QTextDocument* document = editor_->document();
  // Every block ends in a separator, the last one included; a break counts as CR LF.
  return static_cast<std::size_t>(document->characterCount() + document->blockCount() - 2);
}

void EditorLines::CheckFits(std::size_t length) const {
  if (length > capacity_) throw QuillmarkError("Text exceeds memo capacity");
}

void EditorLines::Show(const QString& text) { editor_->setPlainText(text); }

int EditorLines::Count() const {
  const QTextDocument* document = editor_->document();
  const int blocks = document->blockCount();
  return document->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string EditorLines::Get(int i) const {
  if (i < 0 || i >= Count()) return {};
  QString line = editor_->document()->findBlockByNumber(i).text();
  if (line.size() > kMaxLineChars) {
    line.truncate(kMaxLineChars);
    if (line.back().isHighSurrogate()) line.chop(1);
  }
  return Encode(line);
}

void EditorLines::Put(int i, std::string_view s) {
  if (i < 0 || i >= Count()) return;
  const QTextBlock block = editor_->document()->findBlockByNumber(i);
  const QString line = Decode(WithCrLf(UpToNul(s)));
  CheckFits(Length() - static_cast<std::size_t>(block.length() - 1) +
            static_cast<std::size_t>(line.size()));
  QTextCursor cursor(block);
  cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
  cursor.insertText(line);
}

void EditorLines::Insert(int i, std::string_view s) {
  const int count = Count();
  if (i < 0 || i > count) return;
  QTextDocument* document = editor_->document();
  const QString line = Decode(WithCrLf(UpToNul(s)));
  if (i < document->blockCount()) {
    CheckFits(Length() + static_cast<std::size_t>(line.size()) + 2);
    QTextCursor cursor(document->findBlockByNumber(i));
    cursor.insertText(line + QStringLiteral("\r\n"));
  } else {
    // The last line has no break yet: it gets one in front of the new line.
    CheckFits(Length() + static_cast<std::size_t>(line.size()) + 4);
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(QStringLiteral("\r\n") + line + QStringLiteral("\r\n"));
  }
}

void EditorLines::Clear() {
  editor_->clear();
  encoding_ = Encoding::Cp1252;
  byte_order_mark_ = false;
}

std::string EditorLines::Text() const {
  const QString text = RawText(editor_);
  if (encoding_ == Encoding::Cp1252) {
    if (std::optional<std::string> bytes = EncodeCp1252(text)) return *std::move(bytes);
    // A character the code page cannot hold: hand the engine UTF-8 rather than a "?".
    encoding_ = Encoding::Utf8;
  }
  const QByteArray utf8 = text.toUtf8();
  return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

void EditorLines::SetText(std::string_view text) {
  const std::string bytes = WithCrLf(UpToNul(text));
  const bool as_utf8 = encoding_ == Encoding::Utf8 && IsValidUtf8(bytes);
  const QString shown = as_utf8
                            ? QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()))
                            : DecodeCp1252(bytes);
  CheckFits(static_cast<std::size_t>(shown.size()));
  Show(shown);
  if (!as_utf8) {
    encoding_ = Encoding::Cp1252;
    byte_order_mark_ = false;
  }
}

void EditorLines::LoadFile(const std::string& name) { LoadBytes(ReadFileBytes(name)); }

void EditorLines::LoadBytes(std::string_view file_bytes) {
  std::string_view bytes = UpToNul(file_bytes);
  const bool utf8 = IsUtf8Text(bytes);
  const bool byte_order_mark = utf8 && bytes.starts_with(kUtf8Bom);
  if (byte_order_mark) bytes.remove_prefix(kUtf8Bom.size());
  const std::string text = WithCrLf(bytes);
  const QString shown = utf8 ? QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))
                             : DecodeCp1252(text);
  CheckFits(static_cast<std::size_t>(shown.size()));
  Show(shown);
  encoding_ = utf8 ? Encoding::Utf8 : Encoding::Cp1252;
  byte_order_mark_ = byte_order_mark;
}

void EditorLines::SaveFile(const std::string& name) const {
  std::string bytes = byte_order_mark_ ? std::string(kUtf8Bom) : std::string();
  bytes += Text();
  WriteFileAtomically(name, bytes);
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
  const int count = Count();
  QTextBlock block = editor_->document()->firstBlock();
  for (int i = 0; i < count; ++i, block = block.next()) lines.push_back(Encode(block.text()));
  return lines;
}

}  // namespace quillmark
