// The main window: caption, layout, menus and their marks, the settings the engine gets,
// the progress display, the about box, the command lock and Exit.
#include "app/mainform.h"

#include <algorithm>
#include <iterator>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include "app/placement.h"
#include "app/splash.h"
#include "app/startup.h"
#include "engine/error.h"
#include "engine/staged_driver.h"

namespace quillmark {

namespace {

// Object names of the indent-unit items in menu order. MarkedUnits reports marks in this order,
// and Menus uses the list to decide which items must share the action group, so a new unit has to
// be added here and in the group size checked there.
const char* const kUnitItems[] = {"sp1", "sp2", "sp3", "tab1", "tab2"};

// Finds a menu item or separator by its object name. A missing name ends the whole test program
// through qFatal instead of failing one test, which is why callers use the result without a null
// check.
QAction* Item(const TForm1& form, const char* name) {
  auto* item = form.findChild<QAction*>(name);
  if (item == nullptr) qFatal("no menu item %s", name);
  return item;
}

// Returns a list rather than one name, so that no mark at all, or two marks at once, shows up as a
// mismatch against the one-element lists the tests expect.
QStringList MarkedUnits(const TForm1& form) {
  QStringList marked;
  for (const char* name : kUnitItems) {
    if (Item(form, name)->isChecked()) marked << name;
  }
  return marked;
}

// Records what the user sees at each status text the engine reports.
class WatchedForm : public TForm1 {
 public:
  // One snapshot per status text. The defaulted comparison lets a test check a whole run's list of
  // snapshots with a single QCOMPARE.
  struct Seen {
    QString status;
    int bar;
    bool bar_shown;
    bool busy;
    bool operator==(const Seen&) const = default;
  };
  QList<Seen> seen;
  int pumps = 0;

  // The base class runs first, so the label already holds the new text when the snapshot is taken.
  // The bar and the cursor are recorded as they stand at that moment, before the engine makes its
  // next call.
  void SetStatus(std::string_view text) override {
    TForm1::SetStatus(text);
    const auto* bar = findChild<QProgressBar*>("PBar");
    // Qt returns null when no override cursor is set, so the pointer is tested before its shape is
    // read.
    const QCursor* cursor = QApplication::overrideCursor();
    seen.append({findChild<QLabel*>("info")->text(), bar->value(), bar->isVisible(),
                 cursor != nullptr && cursor->shape() == Qt::WaitCursor});
  }
  void Pump() override {
    ++pumps;
    TForm1::Pump();
  }
};

// The window's progress display, failing at the third Pump of a run.
class FailingSink : public TBeautifyProgress {
 public:
  // Keeps a reference, so the form must outlive the sink. The calls are passed on to the form, so
  // a failed run leaves real traces in the window for the test to look at.
  explicit FailingSink(TForm1& form) : form_(form) {}
  void SetBusy(bool on) override { form_.SetBusy(on); }
  void SetStatus(std::string_view text) override { form_.SetStatus(text); }
  void SetBarVisible(bool visible) override { form_.SetBarVisible(visible); }
  void StepBar() override { form_.StepBar(); }
  void Pump() override {
    // The first two calls reach the form and the third throws before it does. The count is never
    // reset, so one sink fails once: a fourth call would pass through again.
    if (++pumps_ == 3) throw QuillmarkError("Out of memory");
    form_.Pump();
  }

 private:
  TForm1& form_;
  int pumps_ = 0;
};

// Runs QApplication's event loop until the window ends it, or five seconds pass.
int RunLoopUntilEnded() {
  // The code 99 stands apart from the 0 the callers expect, so a window that never ends the loop
  // gives a failed comparison instead of a test run that hangs.
  QTimer::singleShot(5000, [] { QCoreApplication::exit(99); });
  return QCoreApplication::exec();
}

}  // namespace

class TestMainForm : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void CaptionAndTitle();
  void Layout();
  void ButtonsFitTheirText();
  void TabStopIsEightColumns();
  void FitOnScreen_data();
  void FitOnScreen();
  void WindowsStayOnScreen();
  void Editor();
  void Menus_data();
  void Menus();
  void MenuOrder();
  void IndentGroupIsExclusive();
  void IndentMarksChangeInOrder_data();
  void IndentMarksChangeInOrder();
  void IndentMarksChangeInOrderFromOneMark_data();
  void IndentMarksChangeInOrderFromOneMark();
  void Toggles();
  void SettingsTheEngineGets();
  void ProgressAroundTwoRuns();
  void StatusText();
  void FocusRefusedWhileHidden();
  void EditorHasTheFocusAtStart();
  void GivenFiles_data();
  void GivenFiles();
  void CommandsLockedDuringRun();
  void AboutBox();
  void ExitEndsAtOnce();
  void CloseButtonEndsTheProgram();
};

// Runs once, before any window is built. CaptionAndTitle relies on it: that test reads the
// application's name and version without setting them.
void TestMainForm::initTestCase() {
  SetApplicationTitle();
  InitialiseApplication();
}

void TestMainForm::CaptionAndTitle() {
  TForm1 form;
  // The blank at the end is part of the expected caption, as it is in the version text of the
  // about box.
  QCOMPARE(form.windowTitle(), QString("Orven's Quillmark V1.5 "));
  QCOMPARE(QApplication::applicationDisplayName(), QString("Quillmark"));
  QCOMPARE(QApplication::applicationVersion(), QString("1.5.0.0"));
  QVERIFY(!form.windowIcon().isNull());
}

void TestMainForm::Layout() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  // The two panels fill this area exactly: 41 for the top panel and 558 below it make 599.
  QCOMPARE(form.centralWidget()->size(), QSize(629, 599));
  const auto* panel = form.findChild<QWidget*>("Panel1");
  const auto* info = form.findChild<QLabel*>("info");
  QCOMPARE(panel->geometry(), QRect(0, 0, 629, 41));
  QCOMPARE(info->geometry(), QRect(0, 41, 629, 558));
  QCOMPARE(info->text(), QString("info"));
  // The buttons in a row, each at least as wide as stored and as its text needs; the bar
  // after them up to the panel's right margin.
  const auto* clipboard_button = form.findChild<QPushButton*>("BitBtn1");
  const auto* files_button = form.findChild<QPushButton*>("BitBtn3");
  QCOMPARE(clipboard_button->text(), QString("Beautify Clipboard"));
  QCOMPARE(files_button->text(), QString("Beautify File(s)"));
  QCOMPARE(clipboard_button->pos(), QPoint(8, 4));
  QCOMPARE(clipboard_button->height(), 25);
  QVERIFY(clipboard_button->width() >= 105);
  // QRect::right() is the last column inside the rectangle, so adding 8 leaves a gap of 7 pixels.
  // With the first button at its least width of 105 it covers columns 8 to 112, and the second
  // starts at 120.
  QCOMPARE(files_button->pos(), QPoint(clipboard_button->geometry().right() + 8, 4));
  QCOMPARE(files_button->height(), 25);
  QVERIFY(files_button->width() >= 81);
  const auto* bar = form.findChild<QProgressBar*>("PBar");
  // The width is worked out so that the bar ends at 617, 12 short of the panel's 629, whatever the
  // buttons need. With both at their least widths the second button's right() is 200, so the bar
  // starts at 208 and is 409 wide.
  QCOMPARE(bar->geometry(), QRect(files_button->geometry().right() + 8, 8,
                                  617 - files_button->geometry().right() - 8, 17));
  QCOMPARE(bar->minimum(), 0);
  // One step for each of the five statuses a run reports; ProgressAroundTwoRuns follows the value
  // through them.
  QCOMPARE(bar->maximum(), 5);
  QCOMPARE(bar->value(), 0);
  QVERIFY(!bar->isVisible());
  // The settings panel and its lists never appear.
  for (const char* name : {"GroupBox2", "GroupBox3", "GroupBox4", "GroupBox5", "GroupBox6"}) {
    // This means something only because the form is shown by now: children of a hidden window
    // report themselves invisible whatever their own state.
    QVERIFY2(!form.findChild<QWidget*>(name)->isVisible(), name);
  }
  // Centred on the screen.
  const QRect screen = form.screen()->availableGeometry();
  // One pixel of slack, because halving an odd size in whole numbers can shift a centre by one.
  QVERIFY(qAbs(form.frameGeometry().center().x() - screen.center().x()) <= 1);
  QVERIFY(qAbs(form.frameGeometry().center().y() - screen.center().y()) <= 1);
  // A wider window widens the panels; the top panel keeps its height.
  form.resize(800, 700);
  QCOMPARE(panel->height(), 41);
  QCOMPARE(info->width(), 800);
}

// Each button's text fits inside the part of it where the style draws its text, clear of
// the bevel and the margins.
void TestMainForm::ButtonsFitTheirText() {
  TForm1 form;
  form.show();
  for (const char* name : {"BitBtn1", "BitBtn3"}) {
    const auto* button = form.findChild<QPushButton*>(name);
    // The option is filled in by hand because the button's own initStyleOption is protected.
    // initFrom supplies the state, rectangle and font metrics, and the text has to be added
    // separately.
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    const QRect contents =
        button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
    const int margin = button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button);
    const int text = button->fontMetrics().horizontalAdvance(button->text());
    // Compares with the contents rectangle and not the button's width, since a text can be
    // narrower than the button and still run into the bevel. The message gives the measured
    // numbers, which depend on the style and font of the machine.
    QVERIFY2(contents.width() >= text + margin,
             qPrintable(QString("%1: %2 for a text of %3 and a margin of %4")
                            .arg(name)
                            .arg(contents.width())
                            .arg(text)
                            .arg(margin)));
    QVERIFY2(button->width() >= button->sizeHint().width(), name);
  }
}

// A tab is as wide as eight characters of the editor's fixed-pitch font.
void TestMainForm::TabStopIsEightColumns() {
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  const QFontMetricsF metrics(memo->font());
  // The expected distance is computed from the font in use, so the check holds at any resolution;
  // a fixed number of pixels would not.
  QCOMPARE(memo->tabStopDistance(), 8 * metrics.horizontalAdvance(QLatin1Char(' ')));
  // Drawn so: a character after a tab starts where the one after eight blanks does.
  form.Memo1Lines().SetText("\tx\r\n        x");
  QTextCursor after_tab(memo->document()->findBlockByNumber(0));
  // The first block starts at position 0 and the tab fills one position, so 1 is just before the
  // x.
  after_tab.setPosition(1);
  QTextCursor after_blanks(memo->document()->findBlockByNumber(1));
  // Cursor positions count through the whole document. The first block takes two characters and
  // its separator, so the second starts at 3, and 3 + 8 = 11 is just before its x.
  after_blanks.setPosition(after_blanks.block().position() + 8);
  QCOMPARE(memo->cursorRect(after_tab).left(), memo->cursorRect(after_blanks).left());
}

// Rows for the placement arithmetic, in which the frame is added around the client area. In the
// row taller than the screen, a free height of 488 less 22 above and 4 below leaves 462 for the
// client, whose top goes to 22 so that the title bar shows.
void TestMainForm::FitOnScreen_data() {
  QTest::addColumn<QRect>("client");
  QTest::addColumn<QMargins>("frame");
  QTest::addColumn<QRect>("available");
  QTest::addColumn<QRect>("expected");
  // QMargins takes left, top, right, bottom: a title bar of 22 and borders of 4.
  const QMargins frame(4, 22, 4, 4);
  QTest::newRow("fits: left alone")
      << QRect(100, 100, 629, 617) << frame << QRect(0, 0, 1280, 1024) << QRect(100, 100, 629, 617);
  // 1280 x 1024 at twice the scale, less a task bar: the title bar was above the screen.
  QTest::newRow("taller than the screen")
      << QRect(5, -86, 629, 617) << frame << QRect(0, 0, 640, 488) << QRect(5, 22, 629, 462);
  // Both directions shrink: 800 - 4 - 4 = 792 wide and 600 - 22 - 4 = 574 high, with the client
  // starting at (4, 22), just inside the frame.
  QTest::newRow("wider and taller")
      << QRect(-50, -50, 900, 700) << frame << QRect(0, 0, 800, 600) << QRect(4, 22, 792, 574);
  // The window is small enough to keep its size and is only moved: 800 - 4 - 300 = 496 across and
  // 600 - 4 - 200 = 396 down.
  QTest::newRow("past the right and bottom edges")
      << QRect(700, 500, 300, 200) << frame << QRect(0, 0, 800, 600) << QRect(496, 396, 300, 200);
  // The free area need not start at the origin. Its top is 30, so the client's top becomes 30 + 22
  // = 52, while 1290 already leaves room for the left border after 1280.
  QTest::newRow("second screen, under a panel")
      << QRect(1290, 10, 400, 300) << frame << QRect(1280, 30, 1024, 738)
      << QRect(1290, 52, 400, 300);
}

void TestMainForm::FitOnScreen() {
  QFETCH(QRect, client);
  QFETCH(QMargins, frame);
  QFETCH(QRect, available);
  QFETCH(QRect, expected);
  // The qualified name is needed: inside this class a plain FitOnScreen means the test slot, which
  // hides the function.
  const QRect fitted = quillmark::FitOnScreen(client, frame, available);
  QCOMPARE(fitted, expected);
  // The rule behind the rows, checked apart from the expected numbers: the client area with its
  // frame around it lies wholly inside the free area.
  QVERIFY(available.contains(fitted.marginsAdded(frame)));
}

// A window larger than its screen's free area is shrunk and moved inside it when shown.
void TestMainForm::WindowsStayOnScreen() {
  TForm1 form;
  const QRect available = form.screen()->availableGeometry();
  form.resize(available.width() + 200, available.height() + 300);
  form.move(available.topLeft() - QPoint(100, 150));
  // Called before show() here and after it for the splash below; either way the frame has to end
  // up inside the free area.
  KeepOnScreen(&form);
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QVERIFY(available.contains(form.frameGeometry()));

  Tmysplash box;
  // Stopped so that the timer cannot fire while the box is being placed and measured.
  box.Timer1()->stop();
  box.move(available.bottomRight() - QPoint(100, 100));
  box.show();
  KeepOnScreen(&box);
  QVERIFY(available.contains(box.frameGeometry()));
  QCOMPARE(box.size(), QSize(594, 275));  // it fits: kept its size

  // The application's keeper does it for any window, a dialog's too, once it is framed.
  ScreenKeeper keeper;
  // A filter on the application object sees the events of every widget, so the dialog needs no
  // call of its own. It is removed at the end to leave the windows of later tests alone.
  qApp->installEventFilter(&keeper);
  QDialog dialog;
  dialog.resize(available.width() + 50, available.height() + 50);
  dialog.move(available.topLeft() - QPoint(20, 30));
  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  // Retried and not checked once, because a window system may report the frame some time after the
  // window is exposed.
  QTRY_VERIFY(available.contains(dialog.frameGeometry()));
  qApp->removeEventFilter(&keeper);
}

void TestMainForm::Editor() {
  TForm1 form;
  form.show();
  const auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  const auto* info = form.findChild<QLabel*>("info");
  // The editor is a child of the status label itself, which is how it can lie on top of the status
  // text.
  QCOMPARE(memo->parentWidget(), info);
  // It covers the status panel, so a status text is not seen while it is shown.
  QCOMPARE(memo->geometry(), info->contentsRect());
  QCOMPARE(memo->font().family(), QString("Courier New"));
  QCOMPARE(memo->font().pointSize(), 10);
  QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::NoWrap);
  QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  // Pressing Tab moves the focus to the next control instead of typing a tab character.
  QVERIFY(memo->tabChangesFocus());
  QVERIFY(!memo->isReadOnly());
}

void TestMainForm::Menus_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("caption");
  QTest::addColumn<int>("mark");  // -1: not checkable
  QTest::newRow("BeautifyFiles1") << "BeautifyFiles1"
                                  << "Beautify File(s)..." << -1;
  QTest::newRow("FileExit") << "FileExit"
                            << "E&xit" << -1;
  QTest::newRow("PasteandBeautify1") << "PasteandBeautify1"
                                     << "&Paste, Beautify, Copy" << -1;
  QTest::newRow("paste1") << "paste1"
                          << "P&aste" << -1;
  QTest::newRow("Beautify1") << "Beautify1"
                             << "&Beautify" << -1;
  QTest::newRow("Copy1") << "Copy1"
                         << "&Copy All" << -1;
  QTest::newRow("dohtml") << "dohtml"
                          << "HTML Indention" << 0;
  QTest::newRow("doscript") << "doscript"
                            << "VBScript Indention" << 1;
  QTest::newRow("dostructured") << "dostructured"
                                << "Structured Indention" << 0;
  QTest::newRow("sp1") << "sp1"
                       << "1 Space Per Level" << 0;
  QTest::newRow("sp2") << "sp2"
                       << "2 Spaces Per Level" << 1;
  QTest::newRow("sp3") << "sp3"
                       << "3 Spaces Per Level" << 0;
  QTest::newRow("tab1") << "tab1"
                        << "1 Tab Per Level" << 0;
  QTest::newRow("tab2") << "tab2"
                        << "2 Tabs Per Level" << 0;
  QTest::newRow("About1") << "About1"
                          << "&About" << -1;
  QTest::newRow("UndoBeautify1") << "UndoBeautify1"
                                 << "&Undo Beautify" << -1;
  QTest::newRow("NextChange1") << "NextChange1"
                               << "&Next Change" << -1;
  QTest::newRow("PreviousChange1") << "PreviousChange1"
                                   << "Pre&vious Change" << -1;
}

void TestMainForm::Menus() {
  QFETCH(QString, name);
  QFETCH(QString, caption);
  QFETCH(int, mark);
  TForm1 form;
  const QAction* item = Item(form, qPrintable(name));
  QCOMPARE(item->text(), caption);
  QCOMPARE(item->isCheckable(), mark >= 0);
  if (mark >= 0) QCOMPARE(item->isChecked(), mark == 1);
  // No item has a shortcut key but "Undo Beautify", which shows the editor's own, and the
  // changes' F8 and Shift+F8.
  QKeySequence key;
  if (name == "UndoBeautify1") key = QKeySequence(QKeySequence::Undo);
  if (name == "NextChange1") key = QKeySequence(Qt::Key_F8);
  if (name == "PreviousChange1") key = QKeySequence(Qt::SHIFT | Qt::Key_F8);
  QCOMPARE(item->shortcut(), key);
  // The five indent units are one choice, shown as radio marks; the other marks stand alone.
  const bool unit = std::any_of(std::begin(kUnitItems), std::end(kUnitItems),
                                [&name](const char* unit_name) { return name == unit_name; });
  const QActionGroup* group = item->actionGroup();
  QCOMPARE(group != nullptr, unit);
  if (unit) {
    QCOMPARE(group, Item(form, "sp1")->actionGroup());
    QCOMPARE(group->actions().size(), 5);
    QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
  }
}

void TestMainForm::MenuOrder() {
  TForm1 form;
  auto names = [](const QWidget* menu) {
    QStringList list;
    for (const QAction* item : menu->actions()) {
      list << (item->menu() != nullptr ? item->menu()->objectName() : item->objectName());
    }
    return list;
  };
  const auto* bar = form.findChild<QMenuBar*>("MainMenu1");
  QVERIFY(bar == form.menuBar());
  QCOMPARE(names(bar), QStringList({"File1", "Edit1", "Settings1", "About1"}));
  QCOMPARE(names(form.findChild<QMenu*>("File1")),
           QStringList({"BeautifyFiles1", "N2", "FileExit"}));
  QCOMPARE(names(form.findChild<QMenu*>("Edit1")),
           QStringList({"PasteandBeautify1", "paste1", "Beautify1", "Copy1", "N6", "UndoBeautify1",
                        "N7", "NextChange1", "PreviousChange1"}));
  QCOMPARE(names(form.findChild<QMenu*>("Settings1")),
           QStringList({"dohtml", "doscript", "N3", "IndentusingSpaces1", "N5", "dostructured"}));
  QCOMPARE(names(form.findChild<QMenu*>("IndentusingSpaces1")),
           QStringList({"sp1", "sp2", "sp3", "N4", "tab1", "tab2"}));
  QCOMPARE(form.findChild<QMenu*>("File1")->title(), QString("&File"));
  QCOMPARE(form.findChild<QMenu*>("Edit1")->title(), QString("&Edit"));
  QCOMPARE(form.findChild<QMenu*>("Settings1")->title(), QString("&Settings"));
  QCOMPARE(form.findChild<QMenu*>("IndentusingSpaces1")->title(), QString("Indent Using"));
  for (const char* separator : {"N2", "N3", "N4", "N5", "N6", "N7"}) {
    QVERIFY(Item(form, separator)->isSeparator());
  }
}

void TestMainForm::IndentGroupIsExclusive() {
  TForm1 form;
  // Clicks through the menu items, as the user makes them.
  const struct {
    const char* clicked;
    const char* marked;
  } clicks[] = {{"sp2", "sp2"},   {"sp1", "sp1"}, {"sp1", "sp1"},   {"tab2", "tab2"},
                {"tab2", "tab2"}, {"sp3", "sp3"}, {"tab1", "tab1"}, {"sp2", "sp2"}};
  // The steps build on each other. The first clicks sp2, which is marked from the start, and sp1
  // and tab2 each come twice in a row, so clicks on an item already marked are covered along with
  // those that move the mark.
  for (const auto& click : clicks) {
    Item(form, click.clicked)->trigger();
    QCOMPARE(MarkedUnits(form), QStringList({click.marked}));
    // The group knows its marked item, so that a click on it cannot take the mark away.
    QCOMPARE(Item(form, "sp1")->actionGroup()->checkedAction(), Item(form, click.marked));
  }
}

// Expected mark changes in order, "+" for set and "-" for cleared. The space items clear the other
// four first and set their own mark last; the tab items set their own first and then clear the
// rest.
void TestMainForm::IndentMarksChangeInOrder_data() {
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<QStringList>("changes");
  QTest::newRow("sp1") << "sp1" << QStringList({"-tab2", "-tab1", "-sp3", "-sp2", "+sp1"});
  QTest::newRow("sp2") << "sp2" << QStringList({"-tab2", "-tab1", "-sp1", "-sp3", "+sp2"});
  QTest::newRow("sp3") << "sp3" << QStringList({"-tab2", "-tab1", "-sp1", "-sp2", "+sp3"});
  QTest::newRow("tab1") << "tab1" << QStringList({"+tab1", "-tab2", "-sp1", "-sp2", "-sp3"});
  QTest::newRow("tab2") << "tab2" << QStringList({"+tab2", "-tab1", "-sp1", "-sp2", "-sp3"});
}

void TestMainForm::IndentMarksChangeInOrder() {
  QFETCH(QString, clicked);
  QFETCH(QStringList, changes);
  TForm1 form;
  // Every other item marked and the clicked one not, so that each step is a change: the
  // group lets go of its one-mark rule while the marks are set up.
  QActionGroup* group = Item(form, "sp1")->actionGroup();
  QVERIFY(group != nullptr);
  // Under the exclusive policy, marking one item would clear the one before it, and four marks at
  // once could not be set up.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  QStringList seen;
  for (const char* name : kUnitItems) {
    QAction* item = Item(form, name);
    // The mark is set before the signal is connected, so the setup leaves nothing in the recorded
    // list. The name is compared as text, because clicked is a QString.
    item->setChecked(clicked != name);
    connect(item, &QAction::toggled, &form,
            [&seen, name](bool on) { seen << (on ? "+" : "-") + QString(name); });
  }
  // Restored before the click, so that the handler runs under the same policy as in use. The last
  // check of this test makes sure the policy is still exclusive afterwards.
  group->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  Item(form, qPrintable(clicked))->trigger();
  // Qt marks a checkable item itself before it reports the click; the handler's own changes
  // follow, none of them made by the group on its own.
  QCOMPARE(seen.mid(seen.lastIndexOf(changes.first())), changes);
  QCOMPARE(MarkedUnits(form), QStringList({clicked}));
  QCOMPARE(group->checkedAction(), Item(form, qPrintable(clicked)));
  QCOMPARE(group->exclusionPolicy(), QActionGroup::ExclusionPolicy::Exclusive);
}

// With a single mark to begin with, just two of the five items change. The order still tells the
// handlers apart: a tab item gains its mark before the old one goes, a space item after.
void TestMainForm::IndentMarksChangeInOrderFromOneMark_data() {
  QTest::addColumn<QString>("marked");
  QTest::addColumn<QString>("clicked");
  QTest::addColumn<QStringList>("changes");
  QTest::newRow("tab1 after sp3") << "sp3"
                                  << "tab1" << QStringList({"+tab1", "-sp3"});
  QTest::newRow("tab2 after tab1") << "tab1"
                                   << "tab2" << QStringList({"+tab2", "-tab1"});
  QTest::newRow("sp1 after tab2") << "tab2"
                                  << "sp1" << QStringList({"-tab2", "+sp1"});
  QTest::newRow("sp3 after sp2") << "sp2"
                                 << "sp3" << QStringList({"-sp2", "+sp3"});
}

// As the user meets them: one item marked by its own click, then another clicked. The new
// mark comes first where the handler sets it first, not where the group would.
void TestMainForm::IndentMarksChangeInOrderFromOneMark() {
  QFETCH(QString, marked);
  QFETCH(QString, clicked);
  QFETCH(QStringList, changes);
  TForm1 form;
  // Clicked before the signals are connected, so this first change is not recorded.
  Item(form, qPrintable(marked))->trigger();
  QStringList seen;
  for (const char* name : kUnitItems) {
    connect(Item(form, name), &QAction::toggled, &form,
            [&seen, name](bool on) { seen << (on ? "+" : "-") + QString(name); });
  }
  Item(form, qPrintable(clicked))->trigger();
  // Only the tail of the list is compared, from the last place where the first expected change
  // occurs; a recorded a, b, a, b is cut to its second a, b. If that change never came,
  // lastIndexOf gives -1 and the comparison fails.
  QCOMPARE(seen.mid(seen.lastIndexOf(changes.first())), changes);
  QCOMPARE(MarkedUnits(form), QStringList({clicked}));

  // The handler alone, with no click before it, keeps the same order.
  Item(form, qPrintable(marked))->trigger();
  // Drops the changes made by clicking back to the starting mark, leaving the list empty for the
  // direct call.
  seen.clear();
  // Pairs each item with its handler as a member pointer, so that the row's clicked name can
  // select the one to call.
  const std::pair<const char*, void (TForm1::*)()> handlers[] = {{"sp1", &TForm1::sp1Click},
                                                                 {"sp2", &TForm1::sp2Click},
                                                                 {"sp3", &TForm1::sp3Click},
                                                                 {"tab1", &TForm1::tab1Click},
                                                                 {"tab2", &TForm1::tab2Click}};
  for (const auto& [name, handler] : handlers) {
    if (clicked == name) (form.*handler)();
  }
  // The whole list is compared this time: with no click, Qt makes no change of its own beforehand,
  // and the handler's changes are all there is.
  QCOMPARE(seen, changes);
  QCOMPARE(MarkedUnits(form), QStringList({clicked}));
  QCOMPARE(Item(form, "sp1")->actionGroup()->checkedAction(), Item(form, qPrintable(clicked)));
}

// One form is used throughout, so each check depends on the steps before it. HTML starts off and
// goes on and off by clicks, script starts on and goes off, and then HTML goes on again through
// its handler.
void TestMainForm::Toggles() {
  TForm1 form;
  QAction* html = Item(form, "dohtml");
  QAction* script = Item(form, "doscript");
  html->trigger();
  QVERIFY(html->isChecked());
  QVERIFY(script->isChecked());
  html->trigger();
  QVERIFY(!html->isChecked());  // twice brings it back
  script->trigger();
  QVERIFY(!script->isChecked());
  QVERIFY(!html->isChecked());
  QCOMPARE(MarkedUnits(form), QStringList({"sp2"}));
  form.dohtmlClick();  // the handler alone inverts, as the click does
  QVERIFY(html->isChecked());

  // The rule set is a toggle of its own: it leaves the other marks alone.
  QAction* structured = Item(form, "dostructured");
  structured->trigger();
  QVERIFY(structured->isChecked());
  QVERIFY(html->isChecked());
  QVERIFY(!script->isChecked());
  QCOMPARE(MarkedUnits(form), QStringList({"sp2"}));
  structured->trigger();
  QVERIFY(!structured->isChecked());
  form.dostructuredClick();
  QVERIFY(structured->isChecked());
}

void TestMainForm::SettingsTheEngineGets() {
  TForm1 form;
  // The reference is taken once and read again after each click below, so the checks also require
  // Settings() to give the form's own live settings and not a copy.
  const TBeautifySettings& settings = form.Settings();
  const TBeautifySettings defaults;
  QCOMPARE(settings.HtmlIndention, false);
  QCOMPARE(settings.ScriptIndention, true);
  QVERIFY(settings.IndentUnit == TIndentUnit::iuSpace2);
  QVERIFY(settings.rules == RuleSet::kClassic);
  QVERIFY(settings.indent == defaults.indent);
  QVERIFY(settings.outdent == defaults.outdent);
  QVERIFY(settings.indent2 == defaults.indent2);
  QVERIFY(settings.outdent2 == defaults.outdent2);
  // The literal is split because a hex escape takes in as many hex digits as follow it: written in
  // one piece, the F of FOR would become part of the escape.
  QCOMPARE(settings.indent.front(), std::string("\xB3"
                                                "FOR\xB3"));  // WordMark as its byte

  const struct {
    const char* clicked;
    bool html;
    bool script;
    TIndentUnit unit;
    RuleSet rules;
  } steps[] = {{"dohtml", true, true, TIndentUnit::iuSpace2, RuleSet::kClassic},
               {"tab2", true, true, TIndentUnit::iuTab2, RuleSet::kClassic},
               {"dostructured", true, true, TIndentUnit::iuTab2, RuleSet::kStructured},
               {"doscript", true, false, TIndentUnit::iuTab2, RuleSet::kStructured},
               {"sp3", true, false, TIndentUnit::iuSpace3, RuleSet::kStructured},
               {"tab1", true, false, TIndentUnit::iuTab1, RuleSet::kStructured},
               {"dohtml", false, false, TIndentUnit::iuTab1, RuleSet::kStructured},
               {"dostructured", false, false, TIndentUnit::iuTab1, RuleSet::kClassic},
               {"sp1", false, false, TIndentUnit::iuSpace1, RuleSet::kClassic}};
  // Each row is the complete state after its click, on top of the rows before, and differs from
  // the previous one in one setting. A click that disturbed another setting would therefore fail
  // at that row.
  for (const auto& step : steps) {
    Item(form, step.clicked)->trigger();
    QCOMPARE(settings.HtmlIndention, step.html);
    QCOMPARE(settings.ScriptIndention, step.script);
    QVERIFY(settings.IndentUnit == step.unit);
    QVERIFY(settings.rules == step.rules);
  }
  // The word lists stay as they were after switching the rule set on and off again.
  QVERIFY(settings.indent == defaults.indent);
}

void TestMainForm::ProgressAroundTwoRuns() {
  WatchedForm form;
  form.show();
  const auto* bar = form.findChild<QProgressBar*>("PBar");
  TLineList lines;
  lines.SetText("<%\r\nIf x Then\r\ny\r\nEnd If\r\n%>\r\n");
  // The form plays two parts here: it supplies the settings and is also the progress display the
  // engine reports to.
  BeautifyLines(lines, form.Settings(), form);
  // Lines count from 0, so this is the y inside the If, indented one level by the default unit of
  // two spaces.
  QCOMPARE(lines.Get(2), std::string("  y"));
  using Seen = WatchedForm::Seen;
  // At each status the bar stands one below the step number, because it moves after the text is
  // set. It is still hidden at the first status, while the wait cursor is already on.
  QCOMPARE(form.seen, QList<Seen>({{"Working: Step 1", 0, false, true},
                                   {"Working: Step 2", 1, true, true},
                                   {"Working: Step 3", 2, true, true},
                                   {"Working: Step 4", 3, true, true},
                                   {"Working: Step 5", 4, true, true}}));
  QCOMPARE(form.pumps, 5);
  QCOMPARE(bar->value(), 5);
  QVERIFY(!bar->isVisible());
  QVERIFY(QApplication::overrideCursor() == nullptr);

  // The bar is never reset: the next run goes on from 5 and starts over past the end.
  form.seen.clear();
  BeautifyLines(lines, form.Settings(), form);
  // Element 1 is the status of step 2, after one move of the bar. From its maximum of 5 that move
  // wraps to 0, and the four that follow bring it to 4 at the end of the run.
  QCOMPARE(form.seen.at(1).bar, 0);
  QCOMPARE(bar->value(), 4);
  QVERIFY(!bar->isVisible());
  QVERIFY(QApplication::overrideCursor() == nullptr);

  // A run that fails half-way leaves the hourglass on; the next run's end takes it off.
  FailingSink failing(form);
  // The sink shares the form's display, and the error comes out of BeautifyLines to the caller.
  QVERIFY_THROWS_EXCEPTION(QuillmarkError, BeautifyLines(lines, form.Settings(), failing));
  QVERIFY(QApplication::overrideCursor() != nullptr);
  BeautifyLines(lines, form.Settings(), form);
  // Qt keeps override cursors on a stack, so null shows that the failed run and the one after it
  // left none behind between them.
  QVERIFY(QApplication::overrideCursor() == nullptr);
}

void TestMainForm::StatusText() {
  TForm1 form;
  form.show();
  auto* info = form.findChild<QLabel*>("info");
  form.SetStatus("Working: Step 3");
  QCOMPARE(info->text(), QString("Working: Step 3"));
  form.SetStatusText("", false);
  // Qt treats a null and an empty string as equal, so this accepts either form of empty text.
  QCOMPARE(info->text(), QString());
  QCOMPARE(info->alignment(), Qt::AlignCenter);
}

void TestMainForm::FocusRefusedWhileHidden() {
  TForm1 form;
  form.show();
  auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  // Just the editor is hidden while its window stays shown, so the refusal can come only from the
  // editor's own state.
  memo->hide();
  QString error;
  try {
    // If nothing is thrown, error stays empty and the comparison below fails.
    form.FocusEditor();
  } catch (const QuillmarkError& e) {
    error = e.what();
  }
  QCOMPARE(error, QString("Cannot focus a disabled or invisible window"));
  memo->show();
  form.FocusEditor();  // no error once shown
}

// A key pressed first goes into the text: the focus is not on "Beautify Clipboard", where
// Space would beautify whatever the clipboard holds.
void TestMainForm::EditorHasTheFocusAtStart() {
  TForm1 form;
  form.show();
  QApplication::setActiveWindow(&form);
  QVERIFY(QTest::qWaitForWindowActive(&form));
  auto* memo = form.findChild<QPlainTextEdit*>("Memo1");
  QCOMPARE(QApplication::focusWidget(), memo);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
  QCOMPARE(memo->toPlainText(), QString(" "));
}

void TestMainForm::GivenFiles_data() {
  QTest::addColumn<QStringList>("arguments");  // after the program's name
  QTest::addColumn<QStringList>("files");      // %1: the working folder
  QTest::newRow("none") << QStringList() << QStringList();
  QTest::newRow("absolute paths") << QStringList{"/site/a.asp", "/site/b c.htm"}
                                  << QStringList{"/site/a.asp", "/site/b c.htm"};
  QTest::newRow("relative to the working folder")
      << QStringList{"a.asp", "sub/../b.asp"} << QStringList{"%1/a.asp", "%1/b.asp"};
  QTest::newRow("file addresses") << QStringList{"file:///site/a%20b.asp"}
                                  << QStringList{"/site/a b.asp"};
  QTest::newRow("a name after --")
      << QStringList{"--", "-x.asp", "--"} << QStringList{"%1/-x.asp", "%1/--"};
}

// What a file manager's "Open with" puts on the command line, as the window takes it.
void TestMainForm::GivenFiles() {
  QFETCH(QStringList, arguments);
  QFETCH(QStringList, files);
  for (QString& file : files) file = file.arg(QDir::currentPath());
  QCOMPARE(quillmark::GivenFiles(QStringList{"quillmark"} + arguments), files);
}

void TestMainForm::CommandsLockedDuringRun() {
  TForm1 form;
  const char* const commands[] = {"BeautifyFiles1", "PasteandBeautify1", "paste1", "Beautify1",
                                  "Copy1"};
  const char* const always_live[] = {"dohtml", "doscript", "sp1", "tab2", "About1", "FileExit"};
  // True only if all the listed items and both buttons are in the wanted state. With some enabled
  // and some not, it is false for either argument, so a partly applied lock cannot pass.
  auto commands_enabled = [&](bool enabled) {
    for (const char* name : commands) {
      if (Item(form, name)->isEnabled() != enabled) return false;
    }
    return form.findChild<QPushButton*>("BitBtn1")->isEnabled() == enabled &&
           form.findChild<QPushButton*>("BitBtn3")->isEnabled() == enabled;
  };
  QVERIFY(commands_enabled(true));
  {
    TForm1::CommandLock outer(form);
    QVERIFY(form.CommandRunning());
    QVERIFY(commands_enabled(false));
    {
      // Gone again at the end of its block. Releasing it must not unlock the commands, since the
      // outer lock is still held.
      TForm1::CommandLock inner(form);  // a command run by another
    }
    QVERIFY(commands_enabled(false));  // still the outer one's run
    for (const char* name : always_live) QVERIFY2(Item(form, name)->isEnabled(), name);
    Item(form, "sp1")->trigger();  // a settings click during a run takes effect
    QVERIFY(form.Settings().IndentUnit == TIndentUnit::iuSpace1);
  }
  // The outer lock's destructor has run by now, and no call was needed to release the commands.
  QVERIFY(!form.CommandRunning());
  QVERIFY(commands_enabled(true));
}

void TestMainForm::AboutBox() {
  TForm1 form;
  form.show();
  bool timer_stopped = false, buttons_shown = false;
  QString version;
  // Queued before the menu item is triggered, because the trigger does not return until the box is
  // closed. The box's own event loop runs this function while the box is open.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<Tmysplash*>(QApplication::activeModalWidget());
    // On failure this returns from the lambda alone. The flags keep their starting value of false,
    // so the checks after the trigger fail as well.
    QVERIFY(box != nullptr);
    // What the test needs is copied out here, as the box no longer exists once the trigger
    // returns.
    timer_stopped = !box->Timer1()->isActive();
    buttons_shown = box->BitBtn1()->isVisible() && box->BitBtn2()->isVisible();
    version = box->Label2()->text();
    box->BitBtn1()->click();
  });
  Item(form, "About1")->trigger();
  QVERIFY(timer_stopped);
  QVERIFY(buttons_shown);
  QCOMPARE(version, QString("Version 1.5 "));
  QVERIFY(form.findChildren<Tmysplash*>().isEmpty());  // destroyed once closed
}

void TestMainForm::ExitEndsAtOnce() {
  TForm1 form;
  form.show();
  form.Memo1Lines().SetText("unsaved text");
  int close_events = 0;
  struct CloseCounter : QObject {
    int* count;
    explicit CloseCounter(int* c) : count(c) {}
    // Returning false lets each event go on to the form, so counting does not change how the
    // window behaves.
    bool eventFilter(QObject*, QEvent* event) override {
      if (event->type() == QEvent::Close) ++*count;
      return false;
    }
  } counter(&close_events);
  form.installEventFilter(&counter);
  // Triggered from inside the running loop, because a request to exit made before exec() starts
  // would have no effect.
  QTimer::singleShot(0, &form, [&] { Item(form, "FileExit")->trigger(); });
  QCOMPARE(RunLoopUntilEnded(), 0);
  QCOMPARE(close_events, 0);  // no close query ran
  // The window is still on screen, which shows that Exit ended the event loop directly and not by
  // closing the form.
  QVERIFY(form.isVisible());
  form.removeEventFilter(&counter);
}

void TestMainForm::CloseButtonEndsTheProgram() {
  // This application-wide setting is what turns closing the last window into the end of the loop,
  // so the test sets it itself. In contrast to Exit, this route does go through a close event.
  QApplication::setQuitOnLastWindowClosed(true);
  TForm1 form;
  form.show();
  QVERIFY(QTest::qWaitForWindowExposed(&form));
  QTimer::singleShot(0, &form, [&] { form.close(); });
  QCOMPARE(RunLoopUntilEnded(), 0);
}

}  // namespace quillmark

// Creates the QApplication and runs the slots. It stands outside the namespace, hence the
// qualified name, and the moc output is included after it because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(quillmark::TestMainForm)
#include "mainform_test.moc"
