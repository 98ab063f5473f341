// The main window: its menus, the settings they hold and the engine's progress display.
#include "app/mainform.h"

#include <algorithm>
#include <exception>

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>

#include "app/error_display.h"
#include "app/memo_editor.h"
#include "app/outcome_label.h"
#include "app/placement.h"
#include "app/qt_encoding.h"
#include "app/splash.h"
#include "app/unmatched_panel.h"
#include "commands/unmatched_constructs.h"
#include "engine/error.h"
#include "ui_mainform.h"

namespace quillmark {

namespace {

std::unique_ptr<Ui::TForm1> BuildUi(TForm1* form) {
  auto ui = std::make_unique<Ui::TForm1>();
  ui->setupUi(form);
  return ui;
}

void FillList(QPlainTextEdit* memo, const std::vector<std::string>& entries) {
  std::string text;
  for (const std::string& entry : entries) text += entry + "\r\n";
  EditorLines(memo).SetText(text);
}

// Reassigns only on a change: a run may be reading the old lists while a click is handled.
void Assign(std::vector<std::string>& list, std::vector<std::string> lines) {
  if (list != lines) list = std::move(lines);
}

// The working area of the window: the top panel and the status panel under it.
constexpr int kClientWidth = 629;
constexpr int kClientHeight = 599;
constexpr int kBarStep = 1;
// Gaps of the top panel: between the buttons, and from the bar to the panel's right edge.
constexpr int kButtonGap = 7;
constexpr int kBarRightGap = 12;
constexpr int kTabColumns = 8;

// A button at least as wide as its text needs under the style's margins.
void FitToText(QPushButton* button) {
  button->resize(std::max(button->width(), button->sizeHint().width()), button->height());
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      ui_(BuildUi(this)),
      editor_lines_(ui_->Memo1),
      prompter_(std::make_unique<DialogPrompter>()) {
  SetUpMenus();
  setWindowIcon(QIcon(QStringLiteral(":/quillmark/quillmark.png")));
  FillList(ui_->indent, DefaultIndent());
  FillList(ui_->outdent, DefaultOutdent());
  FillList(ui_->indent2, DefaultIndent2());
  FillList(ui_->outdent2, DefaultOutdent2());
  ReadSettings();
  SetUpPanels();
  editor_lines_.SetLargeTextWatcher([this](LargeTextStep step) { WatchLargeText(step); });
  setAcceptDrops(true);
  ui_->Memo1->viewport()->installEventFilter(this);
  ui_->Memo1->installEventFilter(this);
  // Any change of the text after a command ends its step back, typing included.
  connect(ui_->Memo1->document(), &QTextDocument::contentsChanged, this, [this] {
    DropUndo();
    // The panel's rows name lines of the text as the command left it.
    if (!CommandRunning()) unmatched_->Clear();
  });
  ui_->Memo1->setTabStopDistance(
      kTabColumns * QFontMetricsF(ui_->Memo1->font()).horizontalAdvance(QLatin1Char(' ')));

  resize(kClientWidth, kClientHeight + ui_->MainMenu1->sizeHint().height());
  CentreOnScreen();
  ConnectHandlers();
  FormCreate();
  // The first key pressed goes into the text, not to a button that beautifies the clipboard.
  ui_->Memo1->setFocus(Qt::OtherFocusReason);
}

TForm1::~TForm1() = default;

void TForm1::SetUpMenus() {
  // The designer leaves separators unnamed; they keep the names the menu gives them.
  ui_->File1->actions().at(1)->setObjectName("N2");
  ui_->Settings1->actions().at(2)->setObjectName("N3");
  ui_->IndentusingSpaces1->actions().at(3)->setObjectName("N4");
  ui_->Settings1->actions().at(4)->setObjectName("N5");
  ui_->Edit1->actions().at(4)->setObjectName("N6");
  ui_->Edit1->actions().at(6)->setObjectName("N7");
  // The keys other editors give their next and previous difference.
  ui_->NextChange1->setShortcut(QKeySequence(Qt::Key_F8));
  ui_->PreviousChange1->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
  // Shown in the menu; in the editor, which keeps Ctrl+Z for its own undo, the event filter
  // gives it to "Undo Beautify" while that is offered.
  ui_->UndoBeautify1->setShortcut(QKeySequence::Undo);
  // One choice of five, shown as radio marks; the handlers keep it so.
  units_ = new QActionGroup(this);
  units_->setObjectName("IndentUnits");
  for (QAction* unit : {ui_->sp1, ui_->sp2, ui_->sp3, ui_->tab1, ui_->tab2}) {
    // Heard before the group hears it: which item was marked when a click marks another.
    connect(unit, &QAction::changed, this, [this, unit] {
      if (unit->isChecked()) unit_before_click_ = units_->checkedAction();
    });
    units_->addAction(unit);
  }
}

void TForm1::SetUpPanels() {
  // The buttons as wide as their texts need, each next one and the bar moved along.
  FitToText(ui_->BitBtn1);
  FitToText(ui_->BitBtn3);
  ui_->BitBtn3->move(ui_->BitBtn1->geometry().right() + 1 + kButtonGap, ui_->BitBtn3->y());
  const int bar_left = ui_->BitBtn3->geometry().right() + 1 + kButtonGap;
  ui_->PBar->setGeometry(bar_left, ui_->PBar->y(), kClientWidth - kBarRightGap - bar_left,
                         ui_->PBar->height());
  outcome_ = new OutcomeLabel(ui_->Panel1);
  outcome_->hide();
  FitOutcome();
  // The outcome stretches with the window; what does not fit is cut, whole in its tooltip.
  ui_->Panel1->installEventFilter(this);
  unmatched_ = new UnmatchedPanel(ui_->ClientArea);
  ui_->ClientLayout->addWidget(unmatched_);
  for (auto chosen : {&QListWidget::itemActivated, &QListWidget::itemClicked}) {
    connect(unmatched_, chosen, this,
            [this](QListWidgetItem* row) { GoToLine(UnmatchedPanel::LineOf(row)); });
  }
}

void TForm1::FitOutcome() {
  const QRect bar = ui_->PBar->geometry();
  outcome_->setGeometry(bar.left(), bar.top(),
                        std::max(0, ui_->Panel1->width() - kBarRightGap - bar.left()),
                        bar.height());
}

void TForm1::CentreOnScreen() {
  if (const QScreen* shown_on = screen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(shown_on->availableGeometry().center());
    move(frame.topLeft());
  }
  // A screen smaller than the window (or a large scale factor) must not put the title bar,
  // the menu or the buttons out of reach.
  KeepOnScreen(this);
}

void TForm1::showEvent(QShowEvent* event) {
  // The frame's size is known once the window exists: centre it again, frame included.
  if (!placed_) {
    placed_ = true;
    CentreOnScreen();
  }
  QMainWindow::showEvent(event);
}

bool TForm1::TakeFileDrag(QDropEvent* event) {
  const QMimeData* dragged = event->mimeData();
  if (CommandRunning() || dragged == nullptr || !dragged->hasUrls()) return false;
  QStringList files;
  for (const QUrl& url : dragged->urls()) {
    if (!url.isLocalFile()) return false;
    files << url.toLocalFile();
  }
  if (files.isEmpty()) return false;
  // The window only reads what is dropped: a source that proposes Move must not take the
  // drop as leave to delete or move its files, nor the editor take their names as a move.
  if (!(event->possibleActions() & Qt::CopyAction)) {
    event->ignore();
    return true;
  }
  event->setDropAction(Qt::CopyAction);
  event->accept();
  if (event->type() == QEvent::Drop) {
    // The drag ends first; the batch, with its question, runs from the event loop.
    QTimer::singleShot(0, this, Guarded([this, files] { DropFiles(files); }));
  }
  return true;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  if (!TakeFileDrag(event)) QMainWindow::dragEnterEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (!TakeFileDrag(event)) QMainWindow::dragMoveEvent(event);
}

void TForm1::dropEvent(QDropEvent* event) {
  if (!TakeFileDrag(event)) QMainWindow::dropEvent(event);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == ui_->Panel1 && type == QEvent::Resize) FitOutcome();
  if (watched == ui_->Memo1 && type == QEvent::KeyPress && UndoOffered() && !CommandRunning() &&
      static_cast<QKeyEvent*>(event)->matches(QKeySequence::Undo)) {
    RunGuarded([this] { UndoBeautify(); });
    return true;
  }
  if (watched == ui_->Memo1->viewport() &&
      (type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop)) {
    if (TakeFileDrag(static_cast<QDropEvent*>(event))) return true;
  }
  return QMainWindow::eventFilter(watched, event);
}

void TForm1::TakeGivenFiles(const QStringList& given) {
  if (given.isEmpty()) return;
  QTimer::singleShot(0, this, Guarded([this, given] { DropFiles(given); }));
}

void TForm1::DropFiles(const QStringList& dropped) {
  // A refused drop is a command too: the last command's outcome does not stay shown over it.
  const CommandLock lock(*this);
  for (const QString& name : dropped) {
    if (QFileInfo(name).isDir()) {
      throw QuillmarkError(QFile::encodeName(QDir::toNativeSeparators(name)).toStdString() +
                           " is a folder; only files can be beautified");
    }
  }
  BeautifyFiles(dropped);
}

void TForm1::ConnectClick(QAction* action, Handler handler) {
  connect(action, &QAction::triggered, this, [this, action, handler](bool checked) {
    UndoOwnToggle(action, checked);
    RunGuarded([this, handler] { (this->*handler)(); });
  });
}

void TForm1::UndoOwnToggle(QAction* action, bool checked) {
  if (!action->isCheckable()) return;
  if (action->actionGroup() != units_) {
    action->setChecked(!checked);
    return;
  }
  // Marking the clicked unit made the group clear the one marked before: that goes back too.
  QAction* cleared = checked ? unit_before_click_ : nullptr;
  unit_before_click_ = nullptr;
  units_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  action->setChecked(!checked);
  if (cleared != nullptr && cleared != action) cleared->setChecked(true);
  units_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
}

void TForm1::ConnectHandlers() {
  connect(ui_->BitBtn1, &QPushButton::clicked, this, Guarded([this] { BitBtn1Click(); }));
  connect(ui_->BitBtn3, &QPushButton::clicked, this, Guarded([this] { BitBtn3Click(); }));
  ConnectClick(ui_->BeautifyFiles1, &TForm1::BitBtn3Click);
  ConnectClick(ui_->FileExit, &TForm1::FileExitClick);
  ConnectClick(ui_->PasteandBeautify1, &TForm1::BitBtn1Click);
  ConnectClick(ui_->paste1, &TForm1::paste);
  ConnectClick(ui_->Beautify1, &TForm1::dobeautify);
  ConnectClick(ui_->Copy1, &TForm1::copyit);
  ConnectClick(ui_->UndoBeautify1, &TForm1::UndoBeautify);
  ConnectClick(ui_->NextChange1, &TForm1::NextChange);
  ConnectClick(ui_->PreviousChange1, &TForm1::PreviousChange);
  connect(ui_->Memo1, &MemoEditor::ChangesMarked, this,
          [this](bool marked) { SetChangeItemsEnabled(marked && !CommandRunning()); });
  ConnectClick(ui_->dohtml, &TForm1::dohtmlClick);
  ConnectClick(ui_->doscript, &TForm1::doscriptClick);
  ConnectClick(ui_->dostructured, &TForm1::dostructuredClick);
  ConnectClick(ui_->sp1, &TForm1::sp1Click);
  ConnectClick(ui_->sp2, &TForm1::sp2Click);
  ConnectClick(ui_->sp3, &TForm1::sp3Click);
  ConnectClick(ui_->tab1, &TForm1::tab1Click);
  ConnectClick(ui_->tab2, &TForm1::tab2Click);
  ConnectClick(ui_->About1, &TForm1::BitBtn4Click);
}

void TForm1::ReadSettings() {
  settings_.HtmlIndention = ui_->dohtml->isChecked();
  settings_.ScriptIndention = ui_->doscript->isChecked();
  settings_.rules = ui_->dostructured->isChecked() ? RuleSet::kStructured : RuleSet::kClassic;
  const std::pair<QAction*, TIndentUnit> units[] = {{ui_->sp1, TIndentUnit::iuSpace1},
                                                    {ui_->sp2, TIndentUnit::iuSpace2},
                                                    {ui_->sp3, TIndentUnit::iuSpace3},
                                                    {ui_->tab1, TIndentUnit::iuTab1},
                                                    {ui_->tab2, TIndentUnit::iuTab2}};
  for (const auto& [item, unit] : units) {
    if (item->isChecked()) {
      settings_.IndentUnit = unit;
      break;
    }
  }
  Assign(settings_.indent, EditorLines(ui_->indent).Lines());
  Assign(settings_.outdent, EditorLines(ui_->outdent).Lines());
  Assign(settings_.indent2, EditorLines(ui_->indent2).Lines());
  Assign(settings_.outdent2, EditorLines(ui_->outdent2).Lines());
}

void TForm1::FormCreate() { setWindowTitle(QString::fromLatin1(kStartCaption)); }

void TForm1::dohtmlClick() {
  ui_->dohtml->setChecked(!ui_->dohtml->isChecked());
  ReadSettings();
}

void TForm1::doscriptClick() {
  ui_->doscript->setChecked(!ui_->doscript->isChecked());
  ReadSettings();
}

void TForm1::dostructuredClick() {
  ui_->dostructured->setChecked(!ui_->dostructured->isChecked());
  ReadSettings();
  // What the structured rules found is no finding of the classic ones.
  if (!ReportsUnmatched(Settings())) unmatched_->Clear();
}

// Each unit handler changes the marks in its own order; the clicked item ends up marked.
void TForm1::SetUnitMarks(std::initializer_list<std::pair<QAction*, bool>> changes) {
  // The group would clear the old mark itself the moment a new one is set, before the
  // handler's own order comes to it: it keeps its one-mark rule only between handlers.
  units_->setExclusionPolicy(QActionGroup::ExclusionPolicy::None);
  for (const auto& [item, marked] : changes) item->setChecked(marked);
  units_->setExclusionPolicy(QActionGroup::ExclusionPolicy::Exclusive);
  // Taken in again, the marked item becomes the group's own, so that a click on it keeps it.
  for (const auto& [item, marked] : changes) {
    if (marked) units_->addAction(item);
  }
  ReadSettings();
}

void TForm1::sp1Click() {
  SetUnitMarks({{ui_->tab2, false},
                {ui_->tab1, false},
                {ui_->sp3, false},
                {ui_->sp2, false},
                {ui_->sp1, true}});
}

void TForm1::sp2Click() {
  SetUnitMarks({{ui_->tab2, false},
                {ui_->tab1, false},
                {ui_->sp1, false},
                {ui_->sp3, false},
                {ui_->sp2, true}});
}

void TForm1::sp3Click() {
  SetUnitMarks({{ui_->tab2, false},
                {ui_->tab1, false},
                {ui_->sp1, false},
                {ui_->sp2, false},
                {ui_->sp3, true}});
}

void TForm1::tab1Click() {
  SetUnitMarks({{ui_->tab1, true},
                {ui_->tab2, false},
                {ui_->sp1, false},
                {ui_->sp2, false},
                {ui_->sp3, false}});
}

void TForm1::tab2Click() {
  SetUnitMarks({{ui_->tab2, true},
                {ui_->tab1, false},
                {ui_->sp1, false},
                {ui_->sp2, false},
                {ui_->sp3, false}});
}

// No question and no close query: the loop ends as soon as the running handler returns.
void TForm1::FileExitClick() { QCoreApplication::exit(0); }

void TForm1::BitBtn4Click() {
  Tmysplash box(this);
  box.Timer1()->stop();
  box.Label2()->setText(QString::fromLatin1(kVersionCaption));
  box.exec();
}

void TForm1::SetStatusText(std::string_view text, bool repaint_now) {
  ui_->info->setText(ShownString(text));
  if (repaint_now) ui_->info->repaint();
}

void TForm1::FocusEditor() {
  if (ui_->Memo1->isHidden() || !ui_->Memo1->isEnabled()) {
    throw QuillmarkError("Cannot focus a disabled or invisible window");
  }
  ui_->Memo1->setFocus();
  command_gave_focus_ = true;
}

TForm1::CommandLock::CommandLock(TForm1& form) : form_(form) {
  if (form_.command_depth_++ == 0) {
    // Disabling a control that has the focus moves the focus on; the command must not.
    form_.focus_before_command_ = QApplication::focusWidget();
    form_.command_gave_focus_ = false;
    form_.SetCommandsEnabled(false);
    form_.outcome_->SetOutcome(QString());
    form_.outcome_->hide();
  }
}

TForm1::CommandLock::~CommandLock() {
  if (--form_.command_depth_ == 0) {
    // A refused or failed command ends the step back: what it would put back is no longer
    // what the user last saw the command replace.
    if (std::uncaught_exceptions() > errors_on_entry_) form_.DropUndo();
    form_.SetCommandsEnabled(true);
    QWidget* before = form_.focus_before_command_;
    if (!form_.command_gave_focus_ && before != nullptr && before != QApplication::focusWidget() &&
        before->isEnabled() && before->isVisible()) {
      before->setFocus();
    }
  }
}

TForm1::BusyHold::BusyHold(TForm1& form) : form_(form) {
  form_.SetBusy(true);
  ++form_.busy_holds_;
}

TForm1::BusyHold::~BusyHold() {
  if (--form_.busy_holds_ == 0) form_.SetBusy(false);
}

TForm1::EditorAway::EditorAway(TForm1& form, bool show_after)
    : form_(form), show_after_(show_after || !form.ui_->Memo1->isHidden()) {
  form_.ui_->Memo1->hide();
}

TForm1::EditorAway::~EditorAway() {
  if (show_after_) form_.ui_->Memo1->show();
}

void TForm1::SetCommandsEnabled(bool enabled) {
  for (QWidget* button :
       {static_cast<QWidget*>(ui_->BitBtn1), static_cast<QWidget*>(ui_->BitBtn3)}) {
    button->setEnabled(enabled);
  }
  for (QAction* item :
       {ui_->BeautifyFiles1, ui_->PasteandBeautify1, ui_->paste1, ui_->Beautify1, ui_->Copy1}) {
    item->setEnabled(enabled);
  }
  ui_->UndoBeautify1->setEnabled(enabled && UndoOffered());
  SetChangeItemsEnabled(enabled && ui_->Memo1->HasChanges());
}

void TForm1::SetChangeItemsEnabled(bool enabled) {
  ui_->NextChange1->setEnabled(enabled);
  ui_->PreviousChange1->setEnabled(enabled);
}

void TForm1::NextChange() {
  if (ui_->Memo1->GoToChange(true)) FocusEditor();
}

void TForm1::PreviousChange() {
  if (ui_->Memo1->GoToChange(false)) FocusEditor();
}

void TForm1::SetBusy(bool on) {
  // One busy state, not a stack: a run that failed half-way leaves the hourglass on, and
  // the next run's end must take it off again.
  if (on == busy_ || (!on && busy_holds_ > 0)) return;
  busy_ = on;
  if (on) {
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::SetStatus(std::string_view text) { SetStatusText(text, true); }

void TForm1::SetBarVisible(bool visible) {
  ui_->PBar->setVisible(visible);
  outcome_->setVisible(!visible && !outcome_->text().isEmpty());
}

void TForm1::ShowOutcome(std::string_view text) {
  SetStatusText(text, false);
  outcome_->SetOutcome(ShownString(text));
  outcome_->setVisible(!text.empty() && ui_->PBar->isHidden());
}

void TForm1::AddOutcome(std::string_view text) {
  const QString before = outcome_->text();
  const std::string added(text);
  ShowOutcome(before.isEmpty() ? added : before.toStdString() + "; " + added);
}

void TForm1::GoToLine(int line) {
  const QTextBlock block = ui_->Memo1->document()->findBlockByNumber(line);
  if (line < 0 || !block.isValid() || ui_->Memo1->isHidden()) return;
  ui_->Memo1->setTextCursor(QTextCursor(block));
  ui_->Memo1->centerCursor();
  FocusEditor();
}

void TForm1::StepBar() {
  const int next = ui_->PBar->value() + kBarStep;
  ui_->PBar->setValue(next > ui_->PBar->maximum() ? ui_->PBar->minimum() : next);
}

void TForm1::Pump() {
  if (running_lines_ != nullptr && CertainlyTooLarge(*running_lines_)) {
    throw QuillmarkError("Text exceeds memo capacity");
  }
  QCoreApplication::processEvents();
}

void TForm1::BetweenSteps(std::size_t text_size) {
  // Each step of a command takes time in proportion to its text: past the size the editor
  // takes in pieces, the window handles its events between them too.
  if (text_size > static_cast<std::size_t>(kFillPieceChars)) Pump();
}

void TForm1::WatchLargeText(LargeTextStep step) {
  switch (step) {
    case LargeTextStep::kFilling:
      status_before_fill_ = ui_->info->text();
      SetStatusText(fill_status_, true);
      SetBarVisible(true);
      break;
    case LargeTextStep::kPause:
      // The window repaints and answers its menus while the editor works on a large text,
      // and the bar shows that it does.
      StepBar();
      Pump();
      break;
    case LargeTextStep::kFilled:
      SetBarVisible(false);
      // What the command said last stays its last word.
      ui_->info->setText(status_before_fill_);
      break;
  }
}

}  // namespace quillmark
