// The editor with its gutter of line numbers and changed-line marks.
#include "app/memo_editor.h"

#include <algorithm>
#include <cstddef>

#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>

#include "commands/line_diff.h"
#include "engine/line_cut.h"

namespace quillmark {

namespace {

// The strip beside the text that the editor paints.
class Gutter final : public QWidget {
 public:
  explicit Gutter(MemoEditor* editor) : QWidget(editor), editor_(editor) {
    setObjectName("Gutter");
  }
  [[nodiscard]] QSize sizeHint() const override { return {editor_->GutterWidth(), 0}; }

 protected:
  void paintEvent(QPaintEvent* event) override { editor_->PaintGutter(event); }

 private:
  MemoEditor* editor_;
};

// The lines of `text` without their breaks, as the editor counts them: the program's lines,
// and an empty one after a break at the very end (or for an empty text), where the editor
// keeps one more block.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  bool ends_open = true;
  ForEachTextLine(text, [&](const TextLine& line) {
    lines.push_back(line.line);
    ends_open = !line.line_break.empty();
  });
  if (ends_open) lines.push_back(text.substr(text.size()));
  return lines;
}

// Digits the gutter leaves room for in the editor's font. Its width never follows the text:
// a change of the text's width lays every line of it out again, half a second on two million
// lines. A longer number is drawn in a smaller font.
constexpr int kGutterDigits = 5;

// The bar that marks a changed line, and the room on each side of the numbers.
int Mark(const QFontMetrics& metrics) { return std::max(3, metrics.height() / 4); }
int Pad(const QFontMetrics& metrics) { return metrics.horizontalAdvance(QLatin1Char(' ')) / 2 + 1; }

}  // namespace

MemoEditor::MemoEditor(QWidget* parent) : QPlainTextEdit(parent), gutter_(new Gutter(this)) {
  connect(this, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
    if (dy != 0) {
      gutter_->scroll(0, dy);
    } else {
      gutter_->update(0, rect.y(), gutter_->width(), rect.height());
    }
  });
  // Any change of the text after a command ends its marks, typing included.
  connect(document(), &QTextDocument::contentsChanged, this, [this] { ClearChanges(); });
  FitGutter();
}

std::vector<bool> MemoEditor::ChangedLinesOf(std::string_view before, std::string_view after) {
  const std::vector<std::string_view> before_lines = LinesOf(before);
  const std::vector<std::string_view> after_lines = LinesOf(after);
  return DiffLines(before_lines, after_lines).inserted;
}

void MemoEditor::MarkChanges(std::string_view before, std::string_view after) {
  SetChangedLines(ChangedLinesOf(before, after));
}

void MemoEditor::SetChangedLines(std::vector<bool> changed) {
  changed.resize(static_cast<std::size_t>(blockCount()), false);
  const bool had = HasChanges();
  changed_count_ = static_cast<std::size_t>(std::count(changed.begin(), changed.end(), true));
  changed_ = changed_count_ > 0 ? std::move(changed) : std::vector<bool>();
  gutter_->update();
  if (had != HasChanges()) emit ChangesMarked(HasChanges());
}

void MemoEditor::ClearChanges() {
  if (changed_.empty()) return;
  changed_.clear();
  changed_count_ = 0;
  gutter_->update();
  emit ChangesMarked(false);
}

bool MemoEditor::GoToChange(bool forward) {
  if (!HasChanges()) return false;
  const auto lines = static_cast<int>(changed_.size());
  auto changed = [&](int line) {
    return line >= 0 && line < lines && changed_[static_cast<std::size_t>(line)];
  };
  // A run of changed lines starts where the line before it is unchanged.
  auto starts_run = [&](int line) { return changed(line) && !changed(line - 1); };
  const int here = textCursor().blockNumber();
  int line = here;
  do {
    line += forward ? 1 : -1;
  } while (line >= 0 && line < lines && !starts_run(line));
  if (!starts_run(line)) return false;
  setTextCursor(QTextCursor(document()->findBlockByNumber(line)));
  centerCursor();
  return true;
}

int MemoEditor::GutterWidth() const {
  const QFontMetrics& metrics = fontMetrics();
  return 3 * Pad(metrics) + Mark(metrics) + NumberSpace();
}

int MemoEditor::NumberSpace() const {
  return fontMetrics().horizontalAdvance(QLatin1Char('9')) * kGutterDigits;
}

QFont MemoEditor::NumberFont() const {
  QFont numbers = font();
  int digits = 1;
  for (int count = std::max(1, blockCount()); count >= 10; count /= 10) ++digits;
  if (digits > kGutterDigits) numbers.setPointSizeF(numbers.pointSizeF() * kGutterDigits / digits);
  return numbers;
}

void MemoEditor::FitGutter() {
  const int width = GutterWidth();
  if (viewportMargins().left() != width) setViewportMargins(width, 0, 0, 0);
  const QRect inside = contentsRect();
  gutter_->setGeometry(QRect(inside.left(), inside.top(), width, inside.height()));
}

void MemoEditor::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  FitGutter();
}

void MemoEditor::changeEvent(QEvent* event) {
  QPlainTextEdit::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitGutter();
}

void MemoEditor::PaintGutter(QPaintEvent* event) {
  QPainter painter(gutter_);
  const QPalette& colours = palette();
  painter.fillRect(event->rect(), colours.color(QPalette::Window));
  const QFontMetrics& metrics = fontMetrics();
  const int mark = Mark(metrics);
  const int pad = Pad(metrics);
  const int width = gutter_->width();
  painter.setFont(NumberFont());
  QColor band = colours.color(QPalette::Highlight);
  band.setAlpha(60);
  QTextBlock block = firstVisibleBlock();
  qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
  while (block.isValid() && top <= event->rect().bottom()) {
    const qreal height = blockBoundingRect(block).height();
    const auto line = static_cast<std::size_t>(block.blockNumber());
    if (block.isVisible() && top + height >= event->rect().top()) {
      const bool changed = line < changed_.size() && changed_[line];
      if (changed) {
        painter.fillRect(QRectF(0, top, width, height), band);
        painter.fillRect(QRectF(width - mark, top, mark, height),
                         colours.color(QPalette::Highlight));
      }
      painter.setPen(colours.color(changed ? QPalette::WindowText : QPalette::PlaceholderText));
      painter.drawText(QRectF(0, top, width - mark - 2 * pad, metrics.height()),
                       Qt::AlignRight | Qt::AlignVCenter, QString::number(line + 1));
    }
    block = block.next();
    top += height;
  }
}

}  // namespace quillmark
