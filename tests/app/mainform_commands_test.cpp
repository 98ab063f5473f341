// The window's commands: paste, beautify and copy through the editor with the banner, and
// batches of files saved next to their sources; their texts, captions, failures and lock.
#include "app/mainform.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QUrl>

#include <deque>
#include <functional>

#include "app/error_display.h"
#include "app/memo_editor.h"
#include "app/outcome_label.h"
#include "app/startup.h"
#include "app/unmatched_panel.h"
#include "commands/banner.h"
#include "engine/error.h"

namespace quillmark {

namespace {

constexpr long long kMorning = 1797936000;   // 2026-12-22 10:40:00 UTC
constexpr long long kLater = 1797936065;     // 2026-12-22 10:41:05 UTC
constexpr long long kMidnight = 1797897600;  // 2026-12-22 00:00:00 UTC
const QByteArray kBanner10_40 =
    "<!--'Code beautified 12/22/26 10:40:00 by Quillmark V1.5  "
    "(c) 2026 Orven, https://orven.example/quillmark-->";
const QByteArray kBanner10_41 =
    "<!--'Code beautified 12/22/26 10:41:05 by Quillmark V1.5  "
    "(c) 2026 Orven, https://orven.example/quillmark-->";
const QByteArray kBannerMidnight =
    "<!--'Code beautified 12/22/26 by Quillmark V1.5  "
    "(c) 2026 Orven, https://orven.example/quillmark-->";

// A small page and what the default settings make of it.
const QByteArray kPage = "<%\r\nIf x Then\r\ny\r\nEnd If\r\n%>";
const QByteArray kPageDone = "<%\r\nIf x Then\r\n  y\r\nEnd If\r\n%>\r\n";

// A page that the two rule sets indent apart: HTML around script, a one-line If, tabs and
// double blanks inside lines, margins of its own and a Select.
const QByteArray kMixedPage =
    "<html>\r\n<body>\r\n  <% If signed Then %>\r\n<p>Hello  there</p>\r\n<% End If %>\r\n"
    "<table>\r\n<tr><td>\tcell</td></tr>\r\n</table>\r\n<%\r\nIf a Then b = 1\r\n"
    "Select Case c\r\nCase 1\r\n\t\tx = \"a  b\"\r\nCase Else\r\ny = 2 ' note\r\n"
    "End Select\r\nfor i = 1 to 3 : n = n + i : next\r\nif z then\r\nw\r\nendif\r\n%>\r\n"
    "</body>\r\n</html>\r\n";

// Menu items and the command line's options that make the same settings. The window always
// has a unit marked (two blanks at the start), where the command line's structured rules
// would follow the text's own: the rows name it.
struct SettingsPair {
  const char* name;
  QStringList items;
  QStringList options;
};

const SettingsPair kSettingsPairs[] = {
    {"defaults", {}, {}},
    {"classic named", {}, {"--classic"}},
    {"html on", {"dohtml"}, {"--html"}},
    {"structured", {"dostructured"}, {"--structured", "--unit", "space2"}},
    {"structured, html on",
     {"dostructured", "dohtml"},
     {"--structured", "--html", "--unit", "space2"}},
    {"structured, html on, one tab",
     {"dostructured", "dohtml", "tab1"},
     {"--structured", "--html", "--unit", "tab1"}},
    {"structured, two tabs", {"dostructured", "tab2"}, {"--structured", "--unit", "tab2"}},
    {"structured, script off, three blanks",
     {"dostructured", "doscript", "sp3"},
     {"--structured", "--no-script", "--unit", "space3"}},
    {"structured clicked twice", {"dostructured", "dostructured"}, {"--classic"}},
};

QByteArray ReadBytes(const QString& name) {
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return "<missing>";
  return file.readAll();
}

void WriteBytes(const QString& name, const QByteArray& bytes) {
  QFile file(name);
  QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  QCOMPARE(file.write(bytes), bytes.size());
}

void SetClipboardText(const QString& text) {
  auto* data = new QMimeData;
  data->setText(text);
  QGuiApplication::clipboard()->setMimeData(data);
}

QString ClipboardText() {
  const QMimeData* data = QGuiApplication::clipboard()->mimeData();
  return data != nullptr && data->hasText() ? data->text() : QStringLiteral("<no text>");
}

// Answers the dialogs as a test tells it to, and records what they were asked.
class ScriptedPrompter final : public Prompter {
 public:
  struct Question {
    QString title;
    QString text;
    QMessageBox::StandardButtons buttons;
  };
  QStringList files;  // what the open dialog returns; empty: cancelled
  std::deque<QMessageBox::StandardButton> answers;
  QList<Question> asked;
  int dialogs = 0;
  int busy_while_asking = 0;  // dialogs and questions shown under the busy cursor

  QStringList ChooseFiles(QWidget*) override {
    ++dialogs;
    if (QApplication::overrideCursor() != nullptr) ++busy_while_asking;
    return files;
  }
  QMessageBox::StandardButton Ask(QWidget*, const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons) override {
    asked.append({title, text, buttons});
    if (QApplication::overrideCursor() != nullptr) ++busy_while_asking;
    if (answers.empty()) return QMessageBox::NoButton;
    const QMessageBox::StandardButton answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

// The window with scripted dialogs, a hook at every Pump of the engine and a record of the
// errors the display was given.
class TestForm : public TForm1 {
 public:
  // With `fixed_clock`, the banners bear `moment`; else the window keeps its own clock.
  explicit TestForm(bool fixed_clock = true)
      : sink_([this](const QString& message) { errors << message; }) {
    auto prompter = std::make_unique<ScriptedPrompter>();
    prompts = prompter.get();
    SetPrompter(std::move(prompter));
    if (fixed_clock) SetClock([this] { return *UtcMoment(moment); });
  }

  void Pump() override {
    ++pumps;
    if (on_pump) on_pump(pumps);
    TForm1::Pump();
  }

  QPlainTextEdit* Memo() const { return findChild<QPlainTextEdit*>("Memo1"); }
  QString Status() const { return findChild<QLabel*>("info")->text(); }
  QByteArray EditorBytes() { return QByteArray::fromStdString(Memo1Lines().Text()); }
  QPushButton* Button(const char* name) const { return findChild<QPushButton*>(name); }
  QAction* Item(const char* name) const { return findChild<QAction*>(name); }
  bool CommandsEnabled() const {
    for (const char* name :
         {"BeautifyFiles1", "PasteandBeautify1", "paste1", "Beautify1", "Copy1"}) {
      if (!Item(name)->isEnabled()) return false;
    }
    return Button("BitBtn1")->isEnabled() && Button("BitBtn3")->isEnabled();
  }

  ScriptedPrompter* prompts = nullptr;
  long long moment = kMorning;  // what the window's clock gives, in seconds, as UTC
  std::function<void(int)> on_pump;
  int pumps = 0;
  QStringList errors;

 private:
  ScopedErrorSink sink_;
};

// A window shown and active, so that the focus can be checked.
void ShowActive(TestForm& form) {
  form.show();
  QApplication::setActiveWindow(&form);
  QVERIFY(QTest::qWaitForWindowActive(&form));
}

// A click as the window system delivers it: queued, handled by the next pass of the loop.
void PostClick(QWidget* widget) {
  const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
  const QPointF global = widget->mapToGlobal(at);
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                              Qt::NoModifier));
  QCoreApplication::postEvent(
      widget, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                              Qt::NoModifier));
}

// quillmark-cli's output for `file` with `options`, at the test windows' first moment.
QByteArray CliOutput(const QStringList& options, const QString& file) {
  QProcess cli;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("SOURCE_DATE_EPOCH", QString::number(kMorning));
  cli.setProcessEnvironment(environment);
  cli.start(QStringLiteral(QUILLMARK_CLI), QStringList(options) << file);
  if (!cli.waitForFinished(60000) || cli.exitCode() != 0) return "<cli failed>";
  return cli.readAllStandardOutput();
}

}  // namespace

class TestCommands : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void OneClickRoundTrip();
  void ClipboardWithoutText();
  void PasteAlone();
  void CopyAll();
  void CopyFromAHiddenEditor();
  void Banner_data();
  void Banner();
  void BeautifyTwice();
  void OwnClockIsTheLocalTime();
  void TextOutsideCp1252();
  void ByteOrderMarkOnTheClipboard();
  void BusyFromTheFirstMoment_data();
  void BusyFromTheFirstMoment();
  void OneClickAsThreeSteps_data();
  void OneClickAsThreeSteps();
  void ResultTooLargeKeepsTheEditor();
  void EditorFailures();
  void OpenDialog();
  void BatchAnswers_data();
  void BatchAnswers();
  void DroppedFiles_data();
  void DroppedFiles();
  void DropRefused();
  void BatchSteps();
  void BatchFailures_data();
  void BatchFailures();
  void BatchEngineFails();
  void BatchFirstFileMissing();
  void BatchPassesOverFilesThatAreNoText();
  void NothingToSave();
  void FullDisk();
  void FullDiskInside();
  void BatchMatchesTheCli_data();
  void BatchMatchesTheCli();
  void ClipboardMatchesTheCli_data();
  void ClipboardMatchesTheCli();
  void CommandsRefusedDuringARun_data();
  void CommandsRefusedDuringARun();
  void LargeTextKeepsTheWindowAlive_data();
  void LargeTextKeepsTheWindowAlive();
  void UndoBeautify_data();
  void UndoBeautify();
  void TypingKeepsTheEditorsOwnUndo();
  void NoUndoForALargeText_data();
  void NoUndoForALargeText();
  void WhatEndsTheStepBack_data();
  void WhatEndsTheStepBack();
  void UnmatchedConstructsListed_data();
  void UnmatchedConstructsListed();
  void UndoLeavesANewerClipboard_data();
  void UndoLeavesANewerClipboard();
  void UndoPutsBackEveryFormOfTheClipboard_data();
  void UndoPutsBackEveryFormOfTheClipboard();
  void RefusedCommandEndsTheStepBack_data();
  void RefusedCommandEndsTheStepBack();
  void DropIsACopy_data();
  void DropIsACopy();
  void NoBusyCursorOverTheQuestions_data();
  void NoBusyCursorOverTheQuestions();
  void ResultOfAReadOnlySource();
  void ChangedLinesMarked_data();
  void ChangedLinesMarked();
  void GivenFilesAreADrop();
  void OutcomeFitsTheWindow_data();
  void OutcomeFitsTheWindow();
  void UnmatchedRowsOfABatch();
  void UnmatchedRowsEndWithTheirText_data();
  void UnmatchedRowsEndWithTheirText();
  void ResultTooLargeStopsTheRun_data();
  void ResultTooLargeStopsTheRun();
  void LongTargetNameInTheQuestion();
};

void TestCommands::initTestCase() {
  SetApplicationTitle();
  InitialiseApplication();
}

void TestCommands::OneClickRoundTrip() {
  TestForm form;
  ShowActive(form);
  SetClipboardText(QString::fromLatin1(kPage));
  QString status_at_first_pump;
  bool hidden_at_first_pump = false;
  form.on_pump = [&](int pump) {
    if (pump != 1) return;
    status_at_first_pump = form.Status();
    hidden_at_first_pump = form.Memo()->isHidden();
  };
  QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  const QByteArray expected = kBanner10_40 + "\r\n" + kPageDone;
  QCOMPARE(ClipboardText(), QString::fromLatin1(expected));
  QCOMPARE(form.EditorBytes(), expected);
  QCOMPARE(status_at_first_pump, QString("Working: starting..."));
  QVERIFY(hidden_at_first_pump);
  QCOMPARE(form.windowTitle(), QString("Quillmark"));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(QApplication::focusWidget(), form.Memo());
  QCOMPARE(form.Memo()->textCursor().position(), 0);
  QVERIFY(!form.Memo()->textCursor().hasSelection());
  QCOMPARE(form.Status(), QString());
  QVERIFY(form.CommandsEnabled());
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::ClipboardWithoutText() {
  TestForm form;
  ShowActive(form);
  auto* picture = new QMimeData;
  picture->setData("application/x-quillmark-test", "not text");
  QGuiApplication::clipboard()->setMimeData(picture);
  form.Memo1Lines().SetText("old text");
  form.paste();
  QCOMPARE(form.EditorBytes(), QByteArray());  // the editor was emptied, nothing came in
  QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasText());

  form.Item("PasteandBeautify1")->trigger();
  QCOMPARE(ClipboardText(), QString::fromLatin1(kBanner10_40 + "\r\n"));
  QCOMPARE(form.EditorBytes(), kBanner10_40 + "\r\n");
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::PasteAlone() {
  TestForm form;
  ShowActive(form);
  form.setWindowTitle("caption before");
  form.Button("BitBtn3")->setFocus();
  SetClipboardText("one\ntwo\r\nthree");
  form.Item("paste1")->trigger();
  QCOMPARE(form.EditorBytes(), QByteArray("one\r\ntwo\r\nthree"));
  QCOMPARE(form.Memo()->textCursor().position(), form.Memo()->document()->characterCount() - 1);
  QVERIFY(!form.Memo()->textCursor().hasSelection());
  QCOMPARE(QApplication::focusWidget(), form.Button("BitBtn3"));
  QCOMPARE(form.windowTitle(), QString("caption before"));
  QCOMPARE(form.Status(), QString());
  QVERIFY(form.Memo()->isVisible());

  // The clipboard's text ends at a NUL, as the system's clipboard text does.
  SetClipboardText(QString::fromUtf8("kept\0dropped", 12));
  form.paste();
  QCOMPARE(form.EditorBytes(), QByteArray("kept"));
}

void TestCommands::CopyAll() {
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("a\nb\r\n\r\nc\xA0");  // a non-breaking space stays one
  QTextCursor cursor = form.Memo()->textCursor();
  cursor.setPosition(3);
  cursor.setPosition(5, QTextCursor::KeepAnchor);
  form.Memo()->setTextCursor(cursor);
  form.SetStatusText("Working: Step 5", false);
  form.Item("Copy1")->trigger();
  QCOMPARE(ClipboardText(), QString::fromUtf8("a\r\nb\r\n\r\nc\u00A0"));
  QCOMPARE(form.Memo()->textCursor().position(), 0);
  QVERIFY(!form.Memo()->textCursor().hasSelection());
  QCOMPARE(QApplication::focusWidget(), form.Memo());
  QCOMPARE(form.windowTitle(), QString("Quillmark"));
  QCOMPARE(form.Status(), QString());
}

void TestCommands::CopyFromAHiddenEditor() {
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("left hidden\r\n");
  form.Memo()->hide();
  form.Button("BitBtn1")->setFocus();
  form.copyit();
  QCOMPARE(ClipboardText(), QString("left hidden\r\n"));
  QCOMPARE(form.windowTitle(), QString("Quillmark"));
  QVERIFY(form.Memo()->isHidden());
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::Banner_data() {
  QTest::addColumn<QByteArray>("before");
  QTest::addColumn<QByteArray>("after");
  const QByteArray b = kBanner10_40 + "\r\n";
  QTest::newRow("empty editor") << QByteArray() << b;
  QTest::newRow("last line without break") << QByteArray("x\ny") << b + "x\r\ny\r\n";
  QTest::newRow("marker in a comment replaces the line")
      << QByteArray("<!-- made by Quillmark V0.9 -->\r\nx\r\n") << b + "x\r\n";
  QTest::newRow("marker beside a directive is code, and the line stays")
      << QByteArray("<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>\r\nx\r\n")
      << b + "<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>\r\nx\r\n";
  QTest::newRow("marker in capitals is not one")
      << QByteArray("<!-- QUILLMARK V1.5 -->\r\nx") << b + "<!-- QUILLMARK V1.5 -->\r\nx\r\n";
  QTest::newRow("an earlier banner below the first line stays")
      << QByteArray("added\r\n<!--'beautified by Quillmark V1.0-->\r\n")
      << b + "added\r\n<!--'beautified by Quillmark V1.0-->\r\n";
}

void TestCommands::Banner() {
  QFETCH(QByteArray, before);
  QFETCH(QByteArray, after);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText(before.toStdString());
  form.Item("Beautify1")->trigger();
  QCOMPARE(form.EditorBytes(), after);
  QCOMPARE(QApplication::focusWidget(), form.Memo());
  QVERIFY(form.Memo()->isVisible());
  // The engine's last status stays, covered by the editor; the caption is left alone.
  QCOMPARE(form.Status(), QString("Working: Step 5"));
  QCOMPARE(form.windowTitle(), QString(kStartCaption));
}

void TestCommands::BeautifyTwice() {
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("If a Then\r\nb\r\nEnd If");
  form.dobeautify();
  form.moment = kLater;
  form.dobeautify();
  // The second run sees the margin the first one gave.
  QCOMPARE(form.EditorBytes(), kBanner10_41 + "\r\nIf a Then\r\n   b\r\nEnd If\r\n");

  form.moment = kMidnight;  // the date alone, the product name right after it
  form.dobeautify();
  QCOMPARE(form.EditorBytes(), kBannerMidnight + "\r\nIf a Then\r\n   b\r\nEnd If\r\n");
}

void TestCommands::OwnClockIsTheLocalTime() {
  // The fixed moment of the command line is none of the window's business.
  qputenv("SOURCE_DATE_EPOCH", "0");
  TestForm form(false);
  ShowActive(form);
  const std::string before = BannerLine(LocalTimeNow());
  form.dobeautify();
  const std::string after = BannerLine(LocalTimeNow());
  qunsetenv("SOURCE_DATE_EPOCH");
  const QByteArray banner = form.EditorBytes().split('\r').front();
  QVERIFY2(
      banner == QByteArray::fromStdString(before) || banner == QByteArray::fromStdString(after),
      banner.constData());
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::TextOutsideCp1252() {
  TestForm form;
  ShowActive(form);
  const struct {
    const char* name;
    QString clipboard;
    QString result;
  } cases[] = {
      {"characters of no code page 1252 byte",
       QString::fromUtf8(
           "<%\nIf x Then\ns = \"\u4E2D\u6587 \u20AC \u00E9 \U0001F600 \u0101\"\nEnd If\n%>"),
       QString::fromUtf8("<%\r\nIf x Then\r\n  s = \"\u4E2D\u6587 \u20AC \u00E9 \U0001F600 "
                         "\u0101\"\r\nEnd If\r\n%>\r\n")},
      {"code page 1252 characters only", QString::fromUtf8("If x Then\n\u20AC\u00E9\u0178\nEnd If"),
       QString::fromUtf8("If x Then\r\n  \u20AC\u00E9\u0178\r\nEnd If\r\n")},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.clipboard);
    form.BitBtn1Click();
    const QString expected = QString::fromLatin1(kBanner10_40 + "\r\n") + c.result;
    QVERIFY2(ClipboardText() == expected, c.name);
    QVERIFY2(form.Memo1Lines().ShownText() == expected, c.name);
  }
}

void TestCommands::ByteOrderMarkOnTheClipboard() {
  // A mark in front goes in front of the banner, where the editor does not show it; one
  // further in is a character like any other.
  TestForm form;
  ShowActive(form);
  const QString banner = QString::fromLatin1(kBanner10_40 + "\r\n");
  const struct {
    const char* name;
    QString clipboard;
    QString result;
  } cases[] = {
      {"in front", QString::fromUtf8("\uFEFFIf x Then\ny\nEnd If"),
       banner + "If x Then\r\n  y\r\nEnd If\r\n"},
      {"in front of code page 1252 text", QString::fromUtf8("\uFEFFIf x Then\n\u00E9\nEnd If"),
       banner + QString::fromUtf8("If x Then\r\n  \u00E9\r\nEnd If\r\n")},
      {"further in", QString::fromUtf8("If x Then\ny\uFEFF\nEnd If"),
       banner + QString::fromUtf8("If x Then\r\n  y\uFEFF\r\nEnd If\r\n")},
  };
  for (const auto& c : cases) {
    SetClipboardText(c.clipboard);
    form.BitBtn1Click();
    QVERIFY2(ClipboardText() == c.result, c.name);
    QVERIFY2(form.Memo1Lines().ShownText() == c.result, c.name);
  }
  QVERIFY(form.errors.isEmpty());
}

namespace {

// What the status panel shows each time it is painted: its text, whether the busy cursor
// is on and whether the editor is out of the way.
class PaintWatch : public QObject {
 public:
  struct Seen {
    QString status;
    bool busy;
    bool editor_hidden;
  };
  explicit PaintWatch(TestForm& form) : form_(form) {
    form.findChild<QLabel*>("info")->installEventFilter(this);
  }
  QList<Seen> seen;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      const QCursor* cursor = QApplication::overrideCursor();
      seen.append({form_.Status(), cursor != nullptr && cursor->shape() == Qt::WaitCursor,
                   form_.Memo()->isHidden()});
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  TestForm& form_;
};

}  // namespace

void TestCommands::BusyFromTheFirstMoment_data() {
  QTest::addColumn<QString>("item");
  QTest::addColumn<QString>("first");  // the status painted first
  QTest::newRow("Paste, Beautify, Copy") << "PasteandBeautify1"
                                         << "Working: Getting data from clipboard";
  QTest::newRow("Paste") << "paste1"
                         << "Working: Getting data from clipboard";
  QTest::newRow("Beautify") << "Beautify1"
                            << "Working: starting...";
  QTest::newRow("Copy All") << "Copy1"
                            << "Working: Copying to clipboard";
  QTest::newRow("Beautify File(s)") << "BeautifyFiles1"
                                    << "Working: Loading from file";
}

// The busy cursor and a status the user can see come before the first slow step and stay
// until the last one; the window repaints between the steps.
void TestCommands::BusyFromTheFirstMoment() {
  QFETCH(QString, item);
  QFETCH(QString, first);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("If a Then\r\nb\r\nEnd If");
  SetClipboardText("Do\nx\nLoop");
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), "If a Then\nb\nEnd If");
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::No};
  PaintWatch watch(form);
  form.Item(item.toLatin1().constData())->trigger();
  QVERIFY(!watch.seen.isEmpty());
  QCOMPARE(watch.seen.front().status, first);
  QVERIFY(watch.seen.front().editor_hidden);
  for (const PaintWatch::Seen& seen : watch.seen) QVERIFY2(seen.busy, qPrintable(seen.status));
  if (item != "paste1" && item != "Copy1") {
    QVERIFY(watch.seen.size() >= 6);  // the engine's five steps too
  }
  QVERIFY(QApplication::overrideCursor() == nullptr);  // off once the command is done
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::OneClickAsThreeSteps_data() {
  QTest::addColumn<QString>("clipboard");
  QTest::newRow("CR LF") << QString("If a Then\r\nb\r\nEnd If\r\n");
  QTest::newRow("lone CR and LF") << QString("If a Then\rb\nEnd If");
  QTest::newRow("paragraph and frame separators")
      << QString::fromUtf16(u"If a Then\u2029b\uFDD0c\uFDD1End If");
  QTest::newRow("line separator and no-break space") << QString::fromUtf16(u"a\u2028b\u00A0c");
  QTest::newRow("cut at a NUL") << QString::fromUtf16(u"If a Then\nb\0\nEnd If");
  QTest::newRow("code page 1252 characters") << QString::fromUtf16(u"\u20AC \u00E9\r\n\u0081");
  QTest::newRow("beyond code page 1252") << QString::fromUtf16(u"If a Then\n\u4E2D\nEnd If");
  QTest::newRow("breaks, then beyond code page 1252") << QString::fromUtf16(u"\n\n\r\n\u4E2D");
  QTest::newRow("byte-order mark") << QString::fromUtf16(u"\uFEFFIf a Then\nb\nEnd If");
  QTest::newRow("tabs") << QString("If a Then\n\tb\nEnd If");
  QTest::newRow("empty") << QString();
}

// "Paste, Beautify, Copy" gives what "Paste", "Beautify" and "Copy All" give one by one.
void TestCommands::OneClickAsThreeSteps() {
  QFETCH(QString, clipboard);
  TestForm stepwise;
  ShowActive(stepwise);
  SetClipboardText(clipboard);
  stepwise.Item("paste1")->trigger();
  stepwise.Item("Beautify1")->trigger();
  stepwise.Item("Copy1")->trigger();
  const QString copied_stepwise = ClipboardText();

  TestForm at_once;
  ShowActive(at_once);
  at_once.Memo1Lines().SetText("earlier text");
  SetClipboardText(clipboard);
  at_once.Item("PasteandBeautify1")->trigger();
  QCOMPARE(ClipboardText(), copied_stepwise);
  QCOMPARE(at_once.EditorBytes(), stepwise.EditorBytes());
  QCOMPARE(at_once.Memo1Lines().ShownText(), stepwise.Memo1Lines().ShownText());
  QCOMPARE(at_once.Memo()->textCursor().position(), 0);
  QVERIFY(!at_once.Memo()->textCursor().hasSelection());
  QCOMPARE(QApplication::focusWidget(), at_once.Memo());
  QCOMPARE(at_once.windowTitle(), QString("Quillmark"));
  QCOMPARE(at_once.Status(), QString());
  // Both editors go on in the same encoding.
  stepwise.Memo1Lines().SetText("\xE9");
  at_once.Memo1Lines().SetText("\xE9");
  QCOMPARE(at_once.EditorBytes(), stepwise.EditorBytes());
  QVERIFY(stepwise.errors.isEmpty() && at_once.errors.isEmpty());
}

// A result too large for the editor is known before the editor is touched: it keeps what it
// held before the command, and the clipboard keeps its text.
void TestCommands::ResultTooLargeKeepsTheEditor() {
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("earlier result");
  const QString pasted("If a Then\nb\nEnd If");
  SetClipboardText(pasted);
  form.Memo1Lines().SetCapacity(40);  // the text fits, the banner with it does not
  form.Item("PasteandBeautify1")->trigger();
  QCOMPARE(form.errors, QStringList({"Text exceeds memo capacity."}));
  QCOMPARE(form.EditorBytes(), QByteArray("earlier result"));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(ClipboardText(), pasted);
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QVERIFY(form.CommandsEnabled());
}

void TestCommands::EditorFailures() {
  TestForm form;
  ShowActive(form);
  // A clipboard text the editor cannot hold: refused at the paste before the editor is
  // cleared, so it keeps the earlier result; the copy never runs.
  SetClipboardText("0123456789012345678901234567890123456789");
  form.Memo1Lines().SetText("earlier result");
  form.Memo1Lines().SetCapacity(30);
  form.Button("BitBtn3")->setFocus();
  QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  QCOMPARE(form.errors, QStringList({"Text exceeds memo capacity."}));
  QCOMPARE(form.EditorBytes(), QByteArray("earlier result"));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(ClipboardText(), QString("0123456789012345678901234567890123456789"));
  QCOMPARE(form.windowTitle(), QString(kStartCaption));
  QVERIFY(form.CommandsEnabled());

  // A result that does not fit with its banner: the editor keeps its text and is shown.
  form.errors.clear();
  form.Memo1Lines().SetCapacity(100);
  form.Memo1Lines().SetText("If a Then\r\nb\r\nEnd If");
  form.Button("BitBtn3")->setFocus();
  form.Item("Beautify1")->trigger();
  QCOMPARE(form.errors, QStringList({"Text exceeds memo capacity."}));
  QCOMPARE(form.EditorBytes(), QByteArray("If a Then\r\nb\r\nEnd If"));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(QApplication::focusWidget(), form.Button("BitBtn3"));  // the focus did not move
  QVERIFY(form.CommandsEnabled());

  // The engine fails: the editor holds the text it had, shown again; nothing is copied.
  form.errors.clear();
  form.Memo1Lines().SetCapacity(kMemoCapacity);
  SetClipboardText("If a Then\nb\nEnd If");
  form.pumps = 0;
  form.on_pump = [](int pump) {
    if (pump == 3) throw QuillmarkError("Out of memory");
  };
  QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  form.on_pump = nullptr;
  form.SetBusy(false);  // a failed run leaves the hourglass on
  QVERIFY(QApplication::overrideCursor() == nullptr);
  QCOMPARE(form.errors, QStringList({"Out of memory."}));
  QCOMPARE(form.EditorBytes(), QByteArray("If a Then\r\nb\r\nEnd If"));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(ClipboardText(), QString("If a Then\nb\nEnd If"));
  QCOMPARE(form.windowTitle(), QString(kStartCaption));
  QVERIFY(form.CommandsEnabled());
}

void TestCommands::OpenDialog() {
  QTemporaryDir dir;
  for (const char* name : {"a.asp", "b.htm", "c.html", "d.txt", "e", "f.inc", "g.asa", "h.vbs"}) {
    WriteBytes(dir.filePath(name), "x");
  }
  TForm1 form;
  // Made for each opening, not at start-up.
  QVERIFY(form.findChild<QFileDialog*>("OpenDialog1") == nullptr);
  QString title, suffix;
  QStringList entries;
  int first_entry = -1;
  QFileDialog::FileMode mode = QFileDialog::AnyFile;
  bool native = true;
  QList<QStringList> listed;
  auto shown_names = [](const QFileDialog* box) {
    const auto* view = box->findChild<QListView*>("listView");
    QStringList names;
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < view->model()->rowCount(root); ++r) {
      names << view->model()->index(r, 0, root).data().toString();
    }
    names.sort();
    return names;
  };
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    QCOMPARE(box->objectName(), QString("OpenDialog1"));
    QCOMPARE(box->parentWidget(), &form);
    title = box->windowTitle();
    suffix = box->defaultSuffix();
    mode = box->fileMode();
    native = !box->testOption(QFileDialog::DontUseNativeDialog);
    auto* list = box->findChild<QComboBox*>("fileTypeCombo");
    for (int i = 0; i < list->count(); ++i) entries << list->itemText(i);
    first_entry = list->currentIndex();
    box->setDirectory(dir.path());
    const QStringList expected[] = {
        {"a.asp"},
        {"b.htm", "c.html"},
        {"a.asp", "b.htm", "c.html", "f.inc", "g.asa", "h.vbs"},
        {"a.asp", "b.htm", "c.html", "d.txt", "e", "f.inc", "g.asa", "h.vbs"}};
    for (int i = 0; i < 4; ++i) {
      // As the user picks the entry from the list.
      list->setCurrentIndex(i);
      emit list->activated(i);
      QTRY_COMPARE(shown_names(box), expected[i]);
      listed << shown_names(box);
    }
    list->setCurrentIndex(2);
    emit list->activated(2);
    // A name without its suffix is taken with "asp"; several names at once.
    box->findChild<QLineEdit*>("fileNameEdit")->setText("\"a\" \"c.html\"");
    static_cast<QDialog*>(box)->accept();
  });
  const QStringList chosen = form.Prompts().ChooseFiles(&form);
  QCOMPARE(title, QString("Select one or more files to beautify"));
  QCOMPARE(entries, QStringList({"Active Server Pages (*.asp)", "HTML-Files (*.htm, *.html)",
                                 "ASP Site Files (*.asp, *.asa, *.inc, *.htm, *.html, *.vbs)",
                                 "All Files"}));
  QCOMPARE(first_entry, 0);
  QCOMPARE(suffix, QString("asp"));
  QCOMPARE(mode, QFileDialog::ExistingFiles);
  QVERIFY(!native);
  QCOMPARE(listed.size(), 4);
  QCOMPARE(chosen, QStringList({dir.filePath("a.asp"), dir.filePath("c.html")}));
  QVERIFY(form.findChild<QFileDialog*>("OpenDialog1") == nullptr);

  // The next opening lists the folder as it is now, where the last one was left, with the
  // entry last chosen.
  WriteBytes(dir.filePath("new.asp"), "x");
  QVERIFY(QFile::remove(dir.filePath("b.htm")));
  QString folder;
  QString entry;
  QStringList second;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    folder = box->directory().absolutePath();
    entry = box->findChild<QComboBox*>("fileTypeCombo")->currentText();
    QTRY_VERIFY(shown_names(box).contains("new.asp"));
    second = shown_names(box);
    box->reject();
  });
  QVERIFY(form.Prompts().ChooseFiles(&form).isEmpty());
  QCOMPARE(folder, QDir(dir.path()).absolutePath());
  QCOMPARE(entry, QString("ASP Site Files (*.asp, *.asa, *.inc, *.htm, *.html, *.vbs)"));
  QCOMPARE(second, QStringList({"a.asp", "c.html", "f.inc", "g.asa", "h.vbs", "new.asp"}));
}

namespace {

// Three pages and what the default settings make of each.
struct PageCase {
  const char* name;
  QByteArray bytes;
  QByteArray result;  // without the banner
};
const PageCase kPages[] = {
    {"a.asp", "If a Then\nb\nEnd If", "If a Then\r\n  b\r\nEnd If\r\n"},
    {"b.htm", "<%\r\nFor i = 1 To 2\r\nx\r\nNext\r\n%>\r\n",
     "<%\r\nFor i = 1 To 2\r\n  x\r\nNext\r\n%>\r\n"},
    {"c.html", "Do\ry\rLoop", "Do\r\n  y\r\nLoop\r\n"},
};

QByteArray Result(const PageCase& page) { return kBanner10_40 + "\r\n" + page.result; }

}  // namespace

void TestCommands::BatchAnswers_data() {
  QTest::addColumn<int>("files");
  QTest::addColumn<int>("answer");
  QTest::addColumn<bool>("processed");
  QTest::addColumn<bool>("written");
  QTest::addColumn<QString>("caption");  // after a processed run
  QTest::addColumn<QString>("outcome");
  QTest::newRow("dialog cancelled")
      << 0 << int(QMessageBox::NoButton) << false << false << QString() << QString();
  QTest::newRow("one file, Yes") << 1 << int(QMessageBox::Yes) << true << true
                                 << "Quillmark: beautified a.asp"
                                 << "1 file saved";
  // Nothing was saved: the caption names the source, not a target that was not written.
  QTest::newRow("one file, No") << 1 << int(QMessageBox::No) << true << false << "Quillmark: a.asp"
                                << "Not saved";
  QTest::newRow("one file, box closed")
      << 1 << int(QMessageBox::NoButton) << true << false << "Quillmark: a.asp"
      << "Not saved";
  QTest::newRow("several files, OK")
      << 3 << int(QMessageBox::Ok) << true << true << "Quillmark: beautified c.html"
      << "3 files saved";
  QTest::newRow("several files, Cancel")
      << 3 << int(QMessageBox::Cancel) << false << false << QString() << QString();
}

void TestCommands::BatchAnswers() {
  QFETCH(int, files);
  QFETCH(int, answer);
  QFETCH(bool, processed);
  QFETCH(bool, written);
  QFETCH(QString, caption);
  QFETCH(QString, outcome);
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  WriteBytes(dir.filePath("beautified a.asp"), "an old target");
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("text before");
  form.SetStatusText("status before", false);
  for (int i = 0; i < files; ++i) form.prompts->files << dir.filePath(kPages[i].name);
  form.prompts->answers = {QMessageBox::StandardButton(answer)};

  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);

  QCOMPARE(form.prompts->dialogs, 1);
  if (files == 0) {
    QVERIFY(form.prompts->asked.isEmpty());
  } else {
    QCOMPARE(form.prompts->asked.size(), 1);
    const ScriptedPrompter::Question& question = form.prompts->asked.front();
    QCOMPARE(question.title, QString("Autosave feature"));
    if (files == 1) {
      QCOMPARE(question.text,
               "\rAutosave file as \"" + dir.filePath("beautified a.asp") + "\" when done?!\r ");
      QCOMPARE(question.buttons, QMessageBox::Yes | QMessageBox::No);
    } else {
      QCOMPARE(
          question.text,
          QString("\rBeautify and save all files as \"beautified (filename)\" when done?!\r "));
      QCOMPARE(question.buttons, QMessageBox::Ok | QMessageBox::Cancel);
    }
  }
  const PageCase& last = kPages[std::max(files, 1) - 1];
  if (processed) {
    QCOMPARE(form.EditorBytes(), Result(last));
    QCOMPARE(form.windowTitle(), caption);
    QCOMPARE(form.Status(), outcome);
    // The status panel is covered again; the top panel says it until the next command.
    const auto* shown = form.findChild<QLabel*>("outcome");
    QVERIFY(shown->isVisible());
    QCOMPARE(shown->text(), outcome);
    QVERIFY(form.Memo()->isVisible());
    QCOMPARE(QApplication::focusWidget(), form.Memo());
  } else {
    QCOMPARE(form.EditorBytes(), QByteArray("text before"));
    QCOMPARE(form.windowTitle(), QString(kStartCaption));
    QCOMPARE(form.Status(), QString("status before"));
    QVERIFY(!form.findChild<QLabel*>("outcome")->isVisible());
  }
  for (int i = 0; i < 3; ++i) {
    const PageCase& page = kPages[i];
    QCOMPARE(ReadBytes(dir.filePath(page.name)), page.bytes);  // sources are only read
    const QByteArray target = ReadBytes(dir.filePath("beautified " + QString(page.name)));
    if (written && i < files) {
      QCOMPARE(target, Result(page));
    } else {
      QCOMPARE(target, QByteArray(i == 0 ? "an old target" : "<missing>"));
    }
  }
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(),
           3 + 1 + (written && files > 1 ? 2 : 0));
  QVERIFY(form.errors.isEmpty());
  QVERIFY(form.CommandsEnabled());
  // The next command starts without the last one's outcome.
  form.Item("Beautify1")->trigger();
  QVERIFY(!form.findChild<QLabel*>("outcome")->isVisible());
}

namespace {

// A drag of `dragged` entered and dropped at the middle of `target`, as the window system
// delivers it; whether both were accepted.
bool Drop(QWidget* target, const QMimeData& dragged) {
  const QPoint at(target->width() / 2, target->height() / 2);
  QDragEnterEvent enter(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &dragged, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
  return enter.isAccepted() && drop.isAccepted();
}

}  // namespace

void TestCommands::DroppedFiles_data() {
  QTest::addColumn<QString>("target");  // where the drop lands
  QTest::addColumn<QStringList>("dropped");
  QTest::addColumn<int>("answer");
  QTest::addColumn<QString>("question");
  QTest::addColumn<QStringList>("written");
  QTest::newRow("one file on the top panel")
      << "Panel1" << QStringList{"a.asp"} << int(QMessageBox::Yes)
      << "\rAutosave file as \"%1/beautified a.asp\" when done?!\r " << QStringList{"a.asp"};
  QTest::newRow("one file on the editor, No")
      << "Memo1" << QStringList{"b.htm"} << int(QMessageBox::No)
      << "\rAutosave file as \"%1/beautified b.htm\" when done?!\r " << QStringList{};
  QTest::newRow("two files on the editor")
      << "Memo1" << QStringList{"c.html", "a.asp"} << int(QMessageBox::Ok)
      << "\rBeautify and save all files as \"beautified (filename)\" when done?!\r "
      << QStringList{"c.html", "a.asp"};
}

// Dropped files go through the batch as "Beautify File(s)" takes them from the dialog.
void TestCommands::DroppedFiles() {
  QFETCH(QString, target);
  QFETCH(QStringList, dropped);
  QFETCH(int, answer);
  QFETCH(QString, question);
  QFETCH(QStringList, written);
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  TestForm form;
  ShowActive(form);
  form.prompts->answers = {QMessageBox::StandardButton(answer)};
  QList<QUrl> urls;
  for (const QString& name : dropped) urls << QUrl::fromLocalFile(dir.filePath(name));
  QMimeData dragged;
  dragged.setUrls(urls);
  QWidget* landing = form.findChild<QWidget*>(target);
  if (auto* editor = qobject_cast<QPlainTextEdit*>(landing)) landing = editor->viewport();
  QVERIFY(Drop(landing, dragged));
  QTRY_VERIFY(form.CommandsEnabled() && !form.prompts->asked.isEmpty());
  QCOMPARE(form.prompts->dialogs, 0);  // the drop is the choice
  QCOMPARE(form.prompts->asked.size(), 1);
  QCOMPARE(form.prompts->asked.front().text, question.arg(dir.path()));
  for (const PageCase& page : kPages) {
    const QByteArray target_bytes = ReadBytes(dir.filePath("beautified " + QString(page.name)));
    QCOMPARE(target_bytes, written.contains(page.name) ? Result(page) : QByteArray("<missing>"));
  }
  const QString last = dropped.back();
  for (const PageCase& page : kPages) {
    if (last == page.name) QCOMPARE(form.EditorBytes(), Result(page));
  }
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::DropRefused() {
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), "If a Then\nb\nEnd If");
  QVERIFY(QDir(dir.path()).mkdir("pages"));
  TestForm form;
  ShowActive(form);
  // A batch before it that saved: its outcome must not stay shown over the refusal.
  WriteBytes(dir.filePath("b.asp"), "If b Then\nc\nEnd If");
  form.prompts->answers = {QMessageBox::Yes};
  form.BeautifyFiles({dir.filePath("b.asp")});
  const auto* outcome = form.findChild<QLabel*>("outcome");
  QCOMPARE(outcome->text(), QString("1 file saved"));
  QVERIFY(outcome->isVisible());
  form.prompts->asked.clear();
  form.Memo1Lines().SetText("text before");

  // A folder among the files: refused before anything is asked or read.
  QMimeData folder;
  folder.setUrls(
      {QUrl::fromLocalFile(dir.filePath("a.asp")), QUrl::fromLocalFile(dir.filePath("pages"))});
  QVERIFY(Drop(form.Memo()->viewport(), folder));
  QTRY_COMPARE(form.errors.size(), 1);
  QCOMPARE(form.errors.front(),
           dir.filePath("pages") + " is a folder; only files can be beautified.");
  QVERIFY(form.prompts->asked.isEmpty());
  QCOMPARE(form.EditorBytes(), QByteArray("text before"));
  QCOMPARE(ReadBytes(dir.filePath("beautified a.asp")), QByteArray("<missing>"));
  QVERIFY(outcome->isHidden());
  QVERIFY(outcome->text().isEmpty());

  // What is no file stays the editor's own: dropped text goes into the text.
  QMimeData text;
  text.setText(" dropped");
  QVERIFY(Drop(form.Memo()->viewport(), text));
  QCOMPARE(form.EditorBytes(), QByteArray("text before dropped"));
  // Nor is a web address a file to beautify.
  QMimeData web;
  web.setUrls({QUrl("https://orven.example/page.asp")});
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(form.findChild<QWidget*>("Panel1"), &enter);
  QVERIFY(!enter.isAccepted());
  // A drop taken would have queued the batch: every pending event handled shows it did not.
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QVERIFY(form.prompts->asked.isEmpty());
  QCOMPARE(form.errors.size(), 1);
}

void TestCommands::BatchSteps() {
  QTemporaryDir dir;
  WriteBytes(dir.filePath("beautified x.asp"), "If a Then\r\nb\r\nEnd If\r\n");
  WriteBytes(dir.filePath("empty.asp"), "");
  TestForm form;
  ShowActive(form);
  form.prompts->files << dir.filePath("beautified x.asp") << dir.filePath("empty.asp");
  form.prompts->answers = {QMessageBox::Ok};
  struct Seen {
    QString caption;
    QString status;
    bool hidden;
    QByteArray editor;
  };
  QList<Seen> seen;
  form.on_pump = [&](int pump) {
    if (pump == 1 || pump == 6) {
      seen.append({form.windowTitle(), form.Status(), form.Memo()->isHidden(), form.EditorBytes()});
    }
  };
  form.Item("BeautifyFiles1")->trigger();
  QCOMPARE(form.pumps, 10);
  QCOMPARE(seen.size(), 2);
  QCOMPARE(seen[0].caption, QString("Quillmark: beautified x.asp"));
  QCOMPARE(seen[0].status, QString("Working: Loading from file"));
  QVERIFY(seen[0].hidden);
  QCOMPARE(seen[0].editor, QByteArray("If a Then\r\nb\r\nEnd If\r\n"));
  QCOMPARE(seen[1].caption, QString("Quillmark: empty.asp"));
  QCOMPARE(seen[1].status, QString("Working: Loading from file"));
  QVERIFY(seen[1].hidden);
  QCOMPARE(seen[1].editor, QByteArray());
  QCOMPARE(ReadBytes(dir.filePath("beautified beautified x.asp")),
           kBanner10_40 + "\r\nIf a Then\r\n  b\r\nEnd If\r\n");
  QCOMPARE(ReadBytes(dir.filePath("beautified empty.asp")), kBanner10_40 + "\r\n");
  QCOMPARE(form.windowTitle(), QString("Quillmark: beautified empty.asp"));
  QCOMPARE(form.EditorBytes(), kBanner10_40 + "\r\n");
}

void TestCommands::BatchFailures_data() {
  QTest::addColumn<QString>("failure");
  QTest::addColumn<QString>("message");  // %1: the folder
  QTest::addColumn<QString>("outcome");
  QTest::addColumn<QByteArray>("b_target");
  QTest::newRow("missing file") << "missing"
                                << "Cannot open file %1/b.htm: No such file or directory."
                                << "2 files saved; b.htm not read" << QByteArray("<missing>");
  QTest::newRow("a folder in its place")
      << "folder"
      << "Cannot open file %1/b.htm: Is a directory."
      << "2 files saved; b.htm not read" << QByteArray("<missing>");
  QTest::newRow("target cannot be created")
      << "folder in the way"
      << "Cannot create file %1/beautified b.htm: Is a directory."
      << "2 files saved; b.htm not saved" << QByteArray("<missing>");
  QTest::newRow("two files missing")
      << "two missing"
      << "Cannot open file %1/b.htm: No such file or directory."
      << "1 file saved; b.htm, c.html not read" << QByteArray("<missing>");
}

// A file of a batch that cannot be read or saved is told with the system's reason and
// passed over; the batch goes on, says what was saved and what was not, and shows the
// editor again.
void TestCommands::BatchFailures() {
  QFETCH(QString, failure);
  QFETCH(QString, message);
  QFETCH(QString, outcome);
  QFETCH(QByteArray, b_target);
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  TestForm form;
  ShowActive(form);
  for (const PageCase& page : kPages) form.prompts->files << dir.filePath(page.name);
  form.prompts->answers = {QMessageBox::Ok};
  if (failure == "missing" || failure == "two missing") {
    QVERIFY(QFile::remove(dir.filePath("b.htm")));
  }
  if (failure == "two missing") QVERIFY(QFile::remove(dir.filePath("c.html")));
  if (failure == "folder") {
    QVERIFY(QFile::remove(dir.filePath("b.htm")));
    QVERIFY(QDir(dir.path()).mkdir("b.htm"));
  }
  if (failure == "folder in the way") QVERIFY(QDir(dir.path()).mkdir("beautified b.htm"));
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  QVERIFY(QApplication::overrideCursor() == nullptr);

  QStringList messages = {message.arg(dir.path())};
  if (failure == "two missing") {
    messages << QString("Cannot open file %1/c.html: No such file or directory.").arg(dir.path());
  }
  QCOMPARE(form.errors, messages);
  QCOMPARE(form.findChild<QLabel*>("outcome")->text(), outcome);
  QVERIFY(form.findChild<QLabel*>("outcome")->isVisible());
  QCOMPARE(form.Status(), outcome);
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(QApplication::focusWidget(), form.Memo());
  QVERIFY(form.CommandsEnabled());
  QCOMPARE(ReadBytes(dir.filePath("beautified a.asp")), Result(kPages[0]));
  if (failure != "folder in the way") {
    QCOMPARE(ReadBytes(dir.filePath("beautified b.htm")), b_target);
  }
  const bool c_read = failure != "two missing";
  QCOMPARE(ReadBytes(dir.filePath("beautified c.html")),
           c_read ? Result(kPages[2]) : QByteArray("<missing>"));
  QCOMPARE(form.EditorBytes(), c_read ? Result(kPages[2]) : Result(kPages[0]));
  QCOMPARE(ReadBytes(dir.filePath("a.asp")), kPages[0].bytes);
}

// The engine failing stops the batch where it is, with what the engine got to in the
// editor and nothing of that file saved; the editor is shown again.
void TestCommands::BatchEngineFails() {
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  TestForm form;
  ShowActive(form);
  for (const PageCase& page : kPages) form.prompts->files << dir.filePath(page.name);
  form.prompts->answers = {QMessageBox::Ok};
  form.on_pump = [](int pump) {
    if (pump == 8) throw QuillmarkError("Out of memory");
  };
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  form.SetBusy(false);  // a failed run leaves the hourglass on
  QCOMPARE(form.errors, QStringList({"Out of memory."}));
  QCOMPARE(form.windowTitle(), QString("Quillmark: beautified b.htm"));
  QCOMPARE(form.Status(), QString("Working: Step 2"));
  // The engine stopped after its second stage: the closing bracket is still guarded.
  QCOMPARE(form.EditorBytes(),
           kBanner10_40 + "\r\n<%\r\nFor i = 1 To 2\r\nx\r\nNext\r\n>>>>%%\r\n");
  QVERIFY(form.Memo()->isVisible());
  QVERIFY(form.CommandsEnabled());
  QCOMPARE(ReadBytes(dir.filePath("beautified a.asp")), Result(kPages[0]));
  QCOMPARE(ReadBytes(dir.filePath("beautified b.htm")), QByteArray("<missing>"));
  QCOMPARE(ReadBytes(dir.filePath("beautified c.html")), QByteArray("<missing>"));
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

// A first file that cannot be read has touched nothing: the editor keeps what it held
// until the next file comes, and the batch goes on.
void TestCommands::BatchFirstFileMissing() {
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("text before");
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::Yes};
  QVERIFY(QFile::remove(dir.filePath("a.asp")));
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);

  QCOMPARE(form.errors,
           QStringList(
               {QString("Cannot open file %1/a.asp: No such file or directory.").arg(dir.path())}));
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(form.EditorBytes(), QByteArray("text before"));
  QCOMPARE(form.windowTitle(), QString(kStartCaption));
  QCOMPARE(form.Status(), QString("a.asp not read"));
  QVERIFY(form.CommandsEnabled());
  QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

// A file with a NUL byte is told, by name, and left alone: no target, the editor as it was;
// the other files of the batch go on.
void TestCommands::BatchPassesOverFilesThatAreNoText() {
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  const QByteArray nul("<%\r\nIf a Then\0\r\nb\r\n", 18);
  const QByteArray notepad("\xFF\xFE<\0p\0>\0", 8);
  WriteBytes(dir.filePath("nul.asp"), nul);
  WriteBytes(dir.filePath("notepad.htm"), notepad);
  TestForm form;
  ShowActive(form);
  form.prompts->files << dir.filePath(kPages[0].name) << dir.filePath("nul.asp")
                      << dir.filePath("notepad.htm") << dir.filePath(kPages[1].name);
  form.prompts->answers = {QMessageBox::Ok};
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);

  QCOMPARE(form.errors,
           QStringList({dir.filePath("nul.asp") + " holds a NUL byte; only text is beautified.",
                        dir.filePath("notepad.htm") +
                            " is UTF-16 text; save it as UTF-8 or ANSI to beautify it."}));
  QCOMPARE(ReadBytes(dir.filePath("beautified a.asp")), Result(kPages[0]));
  QCOMPARE(ReadBytes(dir.filePath("beautified b.htm")), Result(kPages[1]));
  QCOMPARE(ReadBytes(dir.filePath("beautified nul.asp")), QByteArray("<missing>"));
  QCOMPARE(ReadBytes(dir.filePath("beautified notepad.htm")), QByteArray("<missing>"));
  QCOMPARE(ReadBytes(dir.filePath("nul.asp")), nul);
  QCOMPARE(ReadBytes(dir.filePath("notepad.htm")), notepad);
  QCOMPARE(form.EditorBytes(), Result(kPages[1]));
  QCOMPARE(form.windowTitle(), QString("Quillmark: beautified b.htm"));
  QCOMPARE(form.Status(), QString("2 files saved"));
  QVERIFY(form.Memo()->isVisible());
  QVERIFY(form.CommandsEnabled());
}

// A batch whose every file was passed over saved nothing, and says so.
void TestCommands::NothingToSave() {
  QTemporaryDir dir;
  WriteBytes(dir.filePath("nul.asp"), QByteArray("a\0b", 3));
  TestForm form;
  ShowActive(form);
  form.prompts->files << dir.filePath("nul.asp");
  form.prompts->answers = {QMessageBox::Yes};
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  QCOMPARE(form.errors.size(), 1);
  QCOMPARE(form.Status(), QString("Not saved"));
  QCOMPARE(form.findChild<QLabel*>("outcome")->text(), QString("Not saved"));
}

void TestCommands::FullDisk() {
  QTemporaryDir dir;
  const QString disk = dir.filePath("disk");
  QVERIFY(QDir().mkdir(disk));
  const QString mount = "mount -t tmpfs -o size=16k tmpfs '" + disk + "'";
  if (QProcess::execute("unshare", {"-m", "sh", "-c", mount + " 2>/dev/null"}) != 0) {
    QSKIP("no private mount namespace here");
  }
  // The case runs in this program again, inside a namespace of its own with the small disk.
  QProcess inside;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("QUILLMARK_FULL_DISK", disk);
  inside.setProcessEnvironment(environment);
  inside.setProcessChannelMode(QProcess::MergedChannels);
  inside.start("unshare", {"-m", "sh", "-c", mount + " && exec \"$0\" FullDiskInside",
                           QCoreApplication::applicationFilePath()});
  QVERIFY(inside.waitForFinished(60000));
  const QByteArray output = inside.readAll();
  QVERIFY2(inside.exitCode() == 0, output.constData());
  QVERIFY2(output.contains("PASS   : quillmark::TestCommands::FullDiskInside"), output.constData());
}

void TestCommands::FullDiskInside() {
  const QString disk = qEnvironmentVariable("QUILLMARK_FULL_DISK");
  if (disk.isEmpty()) QSKIP("runs inside FullDisk's small disk");
  // About 9 KiB of source and a small old target fill the disk; the result, larger than
  // the source, cannot be written whole.
  QByteArray source;
  while (source.size() < 9000) source += "If a Then\nb\nEnd If\n";
  WriteBytes(disk + "/page.asp", source);
  WriteBytes(disk + "/beautified page.asp", "good earlier target");
  TestForm form;
  ShowActive(form);
  form.prompts->files << disk + "/page.asp";
  form.prompts->answers = {QMessageBox::Yes};
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  QCOMPARE(form.errors, QStringList({"Stream write error: No space left on device."}));
  QCOMPARE(form.Status(), QString("page.asp not saved"));
  QCOMPARE(ReadBytes(disk + "/beautified page.asp"), QByteArray("good earlier target"));
  QCOMPARE(ReadBytes(disk + "/page.asp"), source);
  QCOMPARE(QDir(disk).entryList(QDir::Files | QDir::Hidden),
           QStringList({"beautified page.asp", "page.asp"}));
  QCOMPARE(form.windowTitle(), QString("Quillmark: page.asp"));
  QVERIFY(form.Memo()->isVisible());
  QVERIFY(form.EditorBytes().startsWith(kBanner10_40 + "\r\nIf a Then\r\n  b\r\n"));
}

void TestCommands::BatchMatchesTheCli_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("items");  // menu items clicked first
  QTest::addColumn<QStringList>("options");
  QTest::addColumn<bool>("editor_holds_it");  // false: a character the editor makes a break
  const QDir fixtures(QStringLiteral(QUILLMARK_FIXTURES));
  for (const QString& name : fixtures.entryList({"*.asp"}, QDir::Files, QDir::Name)) {
    for (const QString& folder : {QString("files"), QString("stdin")}) {
      const QString path = fixtures.filePath(folder + "/" + name);
      if (!QFile::exists(path)) continue;
      QTest::newRow(qPrintable(folder + "/" + name))
          << ReadBytes(path) << QStringList() << QStringList() << true;
    }
  }
  const QByteArray page = ReadBytes(fixtures.filePath("stdin/page.asp"));
  // Every fixture again under the other rule set.
  for (const QString& name : fixtures.entryList({"*.asp"}, QDir::Files, QDir::Name)) {
    for (const QString& folder : {QString("files"), QString("stdin")}) {
      const QString path = fixtures.filePath(folder + "/" + name);
      if (!QFile::exists(path)) continue;
      QTest::newRow(qPrintable("structured " + folder + "/" + name))
          << ReadBytes(path) << QStringList({"dostructured"}) << QStringList({"--structured"})
          << true;
    }
  }
  for (const SettingsPair& pair : kSettingsPairs) {
    QTest::newRow(qPrintable(QString("mixed page, ") + pair.name))
        << kMixedPage << pair.items << pair.options << true;
  }
  QTest::newRow("html on") << page << QStringList({"dohtml"}) << QStringList({"--html"}) << true;
  QTest::newRow("html on, two tabs") << page << QStringList({"dohtml", "tab2"})
                                     << QStringList({"--html", "--unit", "tab2"}) << true;
  QTest::newRow("script off, three blanks")
      << page << QStringList({"doscript", "sp3"})
      << QStringList({"--no-script", "--unit", "space3"}) << true;
  QTest::newRow("code page 1252 bytes")
      << QByteArray("If a Then\r\n\xE9\x81\x8D \x93q\x94\xFF\r\nEnd If") << QStringList()
      << QStringList() << true;
  QTest::newRow("a mark before text that is not UTF-8")
      << QByteArray("\xEF\xBB\xBFIf a Then\r\n\xE9\r\nEnd If") << QStringList() << QStringList()
      << true;
  QTest::newRow("UTF-8 line and paragraph separators")
      << QByteArray("If a Then\n\xE2\x80\xA8x\xE2\x80\xA9y\xC3\xA9\nEnd If") << QStringList()
      << QStringList() << false;
  QTest::newRow("lone carriage returns")
      << QByteArray("If a Then\rb\rEnd If\r") << QStringList() << QStringList() << true;
  QTest::newRow("marker beyond a long first line's 4096th character")
      << QByteArray(5000, 'x') + " Quillmark V\r\ny" << QStringList() << QStringList() << true;
}

void TestCommands::BatchMatchesTheCli() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, items);
  QFETCH(QStringList, options);
  QFETCH(bool, editor_holds_it);
  QTemporaryDir dir;
  const QString source = dir.filePath("page.asp");
  WriteBytes(source, bytes);
  TestForm form;
  for (const QString& item : items) form.Item(qPrintable(item))->trigger();
  form.prompts->files << source;
  form.prompts->answers = {QMessageBox::Yes};
  form.BitBtn3Click();
  const QByteArray target = ReadBytes(dir.filePath("beautified page.asp"));
  QCOMPARE(target, CliOutput(options, source));
  if (!editor_holds_it) return;
  // What the editor shows is what was saved, apart from the byte-order mark it does not show.
  const QByteArray mark = "\xEF\xBB\xBF";
  QVERIFY(!form.EditorBytes().startsWith(mark));
  QCOMPARE((target.startsWith(mark) ? mark : QByteArray()) + form.EditorBytes(), target);
}

void TestCommands::ClipboardMatchesTheCli_data() {
  QTest::addColumn<QByteArray>("bytes");
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QStringList>("options");
  const QByteArray page = ReadBytes(QStringLiteral(QUILLMARK_FIXTURES) + "/stdin/page.asp");
  for (const SettingsPair& pair : kSettingsPairs) {
    QTest::newRow(qPrintable(QString("page, ") + pair.name)) << page << pair.items << pair.options;
    QTest::newRow(qPrintable(QString("mixed page, ") + pair.name))
        << kMixedPage << pair.items << pair.options;
  }
  QTest::newRow("lone line feeds, structured")
      << QByteArray("<%\nIf a Then\n  b\nEnd If\n%>") << QStringList({"dostructured"})
      << QStringList({"--structured"});
}

// One click on the clipboard's text gives the bytes the command line gives for a file that
// holds it (plain ASCII, so the clipboard's characters are its bytes).
void TestCommands::ClipboardMatchesTheCli() {
  QFETCH(QByteArray, bytes);
  QFETCH(QStringList, items);
  QFETCH(QStringList, options);
  QTemporaryDir dir;
  const QString source = dir.filePath("page.asp");
  WriteBytes(source, bytes);
  TestForm form;
  for (const QString& item : items) form.Item(qPrintable(item))->trigger();
  SetClipboardText(QString::fromLatin1(bytes));
  form.BitBtn1Click();
  QVERIFY(form.errors.isEmpty());
  QCOMPARE(ClipboardText().toLatin1(), CliOutput(options, source));
}

void TestCommands::CommandsRefusedDuringARun_data() {
  QTest::addColumn<bool>("batch");
  QTest::newRow("during Beautify") << false;
  QTest::newRow("during a batch") << true;
}

void TestCommands::CommandsRefusedDuringARun() {
  QFETCH(bool, batch);
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), kPages[0].bytes);
  TestForm form;
  ShowActive(form);
  SetClipboardText("clipboard text");
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::No};
  bool locked = false;
  form.on_pump = [&](int pump) {
    if (pump != 2) return;
    locked = !form.CommandsEnabled();
    // Clicks waiting for this pass of the loop, and menu commands: all refused.
    PostClick(form.Button("BitBtn1"));
    PostClick(form.Button("BitBtn3"));
    for (const char* name :
         {"PasteandBeautify1", "paste1", "Beautify1", "Copy1", "BeautifyFiles1"}) {
      form.Item(name)->trigger();
    }
    form.Item("doscript")->trigger();  // settings stay live
  };
  if (batch) {
    QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  } else {
    form.Memo1Lines().SetText(kPages[0].bytes.toStdString());
    form.Item("Beautify1")->trigger();
  }
  QVERIFY(locked);
  QCOMPARE(form.pumps, 5);  // one run of the engine
  QCOMPARE(form.prompts->dialogs, batch ? 1 : 0);
  QCOMPARE(ClipboardText(), QString("clipboard text"));
  // Script indentation went off while the run went on, seen by the stage that indents.
  QCOMPARE(form.EditorBytes(), kBanner10_40 + "\r\nIf a Then\r\nb\r\nEnd If\r\n");
  QVERIFY(form.errors.isEmpty());
  QVERIFY(form.CommandsEnabled());

  // Once the run is over the same click is taken.
  form.on_pump = nullptr;
  form.prompts->files.clear();
  PostClick(form.Button("BitBtn3"));
  QCoreApplication::processEvents();
  QCOMPARE(form.prompts->dialogs, batch ? 2 : 1);
}

void TestCommands::LargeTextKeepsTheWindowAlive_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("status");  // when it is done
  QTest::newRow("Paste, Beautify, Copy") << "PasteandBeautify1" << QString();
  QTest::newRow("Beautify") << "Beautify1"
                            << "Working: Step 5";
  QTest::newRow("Paste") << "paste1" << QString();
  QTest::newRow("a batch") << "BeautifyFiles1"
                           << "1 file saved";
}

// A text the editor takes in pieces: between them the window handles its events (commands
// still refused), the status says what it is doing, and the result is the command line's.
void TestCommands::LargeTextKeepsTheWindowAlive() {
  QFETCH(QString, command);
  QFETCH(QString, status);
  // Levels that come back to where they began, so that the result stays the page's size.
  QByteArray page;
  while (page.size() < 3 * kFillPieceChars) {
    page +=
        "<table>\r\n<% If a Then %>\r\n<tr><td>\tcell  </td></tr>\r\n<% End If %>\r\n"
        "</table>\r\n<%\r\nFor i = 1 To 3\r\n    x = \"a  b\"\r\nNext\r\n%>\r\n";
  }
  QTemporaryDir dir;
  const QString source = dir.filePath("page.asp");
  WriteBytes(source, page);
  TestForm form;
  ShowActive(form);
  SetClipboardText(QString::fromLatin1(page));
  if (command == "Beautify1") form.Memo1Lines().SetText(page.toStdString());
  form.prompts->files << source;
  form.prompts->answers = {QMessageBox::Yes};
  int showing = 0;
  int loading = 0;
  bool refused = true;
  QString handled_during;
  const auto* bar = form.findChild<QProgressBar*>("PBar");
  QSet<int> bar_values;
  bool bar_shown = true;
  form.on_pump = [&](int) {
    // The file of a batch goes into the editor in pieces too, before its result does.
    loading += form.Status() == "Working: Loading from file";
    if (form.Status() != "Working: Showing the result") return;
    refused = refused && !form.CommandsEnabled() && form.Memo()->isHidden();
    // The bar moves while the result goes in.
    bar_shown = bar_shown && bar->isVisible();
    bar_values << bar->value();
    if (showing++ == 0) {
      QTimer::singleShot(0, &form, [&] { handled_during = form.Status(); });
    }
  };
  form.Item(qPrintable(command))->trigger();
  QVERIFY2(form.errors.isEmpty(), qPrintable(form.errors.join(' ')));
  QVERIFY2(showing >= 3, qPrintable(QString::number(showing)));
  QVERIFY(refused);
  QCOMPARE(loading >= 3, command == "BeautifyFiles1");
  QCOMPARE(handled_during, QString("Working: Showing the result"));
  QVERIFY(bar_shown);
  QVERIFY2(bar_values.size() >= 2, qPrintable(QString::number(bar_values.size())));
  QVERIFY(bar->isHidden());
  QCOMPARE(form.Status(), status);
  QVERIFY(form.CommandsEnabled());
  QVERIFY(form.Memo()->isVisible());
  if (command == "paste1") {
    QCOMPARE(form.EditorBytes(), page);
    return;
  }
  const QByteArray cli = CliOutput({}, source);
  QCOMPARE(form.EditorBytes(), cli);
  if (command == "PasteandBeautify1") QCOMPARE(ClipboardText().toLatin1(), cli);
  if (command == "BeautifyFiles1") QCOMPARE(ReadBytes(dir.filePath("beautified page.asp")), cli);
  if (command == "BeautifyFiles1") return;

  // The large text before the command goes back in pieces too; the clipboard's own.
  int putting_back = 0;
  form.on_pump = [&](int) { putting_back += form.Status() == "Working: Putting the text back"; };
  form.Item("UndoBeautify1")->trigger();
  QVERIFY(putting_back >= 3 || command == "PasteandBeautify1");  // whose editor was empty
  QCOMPARE(form.EditorBytes(), command == "Beautify1" ? page : QByteArray());
  QCOMPARE(ClipboardText().toLatin1(), page);
}

void TestCommands::UndoBeautify_data() {
  QTest::addColumn<QString>("command");  // a menu item, or the button BitBtn1
  QTest::addColumn<bool>("by_key");      // Ctrl+Z in the editor, else the menu item
  QTest::addColumn<bool>("clipboard_text");
  QTest::newRow("Beautify, menu") << "Beautify1" << false << true;
  QTest::newRow("Beautify, Ctrl+Z") << "Beautify1" << true << true;
  QTest::newRow("Beautify Clipboard, menu") << "BitBtn1" << false << true;
  QTest::newRow("Beautify Clipboard, Ctrl+Z") << "BitBtn1" << true << true;
  QTest::newRow("Paste, Beautify, Copy, menu") << "PasteandBeautify1" << false << true;
  QTest::newRow("Paste, Beautify, Copy, Ctrl+Z") << "PasteandBeautify1" << true << true;
  QTest::newRow("Paste, Beautify, Copy, clipboard without text")
      << "PasteandBeautify1" << false << false;
}

// One step back puts the editor's bytes from before the command back, and after the
// clipboard commands the clipboard's text.
void TestCommands::UndoBeautify() {
  QFETCH(QString, command);
  QFETCH(bool, by_key);
  QFETCH(bool, clipboard_text);
  const bool clipboard_command = command != "Beautify1";
  TestForm form;
  ShowActive(form);
  const QByteArray before = "caf\xE9  <% If a Then %>\r\n\tx = 1\r\n<% End If %>";
  form.Memo1Lines().SetText(before.toStdString());
  const QString on_clipboard = "<%\r\nIf b Then\r\nc\r\nEnd If\r\n%>";
  if (clipboard_text) {
    SetClipboardText(on_clipboard);
  } else {
    QGuiApplication::clipboard()->clear();
  }
  QAction* undo = form.Item("UndoBeautify1");
  QVERIFY(!undo->isEnabled());
  bool offered_during_run = false;
  form.on_pump = [&](int) { offered_during_run = offered_during_run || undo->isEnabled(); };
  if (command == "BitBtn1") {
    QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  } else {
    form.Item(qPrintable(command))->trigger();
  }
  const QByteArray result = form.EditorBytes();
  QVERIFY(result != before);
  QVERIFY(!offered_during_run);
  QVERIFY(undo->isEnabled());
  QCOMPARE(ClipboardText(), clipboard_command ? QString::fromLatin1(result) : on_clipboard);

  if (by_key) {
    QCOMPARE(QApplication::focusWidget(), form.Memo());
    QTest::keyClick(form.Memo(), Qt::Key_Z, Qt::ControlModifier);
  } else {
    undo->trigger();
  }
  QCOMPARE(form.EditorBytes(), before);
  QCOMPARE(ClipboardText(), clipboard_text ? on_clipboard : QString("<no text>"));
  QVERIFY(!undo->isEnabled());
  QVERIFY(!form.UndoOffered());
  QCOMPARE(QApplication::focusWidget(), form.Memo());
  // One step only: Ctrl+Z again finds nothing to take back.
  QTest::keyClick(form.Memo(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(form.EditorBytes(), before);
  QVERIFY(form.errors.isEmpty());
}

// What is typed after a beautify is the editor's own to undo; the step back is gone.
void TestCommands::TypingKeepsTheEditorsOwnUndo() {
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("If a Then\r\nb\r\nEnd If");
  form.Item("Beautify1")->trigger();
  const QByteArray result = form.EditorBytes();
  QVERIFY(form.UndoOffered());
  QTest::keyClicks(form.Memo(), "xy");
  QCOMPARE(form.EditorBytes(), "xy" + result);
  QVERIFY(!form.UndoOffered());
  QVERIFY(!form.Item("UndoBeautify1")->isEnabled());
  QTest::keyClick(form.Memo(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(form.EditorBytes(), result);
}

void TestCommands::NoUndoForALargeText_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QByteArray>("editor");
  QTest::addColumn<QString>("clipboard");
  QTest::addColumn<QString>("message");
  const QString editor_text = "No Undo Beautify: the editor's text was above 10 characters";
  QTest::newRow("Beautify, the editor's text")
      << "Beautify1" << QByteArray("If a Then b") << "c" << editor_text;
  QTest::newRow("Paste, Beautify, Copy, the clipboard's text")
      << "PasteandBeautify1" << QByteArray("a") << "If c Then d"
      << "No Undo Beautify: the clipboard's text was above 10 characters";
  // The text the editor held before the command is the one kept, not the smaller new one.
  QTest::newRow("Beautify Clipboard, the editor's text")
      << "BitBtn1" << QByteArray("If a Then b") << "c" << editor_text;
}

// Above the limit nothing is kept: the item stays off, the outcome says why, and an older
// step back does not outlive the command.
void TestCommands::NoUndoForALargeText() {
  QFETCH(QString, command);
  QFETCH(QByteArray, editor);
  QFETCH(QString, clipboard);
  QFETCH(QString, message);
  TestForm form;
  ShowActive(form);
  form.SetUndoLimit(10);
  form.Memo1Lines().SetText("x");
  form.Item("Beautify1")->trigger();
  QVERIFY(form.UndoOffered());
  form.Memo1Lines().SetText(editor.toStdString());
  SetClipboardText(clipboard);
  if (command == "BitBtn1") {
    QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  } else {
    form.Item(qPrintable(command))->trigger();
  }
  QVERIFY(form.errors.isEmpty());
  QVERIFY(!form.UndoOffered());
  QVERIFY(!form.Item("UndoBeautify1")->isEnabled());
  const auto* outcome = form.findChild<QLabel*>("outcome");
  QVERIFY(outcome->isVisible());
  QCOMPARE(outcome->text(), message);
  QCOMPARE(form.Status(), outcome->text());
}

void TestCommands::WhatEndsTheStepBack_data() {
  QTest::addColumn<QString>("next");
  QTest::addColumn<bool>("offered");
  QTest::newRow("Copy All keeps it") << "Copy1" << true;
  QTest::newRow("Paste ends it") << "paste1" << false;
  QTest::newRow("a batch ends it") << "BeautifyFiles1" << false;
  QTest::newRow("Beautify again takes its place") << "Beautify1" << true;
}

void TestCommands::WhatEndsTheStepBack() {
  QFETCH(QString, next);
  QFETCH(bool, offered);
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), "If a Then\r\nb\r\nEnd If\r\n");
  TestForm form;
  ShowActive(form);
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::No};
  SetClipboardText("pasted");
  form.Memo1Lines().SetText("If x Then\r\ny\r\nEnd If");
  form.Item("Beautify1")->trigger();
  const QByteArray first = form.EditorBytes();
  form.moment = kLater;
  form.Item(qPrintable(next))->trigger();
  QCOMPARE(form.UndoOffered(), offered);
  QCOMPARE(form.Item("UndoBeautify1")->isEnabled(), offered);
  if (!offered) return;
  const QByteArray before_undo = form.EditorBytes();
  form.Item("UndoBeautify1")->trigger();
  // One level: after a second Beautify the step back leads to the first one's result.
  QCOMPARE(form.EditorBytes(),
           next == "Beautify1" ? first : QByteArray("If x Then\r\ny\r\nEnd If"));
  QVERIFY(before_undo != form.EditorBytes());
}

void TestCommands::UnmatchedConstructsListed_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QStringList>("items");
  QTest::addColumn<QStringList>("rows");
  QTest::addColumn<int>("last_line");  // of the editor, from 0, that the last row leads to
  QTest::addColumn<QString>("outcome");
  const QStringList script_only = {"Line 3: 'If' has no 'End If'"};
  const QStringList with_html = {"Line 3: 'If' has no 'End If'",
                                 "Line 6: '<table>' has no '</table>'"};
  QTest::newRow("Beautify") << "Beautify1" << QStringList({"dostructured"}) << script_only << 2
                            << "1 unmatched construct";
  QTest::newRow("Beautify, HTML indentation")
      << "Beautify1" << QStringList({"dostructured", "dohtml"}) << with_html << 5
      << "2 unmatched constructs";
  QTest::newRow("Paste, Beautify, Copy")
      << "PasteandBeautify1" << QStringList({"dostructured", "dohtml"}) << with_html << 5
      << "2 unmatched constructs";
  // A file's rows give its own lines, as quillmark-cli --warn does; the banner is not one.
  QTest::newRow("a batch") << "BeautifyFiles1" << QStringList({"dostructured"})
                           << QStringList({"a.asp, line 2: 'If' has no 'End If'"}) << 2
                           << "1 file saved; 1 unmatched construct";
  // The classic rules check nothing: the window is as it always was.
  QTest::newRow("classic rules") << "Beautify1" << QStringList({"dohtml"}) << QStringList() << -1
                                 << QString();
  QTest::newRow("classic rules, a batch")
      << "BeautifyFiles1" << QStringList() << QStringList() << -1 << "1 file saved";
}

// With the structured rules, what does not match is listed below the editor, counted in the
// outcome, and a row chosen puts the caret on its line.
void TestCommands::UnmatchedConstructsListed() {
  QFETCH(QString, command);
  QFETCH(QStringList, items);
  QFETCH(QStringList, rows);
  QFETCH(int, last_line);
  QFETCH(QString, outcome);
  const QByteArray page = "<%\r\nIf a Then\r\nb = 1\r\n%>\r\n<table>\r\n<tr><td>x</td></tr>\r\n";
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), page);
  TestForm form;
  ShowActive(form);
  for (const QString& item : items) form.Item(qPrintable(item))->trigger();
  form.Memo1Lines().SetText(page.toStdString());
  SetClipboardText(QString::fromLatin1(page));
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::Yes};
  form.Item(qPrintable(command))->trigger();
  QVERIFY(form.errors.isEmpty());

  const auto* panel = form.findChild<QListWidget*>("Unmatched");
  QVERIFY(panel != nullptr);
  QStringList shown;
  for (int i = 0; i < panel->count(); ++i) shown << panel->item(i)->text();
  QCOMPARE(shown, rows);
  QCOMPARE(panel->isVisible(), !rows.isEmpty());
  const auto* told = form.findChild<QLabel*>("outcome");
  QCOMPARE(told->isVisible(), !outcome.isEmpty());
  if (!outcome.isEmpty()) QCOMPARE(told->text(), outcome);
  if (rows.isEmpty()) return;
  // The panel lies below the editor.
  QVERIFY(panel->geometry().top() >= form.Memo()->mapTo(&form, QPoint(0, 0)).y());

  form.Memo()->moveCursor(QTextCursor::End);
  QListWidgetItem* last = panel->item(panel->count() - 1);
  QTest::mouseClick(panel->viewport(), Qt::LeftButton, {}, panel->visualItemRect(last).center());
  QCOMPARE(form.Memo()->textCursor().blockNumber(), last_line);
  QCOMPARE(form.Memo()->textCursor().positionInBlock(), 0);
  QCOMPARE(QApplication::focusWidget(), form.Memo());

  // A next run that finds everything matched takes the panel away.
  form.Memo1Lines().SetText("<%\r\nIf a Then\r\nb\r\nEnd If\r\n%>");
  form.Item("Beautify1")->trigger();
  QCOMPARE(panel->count(), 0);
  QVERIFY(panel->isHidden());
  QVERIFY(!told->isVisible());
}

void TestCommands::UndoLeavesANewerClipboard_data() {
  QTest::addColumn<QString>("command");
  QTest::addColumn<QString>("copied_since");  // empty: nothing copied since
  QTest::addColumn<QString>("clipboard_after");
  QTest::addColumn<QString>("outcome");
  const QString left = "Undo Beautify left the clipboard as it is: it changed since";
  QTest::newRow("untouched since") << "BitBtn1" << QString() << "If b Then c" << QString();
  QTest::newRow("a note copied since") << "BitBtn1"
                                       << "a note"
                                       << "a note" << left;
  QTest::newRow("a note copied since, menu item") << "PasteandBeautify1"
                                                  << "a note"
                                                  << "a note" << left;
  QTest::newRow("emptied since") << "BitBtn1"
                                 << "<empty>"
                                 << "<no text>" << left;
}

// The clipboard goes back only while it holds what the command put there: what was copied
// since is the user's newer text. The editor goes back in either case.
void TestCommands::UndoLeavesANewerClipboard() {
  QFETCH(QString, command);
  QFETCH(QString, copied_since);
  QFETCH(QString, clipboard_after);
  QFETCH(QString, outcome);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("before");
  SetClipboardText("If b Then c");
  if (command == "BitBtn1") {
    QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  } else {
    form.Item(qPrintable(command))->trigger();
  }
  QVERIFY(form.UndoOffered());
  if (copied_since == "<empty>") {
    QGuiApplication::clipboard()->clear();
  } else if (!copied_since.isEmpty()) {
    SetClipboardText(copied_since);
  }
  form.Item("UndoBeautify1")->trigger();
  QCOMPARE(form.EditorBytes(), QByteArray("before"));
  QCOMPARE(ClipboardText(), clipboard_after);
  const auto* told = form.findChild<QLabel*>("outcome");
  QCOMPARE(told->isVisible(), !outcome.isEmpty());
  QCOMPARE(told->text(), outcome);
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::UndoPutsBackEveryFormOfTheClipboard_data() {
  QTest::addColumn<QStringList>("formats");
  QTest::addColumn<QList<QByteArray>>("data");
  QTest::newRow("an image") << QStringList{"image/png"}
                            << QList<QByteArray>{QByteArray("\x89PNG\r\n\x1a\n\0\0", 10)};
  QTest::newRow("rich text and its plain text")
      << QStringList{"text/html", "text/plain"} << QList<QByteArray>{"<b>If</b> a", "If a"};
  QTest::newRow("a program's own form")
      << QStringList{"application/x-orven-note"} << QList<QByteArray>{"note"};
  QTest::newRow("empty") << QStringList{} << QList<QByteArray>{};
  // What an X11 clipboard lists besides its MIME types is the selection's own, not data.
  QTest::newRow("a selection target among them")
      << QStringList{"TARGETS", "text/plain"} << QList<QByteArray>{"image/png", "If a"};
}

// What the clipboard held before "Beautify Clipboard" comes back whole, whatever its forms.
void TestCommands::UndoPutsBackEveryFormOfTheClipboard() {
  QFETCH(QStringList, formats);
  QFETCH(QList<QByteArray>, data);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText("before");
  if (formats.isEmpty()) {
    QGuiApplication::clipboard()->clear();
  } else {
    auto* held = new QMimeData;
    for (qsizetype i = 0; i < formats.size(); ++i) held->setData(formats[i], data[i]);
    QGuiApplication::clipboard()->setMimeData(held);
  }
  QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  QVERIFY(form.UndoOffered());
  form.Item("UndoBeautify1")->trigger();
  QCOMPARE(form.EditorBytes(), QByteArray("before"));
  const QMimeData* back = QGuiApplication::clipboard()->mimeData();
  QStringList back_formats = back != nullptr ? back->formats() : QStringList();
  QStringList kept;
  for (qsizetype i = 0; i < formats.size(); ++i) {
    if (!formats[i].contains('/')) continue;
    kept << formats[i];
    QCOMPARE(back->data(formats[i]), data[i]);
  }
  QCOMPARE(back_formats, kept);
  QVERIFY(!form.findChild<QLabel*>("outcome")->isVisible());
  QVERIFY(form.errors.isEmpty());
}

void TestCommands::RefusedCommandEndsTheStepBack_data() {
  QTest::addColumn<QString>("refused");
  QTest::newRow("Paste, Beautify, Copy") << "PasteandBeautify1";
  QTest::newRow("Beautify Clipboard") << "BitBtn1";
  QTest::newRow("Paste") << "paste1";
}

// A command refused for a clipboard too large leaves the editor as it was, and ends the step
// back: taken after it, it would put an old text over the large one on the clipboard.
void TestCommands::RefusedCommandEndsTheStepBack() {
  QFETCH(QString, refused);
  TestForm form;
  ShowActive(form);
  SetClipboardText("If a Then b");
  form.Item("PasteandBeautify1")->trigger();
  QVERIFY(form.UndoOffered());
  const QByteArray result = form.EditorBytes();
  const QString large(100, QLatin1Char('x'));
  SetClipboardText(large);
  form.Memo1Lines().SetCapacity(50);
  if (refused == "BitBtn1") {
    QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  } else {
    form.Item(qPrintable(refused))->trigger();
  }
  QCOMPARE(form.errors, QStringList({"Text exceeds memo capacity."}));
  QCOMPARE(form.EditorBytes(), result);
  QVERIFY(!form.UndoOffered());
  QVERIFY(!form.Item("UndoBeautify1")->isEnabled());
  QTest::keyClick(form.Memo(), Qt::Key_Z, Qt::ControlModifier);
  QCOMPARE(ClipboardText(), large);
}

void TestCommands::DropIsACopy_data() {
  QTest::addColumn<int>("possible");  // Qt::DropActions
  QTest::addColumn<int>("proposed");
  QTest::addColumn<bool>("taken");
  QTest::newRow("copy proposed") << int(Qt::CopyAction) << int(Qt::CopyAction) << true;
  QTest::newRow("move proposed, copy possible")
      << int(Qt::MoveAction | Qt::CopyAction) << int(Qt::MoveAction) << true;
  QTest::newRow("link proposed, copy possible")
      << int(Qt::LinkAction | Qt::CopyAction) << int(Qt::LinkAction) << true;
  QTest::newRow("move only") << int(Qt::MoveAction) << int(Qt::MoveAction) << false;
}

// The window only reads dropped files: whatever the source proposes, the drop is a copy, so
// that no file manager takes it as leave to delete or move the originals.
void TestCommands::DropIsACopy() {
  QFETCH(int, possible);
  QFETCH(int, proposed);
  QFETCH(bool, taken);
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), "If a Then\r\nb\r\nEnd If\r\n");
  TestForm form;
  ShowActive(form);
  form.prompts->answers = {QMessageBox::No};
  QMimeData dragged;
  dragged.setUrls({QUrl::fromLocalFile(dir.filePath("a.asp"))});
  for (QWidget* landing : {form.findChild<QWidget*>("Panel1"), form.Memo()->viewport()}) {
    const QPoint at(landing->width() / 2, landing->height() / 2);
    QDragEnterEvent enter(at, Qt::DropActions(possible), &dragged, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(landing, &enter);
    QDropEvent drop(at, Qt::DropActions(possible), &dragged, Qt::LeftButton, Qt::NoModifier);
    drop.setDropAction(Qt::DropAction(proposed));
    QApplication::sendEvent(landing, &drop);
    QCOMPARE(enter.isAccepted(), taken);
    if (taken) {
      QVERIFY(drop.isAccepted());
      QCOMPARE(enter.dropAction(), Qt::CopyAction);
      QCOMPARE(drop.dropAction(), Qt::CopyAction);
    }
  }
  QCoreApplication::processEvents();
  QTRY_COMPARE(form.prompts->asked.size(), taken ? 2 : 0);
  QCOMPARE(ReadBytes(dir.filePath("a.asp")), QByteArray("If a Then\r\nb\r\nEnd If\r\n"));
}

void TestCommands::NoBusyCursorOverTheQuestions_data() {
  QTest::addColumn<QStringList>("files");
  QTest::addColumn<int>("answer");
  QTest::newRow("one file, Yes") << QStringList{"a.asp"} << int(QMessageBox::Yes);
  QTest::newRow("two files, OK") << QStringList{"a.asp", "b.htm"} << int(QMessageBox::Ok);
  QTest::newRow("two files, Cancel") << QStringList{"a.asp", "b.htm"} << int(QMessageBox::Cancel);
}

// The open dialog and the autosave question wait for the user: the busy cursor shows only
// once the files are worked on.
void TestCommands::NoBusyCursorOverTheQuestions() {
  QFETCH(QStringList, files);
  QFETCH(int, answer);
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  TestForm form;
  ShowActive(form);
  for (const QString& name : files) form.prompts->files << dir.filePath(name);
  form.prompts->answers = {QMessageBox::StandardButton(answer)};
  bool busy_while_working = false;
  form.on_pump = [&](int) {
    busy_while_working = busy_while_working || QApplication::overrideCursor() != nullptr;
  };
  QTest::mouseClick(form.Button("BitBtn3"), Qt::LeftButton);
  QCOMPARE(form.prompts->dialogs, 1);
  QCOMPARE(form.prompts->asked.size(), 1);
  QCOMPARE(form.prompts->busy_while_asking, 0);
  QCOMPARE(busy_while_working, answer != QMessageBox::Cancel);
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

// A read-only page gives a result its owner may write: the next batch replaces it.
void TestCommands::ResultOfAReadOnlySource() {
  QTemporaryDir dir;
  const QString source = dir.filePath("a.asp");
  WriteBytes(source, kPages[0].bytes);
  QVERIFY(QFile::setPermissions(source, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QString target = dir.filePath("beautified a.asp");
  TestForm form;
  ShowActive(form);
  for (int run = 0; run < 2; ++run) {
    form.prompts->answers = {QMessageBox::Yes};
    form.BeautifyFiles({source});
    QVERIFY(form.errors.isEmpty());
    QCOMPARE(ReadBytes(target), Result(kPages[0]));
    QVERIFY(QFileInfo(target).permissions() & QFile::WriteOwner);
    QCOMPARE(QFileInfo(target).permissions() & QFile::ReadOther, QFile::ReadOther);
  }
}

void TestCommands::ChangedLinesMarked_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("Beautify") << "Beautify1";
  QTest::newRow("Beautify Clipboard") << "BitBtn1";
  QTest::newRow("Paste, Beautify, Copy") << "PasteandBeautify1";
  QTest::newRow("a batch") << "BeautifyFiles1";
}

// After a command the gutter marks the lines it changed, the banner among them; F8 and
// Shift+F8 go from one run of them to the next, until the text is edited.
void TestCommands::ChangedLinesMarked() {
  QFETCH(QString, command);
  const QByteArray page = "If a Then\nb\nEnd If\nIf c Then\nd\nEnd If\n";
  QTemporaryDir dir;
  WriteBytes(dir.filePath("a.asp"), page);
  TestForm form;
  ShowActive(form);
  form.Memo1Lines().SetText(page.toStdString());
  SetClipboardText(QString::fromLatin1(page));
  form.prompts->files << dir.filePath("a.asp");
  form.prompts->answers = {QMessageBox::No};
  QAction* next = form.Item("NextChange1");
  QAction* previous = form.Item("PreviousChange1");
  QVERIFY(!next->isEnabled() && !previous->isEnabled());
  bool offered_during_run = false;
  form.on_pump = [&](int) { offered_during_run = offered_during_run || next->isEnabled(); };
  if (command == "BitBtn1") {
    QTest::mouseClick(form.Button("BitBtn1"), Qt::LeftButton);
  } else {
    form.Item(qPrintable(command))->trigger();
  }
  QVERIFY(form.errors.isEmpty());
  QVERIFY(!offered_during_run);
  auto* memo = form.findChild<MemoEditor*>("Memo1");
  QVERIFY(memo != nullptr);
  QList<int> marked;
  for (std::size_t i = 0; i < memo->ChangedLines().size(); ++i) {
    if (memo->ChangedLines()[i]) marked << static_cast<int>(i);
  }
  QCOMPARE(marked, QList<int>({0, 2, 5}));
  QVERIFY(next->isEnabled() && previous->isEnabled());

  memo->setTextCursor(QTextCursor(memo->document()));
  const QList<std::pair<bool, int>> steps = {{true, 2},  {true, 5},  {true, 5},
                                             {false, 2}, {false, 0}, {false, 0}};
  for (const auto& [forward, line] : steps) {
    QTest::keyClick(memo, Qt::Key_F8, forward ? Qt::NoModifier : Qt::ShiftModifier);
    QCOMPARE(memo->textCursor().blockNumber(), line);
    QCOMPARE(QApplication::focusWidget(), memo);
  }
  QTest::keyClicks(memo, "x");
  QVERIFY(!memo->HasChanges());
  QVERIFY(!next->isEnabled() && !previous->isEnabled());
  QTest::keyClick(memo, Qt::Key_F8);
  QCOMPARE(memo->textCursor().blockNumber(), 0);
}

// Files given at start-up go through the batch as a drop of them does, once the event loop
// runs: one question, each saved; a folder among them refuses them all.
void TestCommands::GivenFilesAreADrop() {
  QTemporaryDir dir;
  for (const PageCase& page : kPages) WriteBytes(dir.filePath(page.name), page.bytes);
  QVERIFY(QDir(dir.path()).mkdir("pages"));
  TestForm form;
  ShowActive(form);
  form.prompts->answers = {QMessageBox::Ok};
  form.TakeGivenFiles({dir.filePath("a.asp"), dir.filePath("c.html")});
  QVERIFY(form.prompts->asked.isEmpty());  // not before the loop runs
  QTRY_COMPARE(form.prompts->asked.size(), 1);
  QTRY_VERIFY(form.CommandsEnabled());
  QCOMPARE(form.prompts->dialogs, 0);
  QCOMPARE(ReadBytes(dir.filePath("beautified a.asp")), Result(kPages[0]));
  QCOMPARE(ReadBytes(dir.filePath("beautified c.html")), Result(kPages[2]));
  QCOMPARE(form.Status(), QString("2 files saved"));
  QVERIFY(form.errors.isEmpty());

  form.TakeGivenFiles({dir.filePath("b.htm"), dir.filePath("pages")});
  QTRY_COMPARE(form.errors.size(), 1);
  QCOMPARE(form.errors.front(),
           dir.filePath("pages") + " is a folder; only files can be beautified.");
  QCOMPARE(form.prompts->asked.size(), 1);
  QCOMPARE(ReadBytes(dir.filePath("beautified b.htm")), QByteArray("<missing>"));
}

void TestCommands::OutcomeFitsTheWindow_data() {
  QTest::addColumn<int>("width");  // of the window; 0: as it starts
  QTest::addColumn<bool>("whole");
  QTest::newRow("as it starts") << 0 << true;
  QTest::newRow("wider") << 1200 << true;
  QTest::newRow("narrow") << 380 << false;
}

// The outcome reaches from the bar's place to the panel's right margin as the window is
// resized; what does not fit is cut with an ellipsis, and the tooltip holds the whole text.
void TestCommands::OutcomeFitsTheWindow() {
  QFETCH(int, width);
  QFETCH(bool, whole);
  QTemporaryDir dir;
  for (const char* name : {"a.asp", "b.asp", "c.asp", "d.asp"}) WriteBytes(dir.filePath(name), "x");
  TestForm form;
  ShowActive(form);
  if (width > 0) form.resize(width, form.height());
  QCoreApplication::processEvents();
  form.prompts->answers = {QMessageBox::Ok};
  QVERIFY(QFile::remove(dir.filePath("b.asp")));
  QVERIFY(QFile::remove(dir.filePath("c.asp")));
  form.BeautifyFiles(
      {dir.filePath("a.asp"), dir.filePath("b.asp"), dir.filePath("c.asp"), dir.filePath("d.asp")});
  const QString text = "2 files saved; b.asp, c.asp not read";
  auto* outcome = form.findChild<OutcomeLabel*>("outcome");
  QVERIFY(outcome != nullptr);
  QVERIFY(outcome->isVisible());
  QCOMPARE(outcome->text(), text);
  QCOMPARE(outcome->toolTip(), text);
  const auto* panel = form.findChild<QWidget*>("Panel1");
  const auto* bar = form.findChild<QWidget*>("PBar");
  QCOMPARE(outcome->x(), bar->x());
  QCOMPARE(panel->width() - outcome->geometry().right() - 1, 12);
  QCOMPARE(outcome->ShownText() == text, whole);
  if (!whole) QVERIFY(outcome->ShownText().endsWith(QChar(0x2026)));
}

// In a batch each row gives its file's own lines; the rows of files the editor no longer
// holds are greyed and lead nowhere, the last file's lead to its lines in the editor.
void TestCommands::UnmatchedRowsOfABatch() {
  QTemporaryDir dir;
  WriteBytes(dir.filePath("un1.asp"), "<%\r\nIf a Then\r\nb\r\n%>\r\n");
  // A page with a banner of an earlier run keeps its line count: the new one takes its place.
  WriteBytes(dir.filePath("un2.asp"),
             kBanner10_40 + "\r\n<%\r\nx = 1\r\nFor i = 1 To 3\r\ny\r\n%>\r\n");
  TestForm form;
  ShowActive(form);
  form.Item("dostructured")->trigger();
  form.prompts->answers = {QMessageBox::Ok};
  form.BeautifyFiles({dir.filePath("un1.asp"), dir.filePath("un2.asp")});
  QVERIFY(form.errors.isEmpty());
  auto* panel = form.findChild<QListWidget*>("Unmatched");
  QCOMPARE(panel->count(), 2);
  QCOMPARE(panel->item(0)->text(), QString("un1.asp, line 2: 'If' has no 'End If'"));
  QCOMPARE(panel->item(1)->text(), QString("un2.asp, line 4: 'For' has no 'Next'"));
  QVERIFY(!(panel->item(0)->flags() & Qt::ItemIsEnabled));
  QVERIFY(!panel->item(0)->toolTip().isEmpty());
  QVERIFY(panel->item(1)->flags() & Qt::ItemIsEnabled);
  QCOMPARE(UnmatchedPanel::LineOf(panel->item(0)), -1);
  QCOMPARE(UnmatchedPanel::LineOf(panel->item(1)), 3);
  form.Memo()->moveCursor(QTextCursor::End);
  QTest::mouseClick(panel->viewport(), Qt::LeftButton, {},
                    panel->visualItemRect(panel->item(0)).center());
  QCOMPARE(form.Memo()->textCursor().blockNumber(), form.Memo()->blockCount() - 1);
  QTest::mouseClick(panel->viewport(), Qt::LeftButton, {},
                    panel->visualItemRect(panel->item(1)).center());
  QCOMPARE(form.Memo()->textCursor().blockNumber(), 3);
  QCOMPARE(form.Memo()->textCursor().block().text(), QString("For i = 1 To 3"));
}

void TestCommands::UnmatchedRowsEndWithTheirText_data() {
  QTest::addColumn<QString>("then");
  QTest::newRow("a key typed") << "type";
  QTest::newRow("the structured rules turned off") << "classic";
  QTest::newRow("Undo Beautify") << "undo";
}

// The rows name lines of the text as the command left it: an edit, or rules that find
// nothing unmatched, take them away.
void TestCommands::UnmatchedRowsEndWithTheirText() {
  QFETCH(QString, then);
  TestForm form;
  ShowActive(form);
  form.Item("dostructured")->trigger();
  form.Memo1Lines().SetText("<%\r\nIf a Then\r\nb\r\n%>");
  form.Item("Beautify1")->trigger();
  auto* panel = form.findChild<QListWidget*>("Unmatched");
  QCOMPARE(panel->count(), 1);
  QVERIFY(panel->isVisible());
  if (then == "type") QTest::keyClicks(form.Memo(), "x");
  if (then == "classic") form.Item("dostructured")->trigger();
  if (then == "undo") form.Item("UndoBeautify1")->trigger();
  QCOMPARE(panel->count(), 0);
  QVERIFY(panel->isHidden());
  // Turned on again, the rules find nothing until the next command runs.
  if (then == "classic") {
    form.Item("dostructured")->trigger();
    QCOMPARE(panel->count(), 0);
  }
}

void TestCommands::ResultTooLargeStopsTheRun_data() {
  QTest::addColumn<QString>("command");
  QTest::newRow("Beautify") << "Beautify1";
  QTest::newRow("Paste, Beautify, Copy") << "PasteandBeautify1";
  QTest::newRow("a batch") << "BeautifyFiles1";
}

// A page that fits the editor but whose result grows far past it is stopped inside the
// engine's fourth stage, as soon as the result's lines cannot fit, not once the result is
// built whole: no Pump comes after the fourth stage's status. The editor keeps a text it can
// hold and the clipboard what it held.
void TestCommands::ResultTooLargeStopsTheRun() {
  QFETCH(QString, command);
  // Thirty levels deep at two tabs a level: 576 characters give a result of over 2300.
  QByteArray page = "<%\r\n";
  for (int i = 0; i < 30; ++i) page += "If a Then\r\n";
  for (int i = 0; i < 30; ++i) page += "End If\r\n";
  page += "%>";
  QTemporaryDir dir;
  WriteBytes(dir.filePath("deep.asp"), page);
  TestForm form;
  ShowActive(form);
  form.Item("tab2")->trigger();
  form.Memo1Lines().SetCapacity(700);
  form.Memo1Lines().SetText(page.toStdString());
  SetClipboardText(QString::fromLatin1(page));
  form.prompts->files << dir.filePath("deep.asp");
  form.prompts->answers = {QMessageBox::Yes};
  QStringList statuses;
  form.on_pump = [&](int) { statuses << form.Status(); };
  form.Item(qPrintable(command))->trigger();
  form.SetBusy(false);  // a failed run leaves the hourglass on
  QCOMPARE(form.errors, QStringList({"Text exceeds memo capacity."}));
  QVERIFY(!statuses.isEmpty());
  QCOMPARE(statuses.back(), QString("Working: Step 3"));
  QVERIFY(!statuses.contains("Working: Step 4"));
  QCOMPARE(form.EditorBytes(), page);
  QVERIFY(form.Memo()->isVisible());
  QCOMPARE(QGuiApplication::clipboard()->text(), QString::fromLatin1(page));
  QCOMPARE(ReadBytes(dir.filePath("beautified deep.asp")), QByteArray("<missing>"));
  // A result of exactly the capacity is no reason to stop: it runs to its end and fits.
  form.Memo1Lines().SetCapacity(kMemoCapacity);
  form.Item("Beautify1")->trigger();
  const std::size_t length = form.Memo1Lines().Length();
  form.errors.clear();
  form.Memo1Lines().SetText(page.toStdString());
  form.Memo1Lines().SetCapacity(length);
  form.Item("Beautify1")->trigger();
  QVERIFY(form.errors.isEmpty());
  QCOMPARE(form.Memo1Lines().Length(), length);
}

// A target name too long for the screen is cut in the middle: its folder's start and the
// file's own name stay; a name that fits is asked whole (the other tests' questions).
void TestCommands::LongTargetNameInTheQuestion() {
  QTemporaryDir dir;
  QString folder = dir.path();
  for (int i = 0; i < 8; ++i) {
    folder += "/" + QString(60, QChar('a' + i));
    QVERIFY(QDir().mkpath(folder));
  }
  const QString source = folder + "/page.asp";
  WriteBytes(source, "x");
  TestForm form;
  ShowActive(form);
  form.prompts->answers = {QMessageBox::No};
  form.BeautifyFiles({source});
  QCOMPARE(form.prompts->asked.size(), 1);
  const QString text = form.prompts->asked.front().text;
  const QString start = "\rAutosave file as \"";
  const QString end = "/beautified page.asp\" when done?!\r ";
  QVERIFY2(text.startsWith(start + dir.path().left(4)), qPrintable(text));
  QVERIFY2(text.endsWith(end), qPrintable(text));
  QVERIFY(text.contains(QChar(0x2026)));
  const QString name = text.mid(start.size(), text.size() - start.size() - end.size());
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  QVERIFY(metrics.horizontalAdvance(name) <= form.screen()->availableGeometry().width());
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestCommands)
#include "mainform_commands_test.moc"
