// The default error display and the last net in the event loop.
#include "error_display.h"

#include <QMessageBox>
#include <QWidget>

#include "editor_lines.h"
#include "error.h"

namespace {

TErrorSink& CurrentSink() {
  static TErrorSink sink;  // empty: the message box
  return sink;
}

}  // namespace

QString ErrorMessageText(std::string_view what) {
  QString message = DecodeShown(what);
  if (!message.isEmpty() && message.back() > QLatin1Char('.')) message += QLatin1Char('.');
  return message;
}

void ShowErrorMessage(const QString& message) {
  QMessageBox box(QMessageBox::Critical, QApplication::applicationDisplayName(), message,
                  QMessageBox::Ok, QApplication::activeWindow());
  box.exec();
}

TScopedErrorSink::TScopedErrorSink(TErrorSink sink) : previous_(std::move(CurrentSink())) {
  CurrentSink() = std::move(sink);
}

TScopedErrorSink::~TScopedErrorSink() { CurrentSink() = std::move(previous_); }

void ShowCurrentError() noexcept {
  QString message;
  try {
    throw;
  } catch (const std::exception& error) {
    message = ErrorMessageText(MessageOf(error));
  } catch (...) {
    message = ErrorMessageText("Unknown error");
  }
  try {
    if (const TErrorSink& sink = CurrentSink()) {
      sink(message);
    } else {
      ShowErrorMessage(message);
    }
  } catch (...) {
    // Showing the error failed too (no memory, say); there is nothing left to tell it with.
  }
}

TQuillmarkApplication::TQuillmarkApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TQuillmarkApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    ShowCurrentError();
    return false;
  }
}
