// The editor's text: whole-text rules, capacity, files' bytes and encodings.
#include "app/editor_lines.h"

#include <string>

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "app/qt_encoding.h"
#include "commands/file_write.h"
#include "engine/error.h"
#include "engine/file_bytes.h"

namespace quillmark {

namespace {

QByteArray Bytes(const std::string& s) { return QByteArray(s.data(), qsizetype(s.size())); }
std::string Std(const QByteArray& b) { return std::string(b.constData(), std::size_t(b.size())); }

// The characters the editor shows, non-breaking spaces included (toPlainText makes them
// blanks), lines separated by LF.
QString Shown(const QPlainTextEdit& editor) {
  return editor.document()->toRawText().replace(QChar::ParagraphSeparator, QChar('\n'));
}

// Runs `action` and gives the text of the QuillmarkError it throws; empty when none.
template <typename Action>
QString ErrorOf(Action&& action) {
  try {
    action();
  } catch (const QuillmarkError& error) {
    return QString::fromUtf8(error.what());
  }
  return {};
}

}  // namespace

class TestEditorLines : public QObject {
  Q_OBJECT

 private slots:
  void WholeText_data();
  void WholeText();
  void LinesAndClear();
  void NulEndsTheText();
  void Capacity();
  void EveryCp1252ByteRoundTrips();
  void Files_data();
  void Files();
  void ByteOrderMark_data();
  void ByteOrderMark();
  void TypedTextOutsideCp1252GoesAsUtf8();
  void TypedCp1252TextStaysCp1252();
  void FileErrors();
  void LargeTextInPieces_data();
  void LargeTextInPieces();
  void LargePasteThatCanBeUndoneIsOneStep();
};

void TestEditorLines::WholeText_data() {
  QTest::addColumn<QByteArray>("written");
  QTest::addColumn<QByteArray>("read");
  QTest::addColumn<int>("count");
  QTest::newRow("letter, lone LF, letter") << QByteArray("a\nb") << QByteArray("a\r\nb") << 2;
  QTest::newRow("lone CR") << QByteArray("a\rb") << QByteArray("a\r\nb") << 2;
  QTest::newRow("CR LF kept") << QByteArray("a\r\nb\r\n") << QByteArray("a\r\nb\r\n") << 2;
  QTest::newRow("CR before CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb") << 3;
  QTest::newRow("LF CR is two breaks") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb") << 3;
  QTest::newRow("final break, no last line") << QByteArray("a\n") << QByteArray("a\r\n") << 1;
  QTest::newRow("empty line at the end") << QByteArray("a\n\n") << QByteArray("a\r\n\r\n") << 2;
  QTest::newRow("a break alone") << QByteArray("\n") << QByteArray("\r\n") << 1;
  QTest::newRow("empty") << QByteArray() << QByteArray() << 0;
  QTest::newRow("blanks and tabs stay") << QByteArray(" \tx  ") << QByteArray(" \tx  ") << 1;
}

void TestEditorLines::WholeText() {
  QFETCH(QByteArray, written);
  QFETCH(QByteArray, read);
  QFETCH(int, count);
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText(Std(written));
  QCOMPARE(Bytes(lines.Text()), read);
  QCOMPARE(static_cast<int>(lines.Lines().size()), count);
}

void TestEditorLines::LinesAndClear() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  // No length limit on a line; the empty line after a final break is none.
  const std::string long_line(5000, 'w');
  lines.SetText(long_line + "\r\nshort\r\n");
  QCOMPARE(lines.Lines(), (std::vector<std::string>{long_line, "short"}));
  QCOMPARE(Bytes(lines.Text()), Bytes(long_line + "\r\nshort\r\n"));
  lines.SetText("caf\xC3\xA9");
  QCOMPARE(lines.Lines(), (std::vector<std::string>{"caf\xC3\xA9"}));

  lines.Clear();
  QCOMPARE(lines.Lines(), std::vector<std::string>());
  QCOMPARE(Bytes(lines.Text()), QByteArray());
}

void TestEditorLines::NulEndsTheText() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText(std::string("ab\ncd\0ef\ngh", 11));
  QCOMPARE(Bytes(lines.Text()), QByteArray("ab\r\ncd"));

  lines.LoadBytes(std::string("<%\n x\0 y\n%>", 11));
  QCOMPARE(Bytes(lines.Text()), QByteArray("<%\r\n x"));
}

void TestEditorLines::Capacity() {
  QVERIFY(kMemoCapacity >= std::size_t{64} << 20);
  QPlainTextEdit editor;
  EditorLines lines(&editor, 10);
  lines.SetText("abcd\nefgh");  // the break counts as CR LF: 10 characters
  QCOMPARE(Bytes(lines.Text()), QByteArray("abcd\r\nefgh"));
  QCOMPARE(ErrorOf([&] { lines.SetText("abcde\nefgh"); }), QString("Text exceeds memo capacity"));
  QCOMPARE(Bytes(lines.Text()), QByteArray("abcd\r\nefgh"));
  QCOMPARE(ErrorOf([&] { lines.LoadBytes("0123456789A"); }), QString("Text exceeds memo capacity"));
  QCOMPARE(ErrorOf([&] { lines.LoadBytes("abcde\nefgh"); }), QString("Text exceeds memo capacity"));
  QCOMPARE(Bytes(lines.Text()), QByteArray("abcd\r\nefgh"));
  // A byte-order mark is not shown, so it takes no room.
  lines.LoadBytes(
      "\xEF\xBB\xBF"
      "abc\nefgh");
  QCOMPARE(Bytes(lines.Text()), QByteArray("abc\r\nefgh"));
}

void TestEditorLines::EveryCp1252ByteRoundTrips() {
  std::string all;
  for (int b = 1; b < 256; ++b) {
    if (b != '\r' && b != '\n') all += static_cast<char>(b);
  }
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText(all);
  QCOMPARE(Bytes(lines.Text()), Bytes(all));
  QCOMPARE(lines.Lines(), std::vector<std::string>{all});
  const QString shown = Shown(editor);
  QVERIFY(shown.contains(QChar(0x20AC)));  // 0x80, the euro sign
  for (const char16_t unassigned : {u'\x81', u'\x8D', u'\x8F', u'\x90', u'\x9D'}) {
    QVERIFY2(shown.contains(QChar(unassigned)), qPrintable(QString::number(int{unassigned}, 16)));
  }
  QCOMPARE(DecodeToQString("\xA0\xB3\xFF", TextEncoding::kCp1252).text,
           QString::fromUtf8("\u00A0\u00B3\u00FF"));
  QCOMPARE(EncodeCp1252(Utf16Of(QString::fromUtf8("\u2122\u0081"))),
           std::optional<std::string>("\x99\x81"));
  QCOMPARE(EncodeCp1252(Utf16Of(QString::fromUtf8("\u03A9"))), std::optional<std::string>());
}

void TestEditorLines::Files_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<bool>("utf8");
  QTest::newRow("UTF-8 with accents")
      << QByteArray("caf\xC3\xA9 \xE2\x82\xAC") << QString::fromUtf8("caf\u00E9 \u20AC") << true;
  QTest::newRow("code page 1252") << QByteArray("caf\xE9 \x80")
                                  << QString::fromUtf8("caf\u00E9 \u20AC") << false;
  QTest::newRow("ASCII") << QByteArray("<% x %>") << QString("<% x %>") << false;
  QTest::newRow("broken UTF-8") << QByteArray("\xC3(") << QString::fromUtf8("\u00C3(") << false;
  QTest::newRow("UTF-8 surrogate is not UTF-8")
      << QByteArray("\xED\xA0\x80") << QString::fromUtf8("\u00ED\u00A0\u20AC") << false;
  QTest::newRow("overlong form is not UTF-8")
      << QByteArray("\xC0\xAF") << QString::fromUtf8("\u00C0\u00AF") << false;
  // Characters that QString::fromUtf16 would take for a byte-order mark.
  QTest::newRow("U+FFFE first") << QByteArray(
                                       "\xEF\xBF\xBE"
                                       "ab")
                                << QString::fromUtf8(
                                       "\uFFFE"
                                       "ab")
                                << true;
  QTest::newRow("four-byte UTF-8")
      << QByteArray("\xF0\x9F\x96\x8B") << QString::fromUtf8("\U0001F58B") << true;
}

void TestEditorLines::Files() {
  QFETCH(QByteArray, file);
  QFETCH(QString, shown);
  QFETCH(bool, utf8);
  QTemporaryDir folder;
  const std::string source = folder.filePath("in.asp").toStdString();
  WriteFileAtomically(source, Std(file));
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.LoadBytes(ReadFileBytes(source));
  QCOMPARE(Shown(editor), shown);
  QCOMPARE(Bytes(lines.Text()), file);
  // What the commands do with a text: through a working list and back, under a banner.
  lines.SetText("<!-- banner -->\r\n" + lines.Text() + "\r\n");
  QCOMPARE(Bytes(lines.Text()), "<!-- banner -->\r\n" + file + "\r\n");
  QCOMPARE(Shown(editor), "<!-- banner -->\n" + shown + "\n");
  // The encoding the file was shown in reads what comes next: é as UTF-8 or as 1252.
  lines.SetText("\xC3\xA9");
  QCOMPARE(Shown(editor), utf8 ? QString::fromUtf8("\u00E9") : QString::fromUtf8("\u00C3\u00A9"));
}

void TestEditorLines::ByteOrderMark_data() {
  QTest::addColumn<QByteArray>("file");
  QTest::addColumn<QString>("shown");
  QTest::addColumn<QByteArray>("text");
  QTest::addColumn<bool>("utf8");
  const QByteArray mark = "\xEF\xBB\xBF";
  QTest::newRow("before ASCII: UTF-8") << mark + "x\r\n"
                                       << QString("x\n") << QByteArray("x\r\n") << true;
  QTest::newRow("before UTF-8") << mark + "caf\xC3\xA9" << QString::fromUtf8("caf\u00E9")
                                << QByteArray("caf\xC3\xA9") << true;
  // The mark is the mark whatever follows, as it is for the engine's result.
  QTest::newRow("before code page 1252")
      << mark + "caf\xE9" << QString::fromUtf8("caf\u00E9") << QByteArray("caf\xE9") << false;
  QTest::newRow("alone") << mark << QString() << QByteArray() << true;
  QTest::newRow("twice: neither shown")
      << mark + mark + "ab" << QString("ab") << QByteArray("ab") << true;
  QTest::newRow("not at the front: text")
      << "x" + mark << QString::fromUtf8("x\uFEFF") << "x" + mark << true;
  QTest::newRow("cut short: text") << QByteArray("\xEF\xBB") << QString::fromUtf8("\u00EF\u00BB")
                                   << QByteArray("\xEF\xBB") << false;
}

void TestEditorLines::ByteOrderMark() {
  QFETCH(QByteArray, file);
  QFETCH(QString, shown);
  QFETCH(QByteArray, text);
  QFETCH(bool, utf8);
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.LoadBytes(Std(file));
  QCOMPARE(Shown(editor), shown);
  QCOMPARE(Bytes(lines.Text()), text);
  lines.SetText("\xC3\xA9");
  QCOMPARE(Shown(editor), utf8 ? QString::fromUtf8("\u00E9") : QString::fromUtf8("\u00C3\u00A9"));
}

void TestEditorLines::TypedTextOutsideCp1252GoesAsUtf8() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  editor.setPlainText(QString::fromUtf8("\u00E9 \u03A9"));  // é fits the code page, Ω does not
  QCOMPARE(Bytes(lines.Text()), QByteArray("\xC3\xA9 \xCE\xA9"));
  QCOMPARE(lines.Text().find('?'), std::string::npos);
  // Written back, the engine's result shows the same characters.
  lines.SetText(lines.Text() + "\r\nmore");
  QCOMPARE(Shown(editor), QString::fromUtf8("\u00E9 \u03A9\nmore"));
}

void TestEditorLines::TypedCp1252TextStaysCp1252() {
  // Text that happens to spell UTF-8 in code page 1252 must not turn into other characters.
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  editor.setPlainText(QString::fromUtf8("\u00C3\u00A9"));
  QCOMPARE(Bytes(lines.Text()), QByteArray("\xC3\xA9"));
  lines.SetText(lines.Text());
  QCOMPARE(Shown(editor), QString::fromUtf8("\u00C3\u00A9"));
}

void TestEditorLines::FileErrors() {
  QTemporaryDir folder;
  const std::string missing = folder.filePath("missing.asp").toStdString();
  const std::string no_folder = folder.filePath("none/out.asp").toStdString();
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText("kept");
  QCOMPARE(ErrorOf([&] { lines.LoadBytes(ReadFileBytes(missing)); }),
           QString::fromStdString("Cannot open file " + missing));
  QCOMPARE(Bytes(lines.Text()), QByteArray("kept"));
  QCOMPARE(ErrorOf([&] { WriteFileAtomically(no_folder, lines.Text()); }),
           QString::fromStdString("Cannot create file " + no_folder));
}

namespace {

// A text of about three and a half pieces: short and empty lines, a line longer than a piece,
// lone LF breaks, a character beyond code page 1252, no break at the end.
std::string LargeText() {
  std::string text;
  for (int i = 0; text.size() < std::size_t(kFillPieceChars) * 2; ++i) {
    text += "  <td class=\"c\">caf\xC3\xA9 " + std::to_string(i) + "</td>" +
            (i % 3 == 0 ? "\n" : "\r\n") + (i % 7 == 0 ? "\r\n" : "");
  }
  text += std::string(std::size_t(kFillPieceChars) + 1000, 'w') + "\r\n";
  for (int i = 0; i < 9000; ++i) text += "<% x = " + std::to_string(i) + " %>\r\n";
  return text + "last \xE2\x82\xAC";
}

// What an editor's watcher was told, and how far the text had come at each pause.
struct Told {
  QStringList steps;
  QList<int> characters;  // at each pause
};

void Watch(EditorLines& lines, const QPlainTextEdit& editor, Told& told) {
  lines.SetLargeTextWatcher([&told, &editor](LargeTextStep step) {
    switch (step) {
      case LargeTextStep::kFilling:
        told.steps << "filling";
        break;
      case LargeTextStep::kPause:
        told.steps << "pause";
        told.characters << editor.document()->characterCount();
        break;
      case LargeTextStep::kFilled:
        told.steps << "filled";
        break;
    }
  });
}

}  // namespace

void TestEditorLines::LargeTextInPieces_data() {
  QTest::addColumn<QString>("how");
  QTest::newRow("SetText") << "SetText";
  QTest::newRow("SetText in an encoding") << "SetText in an encoding";
  QTest::newRow("LoadBytes") << "LoadBytes";
  QTest::newRow("Paste, no undo kept") << "Paste";
}

// A large text goes in in pieces, with pauses between them, and comes out as it would at
// once; nothing of it is kept for undo.
void TestEditorLines::LargeTextInPieces() {
  QFETCH(QString, how);
  const std::string text = LargeText();
  QPlainTextEdit at_once;
  EditorLines whole(&at_once);
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText("an old text\r\nof two lines");
  Told told;
  Watch(lines, editor, told);
  if (how == "SetText") {
    whole.SetText(text);
    lines.SetText(text);
  } else if (how == "SetText in an encoding") {
    QCOMPARE(lines.SetText(text, TextEncoding::kUtf8), whole.SetText(text, TextEncoding::kUtf8));
  } else if (how == "LoadBytes") {
    whole.LoadBytes(text);
    lines.LoadBytes(text);
  } else {
    const QString pasted = QString::fromUtf8(text.data(), qsizetype(text.size()));
    whole.Paste(pasted);
    lines.Clear();
    editor.setUndoRedoEnabled(false);
    lines.Paste(pasted);
  }
  QCOMPARE(Shown(editor), Shown(at_once));
  QCOMPARE(Bytes(lines.Text()), Bytes(whole.Text()));
  QCOMPARE(lines.Lines(), whole.Lines());
  QCOMPARE(editor.textCursor().position(), at_once.textCursor().position());

  // A pause between the passes over the bytes, then filling, a pause before each piece (the
  // first also takes the old text away), filled; at the end a pause of Text's.
  const QString steps = told.steps.join(' ');
  const qsizetype filling = told.steps.indexOf("filling");
  const qsizetype filled = told.steps.indexOf("filled");
  QVERIFY2(filling == (how == "Paste" ? 0 : 1), qPrintable(steps));
  QVERIFY2(filled - filling > 4, qPrintable(steps));
  for (qsizetype i = 0; i < told.steps.size(); ++i) {
    if (i != filling && i != filled) QVERIFY2(told.steps[i] == "pause", qPrintable(steps));
  }
  QCOMPARE(told.steps.count("filling"), 1);
  QCOMPARE(told.steps.count("filled"), 1);
  // The old text goes, then the new one grows piece by piece, none larger than a piece and a
  // long line.
  const qsizetype emptied = told.characters.indexOf(1);
  QVERIFY(emptied >= 0);
  QVERIFY(told.characters.size() - emptied >= 4);
  for (qsizetype i = emptied + 1; i < told.characters.size(); ++i) {
    QVERIFY(told.characters[i] >= told.characters[i - 1]);
    QVERIFY(told.characters[i] - told.characters[i - 1] <= 2 * kFillPieceChars + 2000);
  }
  QVERIFY(!editor.document()->isUndoAvailable());
  QCOMPARE(editor.document()->isModified(), at_once.document()->isModified());
  if (how != "Paste") QVERIFY(editor.document()->isUndoRedoEnabled());

  // A small text goes at once, untold.
  told.steps.clear();
  lines.SetText("small");
  QVERIFY(told.steps.isEmpty());
}

// Where the editor keeps undo, a large paste goes at once: one step that undo takes back.
void TestEditorLines::LargePasteThatCanBeUndoneIsOneStep() {
  const std::string text = LargeText();
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText("before");
  editor.moveCursor(QTextCursor::End);
  Told told;
  Watch(lines, editor, told);
  lines.Paste(QString::fromUtf8(text.data(), qsizetype(text.size())));
  QVERIFY(told.steps.isEmpty());
  editor.undo();
  QCOMPARE(Bytes(lines.Text()), QByteArray("before"));
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestEditorLines)
#include "editor_lines_test.moc"
