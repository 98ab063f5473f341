// The list of constructs without their pair.
#include "app/unmatched_panel.h"

#include <QListWidgetItem>

namespace quillmark {

namespace {

constexpr int kLineRole = Qt::UserRole;
// Rows high enough for a few findings, the editor keeping the most of the window.
constexpr int kShownRows = 5;

}  // namespace

UnmatchedPanel::UnmatchedPanel(QWidget* parent) : QListWidget(parent) {
  setObjectName("Unmatched");
  setMaximumHeight(fontMetrics().height() * kShownRows + 2 * frameWidth() + 4);
  hide();
}

void UnmatchedPanel::Clear() {
  clear();
  found_ = 0;
  left_out_ = 0;
  hide();
}

void UnmatchedPanel::Add(const std::vector<UnmatchedConstruct>& found, const QString& file,
                         int banner_lines) {
  for (int i = 0; i < count(); ++i) {
    QListWidgetItem* earlier = item(i);
    if (LineOf(earlier) < 0) continue;
    earlier->setData(kLineRole, -1);
    earlier->setFlags(earlier->flags() & ~Qt::ItemIsEnabled);
    earlier->setToolTip(QStringLiteral("Found in a result the editor no longer holds"));
  }
  if (left_out_ > 0) delete takeItem(count() - 1);
  for (const UnmatchedConstruct& construct : found) {
    if (count() >= kUnmatchedRows) {
      ++left_out_;
      continue;
    }
    const QString line = QString::number(static_cast<int>(construct.line) - banner_lines);
    const QString message = QString::fromStdString(construct.message);
    auto* row = new QListWidgetItem(
        file.isEmpty() ? "Line " + line + ": " + message : file + ", line " + line + ": " + message,
        this);
    row->setData(kLineRole, static_cast<int>(construct.line) - 1);
  }
  found_ += found.size();
  if (left_out_ > 0) {
    auto* more = new QListWidgetItem(QString("... and %1 more").arg(left_out_), this);
    more->setData(kLineRole, -1);
  }
  setVisible(count() > 0);
}

int UnmatchedPanel::LineOf(const QListWidgetItem* row) {
  return row == nullptr ? -1 : row->data(kLineRole).toInt();
}

}  // namespace quillmark
