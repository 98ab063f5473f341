// Keeping windows on their screen.
#include "app/placement.h"

#include <algorithm>

#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>

namespace quillmark {

namespace {

// The least move along one axis that brings [start, start + length) inside [low, high).
int MovedInside(int start, int length, int low, int high) {
  if (start + length > high) start = high - length;
  return std::max(start, low);
}

}  // namespace

QRect FitOnScreen(QRect client, QMargins frame, QRect available) {
  const int width = std::min(client.width(), available.width() - frame.left() - frame.right());
  const int height = std::min(client.height(), available.height() - frame.top() - frame.bottom());
  const QRect outer(client.left() - frame.left(), client.top() - frame.top(),
                    width + frame.left() + frame.right(), height + frame.top() + frame.bottom());
  const int left = MovedInside(outer.left(), outer.width(), available.left(),
                               available.left() + available.width());
  const int top = MovedInside(outer.top(), outer.height(), available.top(),
                              available.top() + available.height());
  return {left + frame.left(), top + frame.top(), std::max(width, 1), std::max(height, 1)};
}

void KeepOnScreen(QWidget* window) {
  if (window == nullptr || !window->isWindow() || window->screen() == nullptr) return;
  if (window->isMaximized() || window->isFullScreen()) return;
  const QRect client = window->geometry();
  const QRect outer = window->frameGeometry();
  const QMargins frame(client.left() - outer.left(), client.top() - outer.top(),
                       outer.right() - client.right(), outer.bottom() - client.bottom());
  const QRect fitted = FitOnScreen(client, frame, window->screen()->availableGeometry());
  if (fitted.size() != client.size()) {
    if (window->minimumSize() == window->maximumSize()) {
      window->setFixedSize(fitted.size());
    } else {
      window->setMinimumSize(window->minimumSize().boundedTo(fitted.size()));
      window->resize(fitted.size());
    }
  }
  // A window's position is that of its frame.
  if (fitted.topLeft() != client.topLeft()) {
    window->move(fitted.topLeft() - QPoint(frame.left(), frame.top()));
  }
}

bool ScreenKeeper::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (!watched->isWidgetType() || (type != QEvent::Show && type != QEvent::Hide &&
                                   type != QEvent::Move && type != QEvent::Resize)) {
    return QObject::eventFilter(watched, event);
  }
  auto* widget = static_cast<QWidget*>(watched);
  const Qt::WindowType window_type = widget->windowType();
  if (!widget->isWindow() || window_type == Qt::Popup || window_type == Qt::ToolTip) {
    return QObject::eventFilter(watched, event);
  }
  if (type == QEvent::Show) {
    KeepOnScreen(widget);
    // The window system frames a window after it is shown: until the frame is known, it
    // can still reach past the screen.
    if (widget->frameGeometry() == widget->geometry()) unframed_.insert(widget);
  } else if (type == QEvent::Hide) {
    unframed_.remove(widget);
  } else if (unframed_.contains(widget) && widget->frameGeometry() != widget->geometry()) {
    unframed_.remove(widget);
    // Not from inside the window system's own move: once it is done.
    QTimer::singleShot(0, widget, [window = QPointer<QWidget>(widget)] { KeepOnScreen(window); });
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace quillmark
