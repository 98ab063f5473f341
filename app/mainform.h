// The main window: editor, status panel, progress bar, menus, and the settings the engine
// reads.
#pragma once

#include <cstddef>
#include <exception>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QMainWindow>
#include <QPointer>

#include "app/editor_lines.h"
#include "app/prompter.h"
#include "commands/banner.h"
#include "commands/unmatched_constructs.h"
#include "commands/version.h"
#include "engine/progress.h"
#include "engine/run_limit.h"
#include "engine/settings.h"

class QAction;
class QActionGroup;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QLabel;

namespace quillmark {
class OutcomeLabel;
}

namespace quillmark {
class UnmatchedPanel;
}

namespace Ui {
class TForm1;
}

namespace quillmark {

/// Characters of the largest text "Undo Beautify" keeps, before and after a command: the
/// editor's and the clipboard's.
inline constexpr std::size_t kUndoLimit = std::size_t{32} << 20;

/// The status while a large result goes into the editor.
inline constexpr std::string_view kShowingStatus = "Working: Showing the result";

/// The window caption from creation until a command sets another.
inline constexpr const char* kStartCaption = "Orven's Quillmark V" QUILLMARK_SHORT_VERSION " ";

/// The main window. It keeps the settings the engine reads (the Settings menu's marks and
/// the four hidden keyword lists) and is the engine's progress display.
class TForm1 : public QMainWindow, public TBeautifyProgress {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  /// The settings as the Settings menu and the keyword lists hold them, kept up to date by
  /// every Settings click; a run reads them while it goes on.
  [[nodiscard]] const TBeautifySettings& Settings() const { return settings_; }

  /// The lines of the editor `Memo1`.
  [[nodiscard]] EditorLines& Memo1Lines() { return editor_lines_; }

  /// The dialogs the commands ask through; the window owns them.
  [[nodiscard]] Prompter& Prompts() { return *prompter_; }
  void SetPrompter(std::unique_ptr<Prompter> prompter) { prompter_ = std::move(prompter); }

  /// Where the banner's moment comes from: LocalTimeNow unless another clock is set.
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  /// Sets the status text of `info`; with `repaint_now`, repainted before the call returns.
  void SetStatusText(std::string_view text, bool repaint_now);

  /// Sets the status text to what the last command came to, and shows it in the top panel,
  /// where it stays until the next command starts: the status panel is covered by the
  /// editor once a command is done.
  void ShowOutcome(std::string_view text);

  /// Gives the editor the keyboard focus. Throws "Cannot focus a disabled or invisible
  /// window" while it is hidden or disabled.
  void FocusEditor();

  /// While one lives, the commands are refused: both buttons, "Beautify File(s)..." and the
  /// Edit menu's items are disabled. Settings, About and Exit stay live. Nests. A control
  /// that had the focus gets it back at the end unless the command gave the focus itself.
  class CommandLock {
   public:
    explicit CommandLock(TForm1& form);
    ~CommandLock();
    CommandLock(const CommandLock&) = delete;
    CommandLock& operator=(const CommandLock&) = delete;

   private:
    TForm1& form_;
    int errors_on_entry_ = std::uncaught_exceptions();
  };

  /// While one lives, the busy cursor shows, whatever the engine's run inside it says; the
  /// outermost one takes it off at its end. Nests.
  class BusyHold {
   public:
    explicit BusyHold(TForm1& form);
    ~BusyHold();
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;

   private:
    TForm1& form_;
  };

  /// While one lives, the editor is hidden, so that the status panel and its text show.
  /// At the end it is shown again, or, with `show_after` false, left as it was before.
  class EditorAway {
   public:
    EditorAway(TForm1& form, bool show_after);
    ~EditorAway();
    EditorAway(const EditorAway&) = delete;
    EditorAway& operator=(const EditorAway&) = delete;

   private:
    TForm1& form_;
    bool show_after_;
  };

  /// True while a command runs (a CommandLock lives).
  [[nodiscard]] bool CommandRunning() const { return command_depth_ > 0; }

  // The engine's progress display.
  void SetBusy(bool on) override;
  void SetStatus(std::string_view text) override;
  void SetBarVisible(bool visible) override;
  void StepBar() override;
  void Pump() override;

  // Handlers of the window, its menu and its buttons.
  void FormCreate();
  void dohtmlClick();
  void doscriptClick();
  void dostructuredClick();
  void sp1Click();
  void sp2Click();
  void sp3Click();
  void tab1Click();
  void tab2Click();
  void FileExitClick();
  void BitBtn4Click();

  // The commands.
  void paste();
  void dobeautify();
  void copyit();
  void BitBtn1Click();
  void BitBtn3Click();
  /// Takes back the last "Beautify", "Beautify Clipboard" or "Paste, Beautify, Copy": the
  /// editor gets its text from before it and, after the clipboard commands, the clipboard
  /// what it held, every form of it (nothing when it held nothing), but only while it still
  /// holds the text the command put there; else the outcome says the clipboard was left as
  /// it is. One step, offered from the end of such a command until the editor's text
  /// changes otherwise or a command fails; never for a text of more than the undo limit,
  /// which the outcome then tells, naming whose text it was. Ctrl+Z in the editor does the
  /// same while offered.
  void UndoBeautify();
  /// The caret to the start of the next (previous) run of lines the last command changed,
  /// as the editor's gutter marks them; nothing when there is none that way.
  void NextChange();
  void PreviousChange();
  /// True while "Undo Beautify" has a step to take back.
  [[nodiscard]] bool UndoOffered() const { return undo_.has_value(); }
  /// Characters of the largest text a step back keeps; kUndoLimit unless a test sets less.
  void SetUndoLimit(std::size_t characters) { undo_limit_ = characters; }
  /// Files dropped on the window: the batch over them, as "Beautify File(s)" runs it. A
  /// folder among them refuses the whole drop: "NAME is a folder; only files can be
  /// beautified", before anything is asked or touched.
  void DropFiles(const QStringList& dropped);
  /// Files given to the program when it starts ("Open with"): taken as a drop of them on
  /// the window, once the event loop runs.
  void TakeGivenFiles(const QStringList& given);
  /// The batch over `chosen`, as BitBtn3Click runs it after the open dialog: the autosave
  /// question, then each file in turn; a file that cannot be read or saved is told and the
  /// batch goes on. The outcome says what was saved and what was not ("2 files saved; b.asp
  /// not read"); the editor is shown again at the end, also after the engine failed. Nothing
  /// when `chosen` is empty.
  void BeautifyFiles(const QStringList& chosen);

 protected:
  void showEvent(QShowEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  /// Lets files dropped on the editor reach the window; dropped text stays the editor's.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Names the separators, gives "Undo Beautify" its key and makes the indent units one
  /// choice.
  void SetUpMenus();
  /// The top panel's buttons, bar and outcome, and the panel below the editor.
  void SetUpPanels();
  /// The outcome from the bar's left edge to the top panel's right margin.
  void FitOutcome();
  void CentreOnScreen();
  /// Takes a drag of files as a copy (accepted, and the batch queued, on the drop), or
  /// refuses one that cannot be a copy; false for what is no drag of local files or comes
  /// while a command runs.
  bool TakeFileDrag(QDropEvent* event);
  /// What became of one file of a batch.
  enum class FileOutcome { kSaved, kBeautified, kNotText, kNotRead, kNotSaved };
  /// One file of a batch run: loaded into the editor, beautified there under its banner and,
  /// with `autosave`, saved as its TargetName. A file that is no text (RefusalOf) or cannot
  /// be read is told to the error display, with the system's reason, and left alone, the
  /// editor unchanged; a result that cannot be saved is told so and stays in the editor.
  /// Throws what the engine throws. `first` tells the run's first file, whose failed load
  /// leaves the editor shown.
  FileOutcome BeautifyFileInEditor(const std::string& source, bool autosave, bool first);
  /// `name` as the autosave question shows it: whole when it fits a good part of the
  /// screen's width, else cut in the middle with an ellipsis.
  [[nodiscard]] QString FitQuestionName(const QString& name) const;
  /// What "Undo Beautify" puts back.
  struct BeautifyStep {
    EditorLines::Snapshot editor;
    bool clipboard = false;  // a clipboard command: the clipboard goes back too
    QList<std::pair<QString, QByteArray>> clipboard_before;  // each form; none when empty
    QString clipboard_placed;  // what the command put on the clipboard
  };
  /// A step back, or why there is none.
  struct StepOrReason {
    std::optional<BeautifyStep> step;
    std::string why_none;
  };
  /// The step back from a command about to change the editor (and, when `clipboard`, the
  /// clipboard as it holds now); none for a text too large, `why_none` naming whose.
  [[nodiscard]] StepOrReason StepBack(bool clipboard) const;
  /// At a command's good end: `step` offered for "Undo Beautify", or, without one, the
  /// outcome says why there is none.
  void OfferUndo(StepOrReason step);
  /// No step back any more; the menu item follows.
  void DropUndo();
  /// With the structured rules, the constructs the run found without their pair (`found`,
  /// in the lines of the text the editor now holds) go to the panel below the editor, `file`
  /// naming them in a batch, where the rows give the file's own lines: `banner_lines` less.
  void ReportUnmatched(const std::vector<UnmatchedConstruct>& found, const QString& file,
                       int banner_lines = 0);
  /// The editor's gutter marks the lines of `result` (the text the editor now holds) that
  /// the command changed from `before`.
  void MarkChanges(std::string_view before, std::string_view result);
  /// At a command's end: the outcome tells how many constructs the panel lists, if any.
  void TellUnmatched();
  /// `text` added to what the outcome says already.
  void AddOutcome(std::string_view text);
  /// The editor's caret to the start of its `line` (from 0), shown; nothing for -1.
  void GoToLine(int line);
  using Handler = void (TForm1::*)();
  /// Runs `handler` on each click of `action`, through the error display. A checkable
  /// action's mark is left to the handler: Qt's own toggle before the click is undone.
  void ConnectClick(QAction* action, Handler handler);
  /// Undoes the mark Qt gave a checkable `action` itself before it reported the click.
  void UndoOwnToggle(QAction* action, bool checked);
  void ConnectHandlers();
  void SetCommandsEnabled(bool enabled);
  /// "Next Change" and "Previous Change" on or off.
  void SetChangeItemsEnabled(bool enabled);
  /// Makes the indent unit marks' `changes` in their order, then reads the settings.
  void SetUnitMarks(std::initializer_list<std::pair<QAction*, bool>> changes);
  /// Between two steps of a command over a text of `text_size` bytes: pending events are
  /// handled when the text is large.
  void BetweenSteps(std::size_t text_size);
  /// While a large text goes into the editor in pieces: the status says so, and pending
  /// events are handled between the pieces.
  void WatchLargeText(LargeTextStep step);
  /// The engine over `lines` with the window's settings and progress display, what it finds
  /// unmatched to `found`. A result that grows past what the editor can hold stops the run
  /// with "Text exceeds memo capacity" inside the stage that grows it, one line past the
  /// editor's capacity, before it is built whole (the page's lines, the result's bytes and
  /// the editor's characters would take many times the page's size at once).
  void RunEngine(TLineList& lines, std::vector<UnmatchedConstruct>* found);
  /// True when the engine's `lines` of the last run, with their breaks and the banner, make
  /// more characters than the editor holds, however their bytes are read.
  [[nodiscard]] bool CertainlyTooLarge(const TLineList& lines) const;
  /// Reads the marks and the keyword lists into `settings_`.
  void ReadSettings();

  std::unique_ptr<Ui::TForm1> ui_;
  EditorLines editor_lines_;
  std::unique_ptr<Prompter> prompter_;
  OutcomeLabel* outcome_ = nullptr;
  UnmatchedPanel* unmatched_ = nullptr;
  QActionGroup* units_ = nullptr;
  QAction* unit_before_click_ = nullptr;  // the unit marked when a click marked another
  Clock clock_ = LocalTimeNow;
  TBeautifySettings settings_;
  std::optional<BeautifyStep> undo_;
  const TLineList* running_lines_ = nullptr;  // the engine's list while RunEngine runs
  RunLimit run_limit_;                        // what the last run's lines could grow to
  std::size_t undo_limit_ = kUndoLimit;
  QString status_before_fill_;
  std::string_view fill_status_ = kShowingStatus;  // what the status says meanwhile
  bool busy_ = false;                              // the busy cursor is shown
  int busy_holds_ = 0;
  int command_depth_ = 0;
  QPointer<QWidget> focus_before_command_;
  bool command_gave_focus_ = false;
  bool placed_ = false;
};

}  // namespace quillmark
