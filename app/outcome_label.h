// The top panel's line that tells what the last command came to.
#pragma once

#include <QLabel>

class QPaintEvent;

namespace quillmark {

/// A one-line label that keeps its whole text (text(), and as its tooltip) but draws only
/// what fits its width, cut at the end with an ellipsis.
class OutcomeLabel : public QLabel {
  Q_OBJECT

 public:
  explicit OutcomeLabel(QWidget* parent);

  /// Sets the whole text, which the tooltip shows too.
  void SetOutcome(const QString& text);

  /// What the label draws at its present width.
  [[nodiscard]] QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quillmark
