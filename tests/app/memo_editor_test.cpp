// The editor's gutter: line numbers, the lines a command changed, and the way from one run of
// changes to the next.
#include "app/memo_editor.h"

#include <string>
#include <vector>

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

namespace quillmark {

namespace {

using Numbers = QList<int>;

// The lines, from 0, that the editor marks changed.
Numbers MarkedLines(const MemoEditor& editor) {
  Numbers marked;
  const std::vector<bool>& changed = editor.ChangedLines();
  for (std::size_t i = 0; i < changed.size(); ++i) {
    if (changed[i]) marked << static_cast<int>(i);
  }
  return marked;
}

// `text` in the editor, as a command leaves it, then its changes from `before` marked.
void Fill(MemoEditor& editor, const std::string& before, const std::string& after) {
  editor.setPlainText(QString::fromStdString(after));
  editor.MarkChanges(before, after);
}

QString Lines(int count) {
  QStringList lines;
  for (int i = 1; i <= count; ++i) lines << QString("line %1").arg(i);
  return lines.join('\n');
}

}  // namespace

class TestMemoEditor : public QObject {
  Q_OBJECT

 private slots:
  void ChangedLines_data();
  void ChangedLines();
  void AnEditEndsTheMarks();
  void GoToChange_data();
  void GoToChange();
  void GutterBesideTheText();
  void GutterKeepsItsWidth();
  void GutterPaintsNumbersAndMarks();
};

void TestMemoEditor::ChangedLines_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QByteArray>("after");
  QTest::addColumn<Numbers>("changed");
  QTest::newRow("nothing changed") << QByteArray("a\r\nb") << QByteArray("a\r\nb") << Numbers();
  QTest::newRow("a banner on top")
      << QByteArray("a\r\nb") << QByteArray("<!--banner-->\r\na\r\nb") << Numbers{0};
  QTest::newRow("an indented line") << QByteArray("If a Then\r\nb\r\nEnd If")
                                    << QByteArray("If a Then\r\n  b\r\nEnd If") << Numbers{1};
  // The editor's breaks are its own: a page with line feeds only changes where its text does.
  QTest::newRow("other line breaks") << QByteArray("If a Then\nb\rEnd If\n")
                                     << QByteArray("If a Then\r\n  b\r\nEnd If\r\n") << Numbers{1};
  QTest::newRow("two runs") << QByteArray("a\r\nb\r\nc\r\nd\r\ne")
                            << QByteArray("a\r\n B\r\nc\r\n D\r\n E") << Numbers{1, 3, 4};
  QTest::newRow("lines taken out")
      << QByteArray("a\r\nb\r\nc") << QByteArray("a\r\nc") << Numbers();
  QTest::newRow("an empty editor") << QByteArray("") << QByteArray("") << Numbers();
}

void TestMemoEditor::ChangedLines() {
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, after);
  QFETCH(Numbers, changed);
  MemoEditor editor;
  QSignalSpy marked(&editor, &MemoEditor::ChangesMarked);
  Fill(editor, before.toStdString(), after.toStdString());
  QCOMPARE(MarkedLines(editor), changed);
  QCOMPARE(editor.HasChanges(), !changed.empty());
  QCOMPARE(marked.size(), changed.empty() ? 0 : 1);
}

// The marks hold for the text the command left; any change of it takes them away.
void TestMemoEditor::AnEditEndsTheMarks() {
  MemoEditor editor;
  Fill(editor, "a\nb", "a\n  b");
  QVERIFY(editor.HasChanges());
  QSignalSpy marked(&editor, &MemoEditor::ChangesMarked);
  editor.moveCursor(QTextCursor::End);
  QTest::keyClick(&editor, Qt::Key_X);
  QVERIFY(!editor.HasChanges());
  QVERIFY(editor.ChangedLines().empty());
  QCOMPARE(marked.size(), 1);
  QCOMPARE(marked.front().front().toBool(), false);
  QVERIFY(!editor.GoToChange(true));
}

void TestMemoEditor::GoToChange_data() {
  QTest::addColumn<int>("from");  // the caret's line
  QTest::addColumn<bool>("forward");
  QTest::addColumn<int>("to");  // -1: no change that way, the caret stays
  // Lines 1-2 and 5 changed, of 0-6.
  QTest::newRow("from the top, on") << 0 << true << 1;
  QTest::newRow("inside a run, on to the next run") << 1 << true << 5;
  QTest::newRow("from the end of a run, on") << 2 << true << 5;
  QTest::newRow("past the last run") << 5 << true << -1;
  QTest::newRow("from the bottom, back") << 6 << false << 5;
  QTest::newRow("from a run, back to the one before") << 5 << false << 1;
  QTest::newRow("inside the first run, back") << 2 << false << 1;
  QTest::newRow("before the first run") << 1 << false << -1;
}

// Each step lands on the first line of a run of changed lines, never inside one.
void TestMemoEditor::GoToChange() {
  QFETCH(int, from);
  QFETCH(bool, forward);
  QFETCH(int, to);
  MemoEditor editor;
  Fill(editor, "a\nb\nc\nd\ne\nf\ng", "a\nB\nC\nd\ne\nF\ng");
  editor.setTextCursor(QTextCursor(editor.document()->findBlockByNumber(from)));
  QTextCursor inside = editor.textCursor();
  inside.movePosition(QTextCursor::EndOfBlock);
  editor.setTextCursor(inside);
  QCOMPARE(editor.GoToChange(forward), to >= 0);
  QCOMPARE(editor.textCursor().blockNumber(), to >= 0 ? to : from);
  if (to >= 0) QCOMPARE(editor.textCursor().positionInBlock(), 0);
}

void TestMemoEditor::GutterBesideTheText() {
  MemoEditor editor;
  editor.resize(400, 300);
  editor.show();
  QVERIFY(QTest::qWaitForWindowExposed(&editor));
  const auto* gutter = editor.findChild<QWidget*>("Gutter");
  QVERIFY(gutter != nullptr);
  QVERIFY(gutter->isVisible());
  QCOMPARE(gutter->width(), editor.GutterWidth());
  QVERIFY(gutter->width() > 2 * editor.fontMetrics().horizontalAdvance('9'));
  // The text starts right of it, and it runs the editor's height.
  QCOMPARE(editor.viewport()->x(), gutter->geometry().right() + 1);
  QCOMPARE(gutter->height(), editor.viewport()->height());
}

// The gutter's width is the same for any text (a change of it would lay the whole text out
// again); numbers longer than it has room for are drawn smaller, whole.
void TestMemoEditor::GutterKeepsItsWidth() {
  MemoEditor editor;
  const int width = editor.GutterWidth();
  QVERIFY(editor.NumberSpace() >= 5 * editor.fontMetrics().horizontalAdvance('9'));
  for (const int lines : {9, 100, 99999, 123456}) {
    editor.setPlainText(Lines(lines));
    QCOMPARE(editor.GutterWidth(), width);
    QCOMPARE(editor.viewport()->x(), width + editor.frameWidth());
    const QString widest = QString::number(lines);
    QVERIFY(QFontMetrics(editor.NumberFont()).horizontalAdvance(widest) <= editor.NumberSpace());
    QCOMPARE(editor.NumberFont().pointSizeF() < editor.font().pointSizeF(), lines > 99999);
  }
  // A font set later gives the gutter its width.
  QFont larger = editor.font();
  larger.setPointSizeF(larger.pointSizeF() * 2);
  editor.setFont(larger);
  QVERIFY(editor.GutterWidth() > width);
  QCOMPARE(editor.viewport()->x(), editor.GutterWidth() + editor.frameWidth());
}

// A changed line's row of the gutter carries the mark in the highlight colour at its right
// edge; an unchanged line's row does not; every row shows its number.
void TestMemoEditor::GutterPaintsNumbersAndMarks() {
  MemoEditor editor;
  editor.resize(400, 300);
  Fill(editor, "a\nb\nc", "a\nB\nc");
  editor.show();
  QVERIFY(QTest::qWaitForWindowExposed(&editor));
  auto* gutter = editor.findChild<QWidget*>("Gutter");
  const QImage picture = gutter->grab().toImage();
  const QColor highlight = editor.palette().color(QPalette::Highlight);
  const qreal ratio = picture.devicePixelRatio();
  auto row_middle = [&](int line) {
    const QTextBlock block = editor.document()->findBlockByNumber(line);
    const QRect rect = editor.cursorRect(QTextCursor(block));
    return static_cast<int>((rect.center().y()) * ratio);
  };
  const int mark_x = picture.width() - 2;
  QCOMPARE(picture.pixelColor(mark_x, row_middle(1)), highlight);
  QVERIFY(picture.pixelColor(mark_x, row_middle(0)) != highlight);
  QVERIFY(picture.pixelColor(mark_x, row_middle(2)) != highlight);
  // Numbers: some pixel of each row differs from the gutter's background.
  const QColor background = picture.pixelColor(1, row_middle(0));
  for (int line = 0; line < 3; ++line) {
    bool drawn = false;
    const int y = row_middle(line);
    for (int x = 0; x < mark_x - 4 && !drawn; ++x) {
      drawn = picture.pixelColor(x, y) != picture.pixelColor(1, y);
    }
    QVERIFY2(drawn, qPrintable(QString("no number on line %1").arg(line + 1)));
  }
  QVERIFY(background != highlight);
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestMemoEditor)
#include "memo_editor_test.moc"
