// The editor's lines: whole-text rules, line access, capacity, files and encodings.
#include "app/editor_lines.h"

#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include "commands/file_io.h"
#include "engine/error.h"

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
  void GetPutInsert();
  void InsertIntoEmptyEditor();
  void NulEndsTheText();
  void Capacity();
  void EveryCp1252ByteRoundTrips();
  void Files_data();
  void Files();
  void ByteOrderMarkStaysFirst();
  void TypedTextOutsideCp1252GoesAsUtf8();
  void TypedCp1252TextStaysCp1252();
  void FileErrors();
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
  QCOMPARE(lines.Count(), count);
}

void TestEditorLines::GetPutInsert() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText("one\r\ntwo\r\n");
  QCOMPARE(lines.Get(0), std::string("one"));
  QCOMPARE(lines.Get(1), std::string("two"));
  QCOMPARE(lines.Get(2), std::string());  // the empty line after the final break
  QCOMPARE(lines.Get(-1), std::string());

  lines.Put(0, "first line");
  QCOMPARE(Bytes(lines.Text()), QByteArray("first line\r\ntwo\r\n"));
  lines.Put(2, "nothing");
  lines.Put(-1, "nothing");
  QCOMPARE(Bytes(lines.Text()), QByteArray("first line\r\ntwo\r\n"));

  lines.Insert(1, "between");
  QCOMPARE(Bytes(lines.Text()), QByteArray("first line\r\nbetween\r\ntwo\r\n"));
  lines.Insert(3, "last");
  QCOMPARE(Bytes(lines.Text()), QByteArray("first line\r\nbetween\r\ntwo\r\nlast\r\n"));
  lines.Insert(9, "nothing");
  QCOMPARE(lines.Count(), 4);

  // A last line without a break gets one before a line added after it.
  lines.SetText("x");
  lines.Insert(1, "y");
  QCOMPARE(Bytes(lines.Text()), QByteArray("x\r\ny\r\n"));

  const std::string long_line(5000, 'w');
  lines.SetText(long_line + "\r\nshort");
  QCOMPARE(lines.Get(0), std::string(4096, 'w'));
  QCOMPARE(lines.Lines(), (std::vector<std::string>{long_line, "short"}));

  lines.Clear();
  QCOMPARE(lines.Count(), 0);
  QCOMPARE(Bytes(lines.Text()), QByteArray());
}

void TestEditorLines::InsertIntoEmptyEditor() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.Insert(0, "banner");
  QCOMPARE(Bytes(lines.Text()), QByteArray("banner\r\n"));
  QCOMPARE(lines.Count(), 1);
  lines.Insert(0, "above");
  QCOMPARE(Bytes(lines.Text()), QByteArray("above\r\nbanner\r\n"));
}

void TestEditorLines::NulEndsTheText() {
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.SetText(std::string("ab\ncd\0ef\ngh", 11));
  QCOMPARE(Bytes(lines.Text()), QByteArray("ab\r\ncd"));

  QTemporaryDir folder;
  const std::string name = folder.filePath("nul.asp").toStdString();
  WriteFileAtomically(name, std::string("<%\n x\0 y\n%>", 11));
  lines.LoadFile(name);
  QCOMPARE(Bytes(lines.Text()), QByteArray("<%\r\n x"));
}

void TestEditorLines::Capacity() {
  QVERIFY(kMemoCapacity >= std::size_t{64} << 20);
  QPlainTextEdit editor;
  EditorLines lines(&editor, 10);
  lines.SetText("abcd\nefgh");  // the break counts as CR LF: 10 characters
  QCOMPARE(lines.Count(), 2);
  QCOMPARE(ErrorOf([&] { lines.SetText("abcde\nefgh"); }), QString("Text exceeds memo capacity"));
  QCOMPARE(Bytes(lines.Text()), QByteArray("abcd\r\nefgh"));
  QCOMPARE(ErrorOf([&] { lines.Put(0, "abcde"); }), QString("Text exceeds memo capacity"));
  QCOMPARE(ErrorOf([&] { lines.Insert(0, ""); }), QString("Text exceeds memo capacity"));
  QCOMPARE(Bytes(lines.Text()), QByteArray("abcd\r\nefgh"));
  lines.Put(0, "abc");
  QCOMPARE(Bytes(lines.Text()), QByteArray("abc\r\nefgh"));

  QTemporaryDir folder;
  const std::string name = folder.filePath("big.asp").toStdString();
  WriteFileAtomically(name, "0123456789A");
  QCOMPARE(ErrorOf([&] { lines.LoadFile(name); }), QString("Text exceeds memo capacity"));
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
  QCOMPARE(Bytes(lines.Get(0)), Bytes(all));
  const QString shown = Shown(editor);
  QVERIFY(shown.contains(QChar(0x20AC)));  // 0x80, the euro sign
  for (const char16_t unassigned : {u'\x81', u'\x8D', u'\x8F', u'\x90', u'\x9D'}) {
    QVERIFY2(shown.contains(QChar(unassigned)), qPrintable(QString::number(int{unassigned}, 16)));
  }
  QCOMPARE(DecodeCp1252("\xA0\xB3\xFF"), QString::fromUtf8("\u00A0\u00B3\u00FF"));
  QCOMPARE(EncodeCp1252(QString::fromUtf8("\u2122\u0081")), std::optional<std::string>("\x99\x81"));
  QCOMPARE(EncodeCp1252(QString::fromUtf8("\u03A9")), std::optional<std::string>());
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
  QTest::newRow("four-byte UTF-8")
      << QByteArray("\xF0\x9F\x96\x8B") << QString::fromUtf8("\U0001F58B") << true;
}

void TestEditorLines::Files() {
  QFETCH(QByteArray, file);
  QFETCH(QString, shown);
  QFETCH(bool, utf8);
  QTemporaryDir folder;
  const std::string source = folder.filePath("in.asp").toStdString();
  const std::string target = folder.filePath("out.asp").toStdString();
  WriteFileAtomically(source, Std(file));
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.LoadFile(source);
  QCOMPARE(Shown(editor), shown);
  QCOMPARE(lines.TextEncoding() == EditorLines::Encoding::Utf8, utf8);
  QCOMPARE(Bytes(lines.Text()), file);
  // What the commands do with a file: its text through a working list and back, then saved.
  lines.SetText(lines.Text() + "\r\n");
  lines.Insert(0, "<!-- banner -->");
  lines.SaveFile(target);
  QCOMPARE(Bytes(ReadFileBytes(target)), "<!-- banner -->\r\n" + file + "\r\n");
}

void TestEditorLines::ByteOrderMarkStaysFirst() {
  QTemporaryDir folder;
  const std::string name = folder.filePath("bom.asp").toStdString();
  WriteFileAtomically(name, "\xEF\xBB\xBFx\r\n");
  QPlainTextEdit editor;
  EditorLines lines(&editor);
  lines.LoadFile(name);
  QCOMPARE(Shown(editor), QString("x\n"));
  QVERIFY(lines.HasByteOrderMark());
  lines.Insert(0, "banner");
  lines.SaveFile(name);
  QCOMPARE(Bytes(ReadFileBytes(name)), QByteArray("\xEF\xBB\xBF"
                                                  "banner\r\nx\r\n"));
  lines.Clear();
  QVERIFY(!lines.HasByteOrderMark());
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
  QCOMPARE(ErrorOf([&] { lines.LoadFile(missing); }),
           QString::fromStdString("Cannot open file " + missing));
  QCOMPARE(Bytes(lines.Text()), QByteArray("kept"));
  QCOMPARE(ErrorOf([&] { lines.SaveFile(no_folder); }),
           QString::fromStdString("Cannot create file " + no_folder));
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestEditorLines)
#include "editor_lines_test.moc"
