// The default error display and the last net in the event loop.
#include "app/error_display.h"

#include <QMessageBox>
#include <QWidget>

#include "app/qt_encoding.h"
#include "engine/error.h"

namespace quillmark {

namespace {

ErrorSink& CurrentSink() {
  static ErrorSink sink;  // empty: the message box
  return sink;
}

}  // namespace

QString ErrorMessageText(std::string_view what) {
  QString message = ShownString(what);
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

void ShowErrorMessage(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

ScopedErrorSink::ScopedErrorSink(ErrorSink sink) : previous_(std::move(CurrentSink())) {
  CurrentSink() = std::move(sink);
}

ScopedErrorSink::~ScopedErrorSink() { CurrentSink() = std::move(previous_); }

void ShowCurrentError() noexcept {
  try {
    throw;
  } catch (const std::exception& error) {
    ShowError(MessageOf(error));
  } catch (...) {
    ShowError("Unknown error");
  }
}

void ShowError(std::string_view what) noexcept {
  try {
    const QString message = ErrorMessageText(what);
    if (const ErrorSink& sink = CurrentSink()) {
      sink(message);
    } else {
      ShowErrorMessage(message);
    }
  } catch (...) {
    // Showing the error failed too (no memory, say); there is nothing left to tell it with.
  }
}

QuillmarkApplication::QuillmarkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool QuillmarkApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentError();
    return false;
  }
}

}  // namespace quillmark
