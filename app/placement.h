// Keeping windows on their screen: a window larger than the screen's free area is shrunk to
// fit, and one that reaches past it is moved in, its frame included.
#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSet>

class QWidget;

namespace quillmark {

/// Where a window whose client area is `client` and whose frame adds `frame` goes so that
/// the frame lies inside `available`: the client shrunk as far as needed, then moved the
/// least distance that brings the frame in. A window that fits already is left where it is.
[[nodiscard]] QRect FitOnScreen(QRect client, QMargins frame, QRect available);

/// Applies FitOnScreen to the top-level `window` on its screen's available geometry. A
/// window of fixed size keeps a fixed size, the smaller one.
void KeepOnScreen(QWidget* window);

/// Keeps every top-level window of the application on its screen: when it is shown, and
/// once more when the window system has put its frame round it. Installed on the
/// application.
class ScreenKeeper : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSet<QObject*> unframed_;  // shown, frame not known yet
};

}  // namespace quillmark
