// The outcome line, cut to its width.
#include "app/outcome_label.h"

#include <QPainter>
#include <QStyle>

namespace quillmark {

OutcomeLabel::OutcomeLabel(QWidget* parent) : QLabel(parent) {
  setObjectName("outcome");
  setTextFormat(Qt::PlainText);
}

void OutcomeLabel::SetOutcome(const QString& text) {
  setText(text);
  setToolTip(text);
}

QString OutcomeLabel::ShownText() const {
  return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

void OutcomeLabel::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                        isEnabled(), ShownText(), foregroundRole());
}

}  // namespace quillmark
