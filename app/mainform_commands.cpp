// The commands of the main window: paste, beautify and copy through the editor, and the
// batch beautification of files saved next to their sources.
#include "app/mainform.h"

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <exception>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextCursor>

#include "app/error_display.h"
#include "app/memo_editor.h"
#include "app/unmatched_panel.h"
#include "commands/banner.h"
#include "commands/beautify_bytes.h"
#include "commands/file_write.h"
#include "commands/target_name.h"
#include "commands/unmatched_constructs.h"
#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/staged_driver.h"
#include "ui_mainform.h"

namespace quillmark {

namespace {

constexpr std::string_view kPastingStatus = "Working: Getting data from clipboard";
constexpr std::string_view kStartingStatus = "Working: starting...";
constexpr std::string_view kCopyingStatus = "Working: Copying to clipboard";
constexpr std::string_view kLoadingStatus = "Working: Loading from file";
constexpr std::string_view kUndoingStatus = "Working: Putting the text back";
constexpr const char* kCopiedCaption = "Quillmark";
constexpr const char* kFileCaption = "Quillmark: ";
constexpr const char* kAutosaveTitle = "Autosave feature";
constexpr std::string_view kNotSavedStatus = "Not saved";

// What a batch that saved its files says: "1 file saved", "2 files saved".
std::string SavedText(qsizetype files) {
  return std::to_string(files) + (files == 1 ? " file saved" : " files saved");
}

// Runs `clean_up` when the scope is left, by its end or by an error.
template <typename CleanUp>
class ScopeExit {
 public:
  explicit ScopeExit(CleanUp clean_up) : clean_up_(std::move(clean_up)) {}
  ~ScopeExit() { clean_up_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  CleanUp clean_up_;
};

// Runs `clean_up` only when the scope is left by an error.
template <typename CleanUp>
class ScopeFail {
 public:
  explicit ScopeFail(CleanUp clean_up) : clean_up_(std::move(clean_up)) {}
  ~ScopeFail() {
    if (std::uncaught_exceptions() > errors_on_entry_) clean_up_();
  }
  ScopeFail(const ScopeFail&) = delete;
  ScopeFail& operator=(const ScopeFail&) = delete;

 private:
  CleanUp clean_up_;
  int errors_on_entry_ = std::uncaught_exceptions();
};

// The clipboard's text; none when it holds none.
std::optional<QString> ClipboardTextIfAny() {
  const QMimeData* clipboard = QGuiApplication::clipboard()->mimeData();
  if (clipboard == nullptr || !clipboard->hasText()) return std::nullopt;
  return clipboard->text();
}

// The clipboard's text; empty when it holds none.
QString ClipboardText() { return ClipboardTextIfAny().value_or(QString()); }

// `text` on the clipboard as plain text.
void PutOnClipboard(const QString& text) {
  auto copied = std::make_unique<QMimeData>();
  copied->setText(text);
  QGuiApplication::clipboard()->setMimeData(copied.release());
}

// What the clipboard held, each form of it, put back; the clipboard emptied when it held
// nothing.
void PutBackOnClipboard(const QList<std::pair<QString, QByteArray>>& forms) {
  if (forms.isEmpty()) {
    QGuiApplication::clipboard()->clear();
    return;
  }
  auto copied = std::make_unique<QMimeData>();
  for (const auto& [format, data] : forms) copied->setData(format, data);
  QGuiApplication::clipboard()->setMimeData(copied.release());
}

// `limit` as the words that tell it: "32 MiB", "10 characters".
std::string LimitText(std::size_t limit, const char* unit) {
  const std::size_t mib = std::size_t{1} << 20;
  return limit % mib == 0 ? std::to_string(limit / mib) + " MiB"
                          : std::to_string(limit) + " " + unit;
}

// An image or rich text comes in several forms at once; a text at the limit may come as
// UTF-8 and in the forms of other programs too.
constexpr std::size_t kClipboardFormsPerText = 4;

// How often the window handles its events while work goes on beside it.
constexpr std::chrono::milliseconds kPumpInterval{20};

// The most of the screen's width a name in a question takes, in percent.
constexpr int kQuestionNameShare = 60;

// At most this many bytes of a result make one character of the editor, however they are
// read: a character of three UTF-8 bytes is one UTF-16 unit, code page 1252 one a byte.
constexpr std::size_t kBytesPerCharacterAtMost = 3;

// The most bytes the engine's lines may hold while the result can still fit an editor of
// `capacity` characters. The rules add and change ASCII bytes alone (margins, brackets,
// keywords), each one character, so only the page's other bytes may take fewer characters
// than bytes; every line's break is two; and the first line may be an earlier banner that
// the new one replaces.
std::size_t ResultBytesAtMost(const TLineList& lines, std::size_t capacity) {
  std::size_t non_ascii = 0;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    for (const char c : lines.View(i)) non_ascii += static_cast<unsigned char>(c) >= 0x80 ? 1 : 0;
  }
  const std::size_t first_line = count == 0 ? 0 : lines.View(0).size();
  const std::size_t allowed =
      capacity + non_ascii - non_ascii / kBytesPerCharacterAtMost + first_line;
  const std::size_t breaks = 2 * static_cast<std::size_t>(count);
  return allowed > breaks ? allowed - breaks : 0;
}

std::size_t BytesOf(const TLineList& lines) {
  std::size_t bytes = 0;
  for (int i = 0; i < lines.Count(); ++i) bytes += lines.View(i).size();
  return bytes;
}

constexpr std::string_view kClipboardLeftStatus =
    "Undo Beautify left the clipboard as it is: it changed since";

// A file name as the program's byte-string functions take it, and back.
std::string EncodedFileName(const QString& name) {
  return QFile::encodeName(QDir::toNativeSeparators(name)).toStdString();
}

QString ShownName(const std::string& name) {
  return QFile::decodeName(QByteArray(name.data(), static_cast<qsizetype>(name.size())));
}

// The names of `files` joined for the outcome, each with what became of it: "b.asp, c.asp
// not read".
std::string NamesText(const QStringList& files, const char* what) {
  return (files.join(QStringLiteral(", ")) + QLatin1Char(' ') + QLatin1String(what)).toStdString();
}

// `what` went wrong with a file of a batch: told with the system's `reason` when there is one.
void TellFileFailure(const char* what, const std::string& reason) {
  ShowError(reason.empty() ? std::string(what) : std::string(what) + ": " + reason);
}

// Why `name` cannot be read, in the system's words, found by trying again; empty when the
// second try reads.
std::string ReadFailureReason(const std::string& name) {
  errno = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                             &std::fclose);
  if (!file) return std::strerror(errno);
  char byte = 0;
  if (std::fread(&byte, 1, 1, file.get()) == 1 || !std::ferror(file.get())) return {};
  return std::strerror(errno);
}

// Why the result `target` could not be saved, from `error_number` as the failure left it;
// a folder of that name, which is refused before the system is asked, as the system says it.
std::string SaveFailureReason(const std::string& target, int error_number) {
  if (error_number != 0) return std::strerror(error_number);
  if (QFileInfo(ShownName(target)).isDir()) return std::strerror(EISDIR);
  return {};
}

QString FileCaption(const std::string& path) {
  return QString::fromLatin1(kFileCaption) + ShownName(FileNamePart(path));
}

// The selection shrunk to its start, the caret scrolled into view.
void CollapseSelection(QPlainTextEdit* memo) {
  QTextCursor cursor = memo->textCursor();
  cursor.setPosition(cursor.selectionStart());
  memo->setTextCursor(cursor);
  memo->ensureCursorVisible();
}

// The two autosave questions.
QString AutosaveOneText(const QString& target) {
  return QStringLiteral("\rAutosave file as \"") + target + QStringLiteral("\" when done?!\r ");
}

QString AutosaveAllText() {
  return QStringLiteral(
      "\rBeautify and save all files as \"beautified (filename)\" when done?!\r ");
}

}  // namespace

void TForm1::paste() {
  const CommandLock lock(*this);
  const BusyHold busy(*this);
  unmatched_->Clear();
  const EditorAway away(*this, false);
  SetStatusText(kPastingStatus, true);
  const QString pasted = ClipboardText();
  // A text that will not fit is refused while the editor still holds what it held.
  if (EditorLines::PastedLength(pasted) > Memo1Lines().Capacity()) {
    throw QuillmarkError("Text exceeds memo capacity");
  }
  Memo1Lines().Clear();
  if (!pasted.isEmpty()) {
    // A bulk insert kept for undo costs as much again as the insert itself.
    ui_->Memo1->setUndoRedoEnabled(false);
    const ScopeExit undo_again([this] { ui_->Memo1->setUndoRedoEnabled(true); });
    Memo1Lines().Paste(pasted);
  }
  SetStatusText("", true);
  CollapseSelection(ui_->Memo1);
}

void TForm1::dobeautify() {
  const CommandLock lock(*this);
  const BusyHold busy(*this);
  StepOrReason step = StepBack(false);
  unmatched_->Clear();
  std::unique_ptr<WorkingText> working;
  {
    const EditorAway away(*this, true);
    SetStatusText(kStartingStatus, true);
    const std::string text = Memo1Lines().Text();
    BetweenSteps(text.size());
    working = std::make_unique<WorkingText>(ToWorkingText(text));
    std::vector<UnmatchedConstruct> found;
    RunEngine(working->lines, &found);
    // All or nothing: the banner goes on with the result, so a result that does not fit
    // leaves the editor as it was.
    const std::optional<std::tm> moment = clock_();
    found = InResultLines(std::move(found), *working, moment.has_value());
    const std::string result = StampResult(*working, moment);
    BetweenSteps(result.size());
    Memo1Lines().SetText(result);
    MarkChanges(text, result);
    ReportUnmatched(found, QString());
  }
  working.reset();
  OfferUndo(std::move(step));
  TellUnmatched();
  FocusEditor();
}

void TForm1::copyit() {
  const CommandLock lock(*this);
  const BusyHold busy(*this);
  {
    const EditorAway away(*this, false);
    SetStatusText(kCopyingStatus, true);
    ui_->Memo1->selectAll();
    // The editor's own copy would give LF breaks on some platforms; the text keeps CR LF.
    auto copied = std::make_unique<QMimeData>();
    copied->setText(Memo1Lines().ShownText());
    QGuiApplication::clipboard()->setMimeData(copied.release());
    CollapseSelection(ui_->Memo1);
  }
  SetStatusText("", false);
  setWindowTitle(QString::fromLatin1(kCopiedCaption));
  // A hidden editor (left so by a failed batch) cannot take the focus; the copy is made.
  if (!ui_->Memo1->isHidden()) FocusEditor();
}

void TForm1::BitBtn1Click() {
  const CommandLock lock(*this);
  const BusyHold busy(*this);
  QString shown;
  StepOrReason step;
  unmatched_->Clear();
  {
    // The editor takes the result alone: the pasted text it would hold in between goes to
    // the engine as the bytes it would give, and a result that does not fit leaves the
    // editor with what it held before the command.
    const EditorAway away(*this, true);
    SetStatusText(kPastingStatus, true);
    const QString pasted = ClipboardText();
    if (EditorLines::PastedLength(pasted) > Memo1Lines().Capacity()) {
      throw QuillmarkError("Text exceeds memo capacity");
    }
    step = StepBack(true);
    const EncodedText bytes = EditorLines::PastedText(pasted);
    BetweenSteps(bytes.bytes.size());
    SetStatusText("", true);
    SetStatusText(kStartingStatus, true);
    WorkingText working = ToWorkingText(bytes.bytes);
    std::vector<UnmatchedConstruct> found;
    {
      // A failed run leaves the pasted text in the editor, as a paste on its own would.
      const ScopeFail keep_pasted([&] {
        try {
          Memo1Lines().Clear();
          Memo1Lines().Paste(pasted);
        } catch (...) {
          // The engine's error is on its way to the display; this one cannot be told too.
        }
      });
      RunEngine(working.lines, &found);
    }
    const std::optional<std::tm> moment = clock_();
    found = InResultLines(std::move(found), working, moment.has_value());
    const std::string result = StampResult(working, moment);
    BetweenSteps(result.size());
    shown = Memo1Lines().SetText(result, bytes.encoding);
    MarkChanges(bytes.bytes, result);
    ReportUnmatched(found, QString());
  }
  PutOnClipboard(shown);
  if (step.step) step.step->clipboard_placed = shown;
  QTextCursor start(ui_->Memo1->document());
  ui_->Memo1->setTextCursor(start);
  ui_->Memo1->ensureCursorVisible();
  SetStatusText("", false);
  setWindowTitle(QString::fromLatin1(kCopiedCaption));
  OfferUndo(std::move(step));
  TellUnmatched();
  FocusEditor();
}

TForm1::StepOrReason TForm1::StepBack(bool clipboard) const {
  // Measured before anything is copied: a text too large is not kept even for a moment.
  if (editor_lines_.Length() > undo_limit_) {
    return {std::nullopt, "No Undo Beautify: the editor's text was above " +
                              LimitText(undo_limit_, "characters")};
  }
  const QMimeData* held = clipboard ? QGuiApplication::clipboard()->mimeData() : nullptr;
  if (held != nullptr && held->hasText() &&
      static_cast<std::size_t>(held->text().size()) > undo_limit_) {
    return {std::nullopt, "No Undo Beautify: the clipboard's text was above " +
                              LimitText(undo_limit_, "characters")};
  }
  BeautifyStep step{editor_lines_.Save(), clipboard, {}, {}};
  if (held == nullptr) return {std::move(step), {}};
  const std::size_t byte_limit = kClipboardFormsPerText * undo_limit_;
  std::size_t kept = 0;
  for (const QString& format : held->formats()) {
    // Only the MIME types: an X11 clipboard also lists the selection's own targets
    // (TARGETS), which a copy put back would list twice.
    if (!format.contains(QLatin1Char('/'))) continue;
    QByteArray bytes = held->data(format);
    kept += static_cast<std::size_t>(bytes.size());
    if (kept > byte_limit) {
      return {std::nullopt,
              "No Undo Beautify: the clipboard's data was above " + LimitText(byte_limit, "bytes")};
    }
    step.clipboard_before.append({format, std::move(bytes)});
  }
  return {std::move(step), {}};
}

void TForm1::OfferUndo(StepOrReason step) {
  if (!step.step) {
    DropUndo();
    ShowOutcome(step.why_none);
    return;
  }
  undo_ = std::move(step.step);
  ui_->UndoBeautify1->setEnabled(!CommandRunning());
}

void TForm1::ReportUnmatched(const std::vector<UnmatchedConstruct>& found, const QString& file,
                             int banner_lines) {
  if (!ReportsUnmatched(Settings())) return;
  unmatched_->Add(found, file, banner_lines);
}

bool TForm1::CertainlyTooLarge(const TLineList& lines) const {
  return BytesOf(lines) > run_limit_.bytes;
}

void TForm1::RunEngine(TLineList& lines, std::vector<UnmatchedConstruct>* found) {
  run_limit_ = {ResultBytesAtMost(lines, editor_lines_.Capacity()) + MarkBytesAtMost(lines),
                "Text exceeds memo capacity"};
  running_lines_ = &lines;
  const ScopeExit run_over([this] { running_lines_ = nullptr; });
  BeautifyLines(lines, Settings(), *this, found, run_limit_);
}

void TForm1::MarkChanges(std::string_view before, std::string_view result) {
  if (result.size() <= static_cast<std::size_t>(kFillPieceChars)) {
    ui_->Memo1->MarkChanges(before, result);
    return;
  }
  // The script of a large text takes a good part of a second: it is worked out beside the
  // window, which repaints and answers its menus meanwhile (the commands stay refused).
  auto changed = std::async(
      std::launch::async, [before, result] { return MemoEditor::ChangedLinesOf(before, result); });
  while (changed.wait_for(kPumpInterval) != std::future_status::ready) Pump();
  ui_->Memo1->SetChangedLines(changed.get());
}

void TForm1::TellUnmatched() {
  const std::size_t found = unmatched_->Found();
  if (found == 0) return;
  AddOutcome(std::to_string(found) +
             (found == 1 ? " unmatched construct" : " unmatched constructs"));
}

void TForm1::DropUndo() {
  undo_.reset();
  ui_->UndoBeautify1->setEnabled(false);
}

void TForm1::UndoBeautify() {
  if (!undo_) return;
  const CommandLock lock(*this);
  const BusyHold busy(*this);
  const BeautifyStep step = std::move(*undo_);
  DropUndo();
  unmatched_->Clear();
  {
    const EditorAway away(*this, true);
    fill_status_ = kUndoingStatus;
    const ScopeExit result_next([this] { fill_status_ = kShowingStatus; });
    Memo1Lines().Restore(step.editor);
  }
  if (step.clipboard) {
    // What was copied since, from this program or another, is the user's newer text.
    if (ClipboardTextIfAny() == step.clipboard_placed) {
      PutBackOnClipboard(step.clipboard_before);
    } else {
      ShowOutcome(kClipboardLeftStatus);
    }
  }
  FocusEditor();
}

QString TForm1::FitQuestionName(const QString& name) const {
  // A message box wraps at blanks only: a long name without them would be cut at the screen's
  // edge. Its start (the folder) and its end (the file's name) are what tell it.
  const QScreen* shown_on = screen();
  if (shown_on == nullptr) return name;
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  return metrics.elidedText(name, Qt::ElideMiddle,
                            shown_on->availableGeometry().width() * kQuestionNameShare / 100);
}

void TForm1::BitBtn3Click() {
  const CommandLock lock(*this);
  BeautifyFiles(Prompts().ChooseFiles(this));
}

void TForm1::BeautifyFiles(const QStringList& chosen) {
  const CommandLock lock(*this);
  if (chosen.isEmpty()) return;
  unmatched_->Clear();
  bool autosave = true;
  if (chosen.size() == 1) {
    const QString target = FitQuestionName(ShownName(TargetName(EncodedFileName(chosen.front()))));
    autosave = Prompts().Ask(this, QString::fromLatin1(kAutosaveTitle), AutosaveOneText(target),
                             QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
  } else if (Prompts().Ask(this, QString::fromLatin1(kAutosaveTitle), AutosaveAllText(),
                           QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
    return;
  }
  // The busy cursor only once the questions are answered: it would show over them.
  const BusyHold busy(*this);
  // Whatever becomes of the files, the editor is there again at the end.
  const ScopeExit show_editor([this] { ui_->Memo1->show(); });
  qsizetype saved = 0;
  QStringList not_read;
  QStringList not_saved;
  bool first = true;
  for (const QString& source : chosen) {
    const FileOutcome outcome = BeautifyFileInEditor(EncodedFileName(source), autosave, first);
    const QString name = QFileInfo(source).fileName();
    if (outcome == FileOutcome::kSaved) ++saved;
    if (outcome == FileOutcome::kNotRead) not_read << name;
    if (outcome == FileOutcome::kNotSaved) not_saved << name;
    first = false;
  }
  ui_->Memo1->show();
  std::string told = saved > 0 ? SavedText(saved) : std::string();
  if (!not_read.isEmpty()) told += (told.empty() ? "" : "; ") + NamesText(not_read, "not read");
  if (!not_saved.isEmpty()) {
    told += (told.empty() ? "" : "; ") + NamesText(not_saved, "not saved");
  }
  ShowOutcome(told.empty() ? std::string(kNotSavedStatus) : told);
  TellUnmatched();
  FocusEditor();
}

TForm1::FileOutcome TForm1::BeautifyFileInEditor(const std::string& source, bool autosave,
                                                 bool first) {
  const std::string target = TargetName(source);
  // The editor goes out of the way before the file is read, so that the status is seen.
  ui_->Memo1->hide();
  SetStatusText(kLoadingStatus, true);
  // The file is read once: the editor shows these bytes and the engine works on them.
  std::string source_bytes;
  try {
    source_bytes = ReadFileBytes(source);
  } catch (const QuillmarkError& error) {
    // Told, and passed over: the batch goes on with the next file. Nothing of it reached
    // the editor, which a first file leaves shown with what it held.
    if (first) ui_->Memo1->show();
    TellFileFailure(error.what(), ReadFailureReason(source));
    SetStatusText("", false);
    return FileOutcome::kNotRead;
  }
  BetweenSteps(source_bytes.size());
  // A file that is no text is told and passed over; the batch goes on with the next one.
  if (const std::string refusal = RefusalOf(source, source_bytes); !refusal.empty()) {
    ShowError(refusal);
    SetStatusText("", false);
    return FileOutcome::kNotText;
  }
  {
    // A large file's text goes into the editor in pieces: the status keeps saying it loads.
    fill_status_ = kLoadingStatus;
    const ScopeExit result_next([this] { fill_status_ = kShowingStatus; });
    Memo1Lines().LoadBytes(source_bytes);
  }
  setWindowTitle(FileCaption(source));
  auto working = std::make_unique<WorkingText>(ToWorkingText(source_bytes));
  std::vector<UnmatchedConstruct> found;
  {
    // A failed run still leaves what the engine got to in the editor, under its banner,
    // but nothing of it is saved.
    const ScopeFail show_partial_result([&] {
      try {
        // A result stopped for its size would not fit either: it is not built at all.
        if (!CertainlyTooLarge(working->lines)) {
          Memo1Lines().LoadBytes(StampResult(*working, clock_()));
        }
      } catch (...) {
        // The engine's error is on its way to the display; this one cannot be told too.
      }
      setWindowTitle(FileCaption(target));
    });
    RunEngine(working->lines, &found);
  }
  // The editor shows the result as it would show the saved target; the bytes saved are
  // those it was given, so the target is what quillmark-cli makes of the same file.
  const std::optional<std::tm> moment = clock_();
  // The panel gives the file's own lines, as quillmark-cli --warn does: those before the
  // banner that goes in front of them.
  const std::size_t first_found = found.empty() ? 0 : found.front().line;
  found = InResultLines(std::move(found), *working, moment.has_value());
  const int banner_lines = found.empty() ? 0 : static_cast<int>(found.front().line - first_found);
  const std::string result = StampResult(*working, moment);
  BetweenSteps(result.size());
  Memo1Lines().LoadBytes(result);
  MarkChanges(source_bytes, result);
  ReportUnmatched(found, ShownName(FileNamePart(source)), banner_lines);
  working.reset();
  if (autosave) {
    errno = 0;
    try {
      WriteFileAtomically(target, result, PermissionsOf(source));
    } catch (const QuillmarkError& error) {
      const int error_number = errno;
      // The editor shows the result that could not be saved, under the source's name.
      setWindowTitle(FileCaption(source));
      // The reason the failed call gave, as the command line tells it, else what errno holds.
      const auto* refused = dynamic_cast<const CreateFileError*>(&error);
      const std::string reason = refused != nullptr && !refused->Reason().empty()
                                     ? refused->Reason()
                                     : SaveFailureReason(target, error_number);
      TellFileFailure(error.what(), reason);
      SetStatusText("", false);
      return FileOutcome::kNotSaved;
    }
  }
  // The caption names the target only when there is one.
  setWindowTitle(FileCaption(autosave ? target : source));
  SetStatusText("", false);
  return autosave ? FileOutcome::kSaved : FileOutcome::kBeautified;
}

}  // namespace quillmark
