// The editor of the main window: a plain-text editor with a gutter of line numbers that marks
// the lines the last command changed.
#pragma once

#include <string_view>
#include <vector>

#include <QFont>
#include <QPlainTextEdit>

class QPaintEvent;
class QResizeEvent;

namespace quillmark {

/// The editor `Memo1`. Beside its text, a gutter shows each line's number (from 1) and marks
/// the lines the last command changed, from the moment MarkChanges is called until the text
/// changes again.
class MemoEditor : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit MemoEditor(QWidget* parent = nullptr);

  /// Marks the lines of the editor's text that a command made of `before`: ChangedLinesOf
  /// them. `after` is the text the editor now holds, in its own line breaks or any others.
  void MarkChanges(std::string_view before, std::string_view after);

  /// Marks the lines flagged in `changed` (one flag a line, from 0; lines past its end are
  /// unchanged).
  void SetChangedLines(std::vector<bool> changed);

  /// For each line of `after`, whether an edit script from `before` to `after` inserts it,
  /// lines compared without their breaks (a CR LF, a lone LF or a lone CR). Touches no
  /// widget: it may run on any thread.
  [[nodiscard]] static std::vector<bool> ChangedLinesOf(std::string_view before,
                                                        std::string_view after);

  /// For each line of the text, from 0, whether it is marked changed; empty when none is.
  [[nodiscard]] const std::vector<bool>& ChangedLines() const { return changed_; }

  /// True while some line is marked changed.
  [[nodiscard]] bool HasChanges() const { return changed_count_ > 0; }

  /// The caret to the start of the next run of changed lines after the caret's line
  /// (`forward`) or before it, shown; false, and the caret left, when there is none.
  bool GoToChange(bool forward);

  /// The gutter's width in pixels: the same for any text, room for five digits of the
  /// editor's font and the mark.
  [[nodiscard]] int GutterWidth() const;

  /// The pixels the gutter gives the line numbers.
  [[nodiscard]] int NumberSpace() const;

  /// The font of the line numbers: the editor's, smaller for a text whose numbers would
  /// not fit the gutter in it (above 99,999 lines).
  [[nodiscard]] QFont NumberFont() const;

  /// Draws the gutter; called by the gutter widget.
  void PaintGutter(QPaintEvent* event);

 signals:
  /// The marks came or went (HasChanges changed).
  void ChangesMarked(bool marked);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void ClearChanges();
  void FitGutter();

  QWidget* gutter_;
  std::vector<bool> changed_;
  std::size_t changed_count_ = 0;
};

}  // namespace quillmark
