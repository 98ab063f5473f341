// The application's default error display: every error that ends a handler is shown here,
// and the event loop goes on.
#pragma once

#include <exception>
#include <functional>
#include <string_view>

#include <QApplication>
#include <QString>

namespace quillmark {

/// The message shown for an error text: `what` as text (UTF-8 when it is valid UTF-8 with a
/// byte above 127, else code page 1252), with "." added when its last character sorts
/// after ".".
[[nodiscard]] QString ErrorMessageText(std::string_view what);

/// Shows the message box for `message`: titled with the application's title, an error icon,
/// one OK button; modal; returns once it is closed.
void ShowErrorMessage(const QString& message);

/// What the error display does with a message. Tests put their own in place for a scope;
/// the default is ShowErrorMessage.
using ErrorSink = std::function<void(const QString& message)>;

/// Puts `sink` in place of the message box until the guard goes out of scope.
class ScopedErrorSink {
 public:
  explicit ScopedErrorSink(ErrorSink sink);
  ~ScopedErrorSink();
  ScopedErrorSink(const ScopedErrorSink&) = delete;
  ScopedErrorSink& operator=(const ScopedErrorSink&) = delete;

 private:
  ErrorSink previous_;
};

/// Shows the error that is being handled (call inside a catch block only).
void ShowCurrentError() noexcept;

/// Shows the error text `what` as an error that ends a handler is shown, for a failure that
/// ends only part of a command.
void ShowError(std::string_view what) noexcept;

/// Runs `handler`; an exception that leaves it is shown by the error display and goes no
/// further, so it never unwinds through Qt's own frames.
template <typename Handler>
void RunGuarded(Handler&& handler) noexcept {
  try {
    handler();
  } catch (...) {
    ShowCurrentError();
  }
}

/// `handler` made fit for connect(): any arguments of the signal are dropped and errors go
/// to the error display.
template <typename Handler>
auto Guarded(Handler handler) {
  return [handler = std::move(handler)]() { RunGuarded(handler); };
}

/// The application object. An error that still escapes an event handler is shown by the
/// error display here, as a last net, and the event loop goes on.
class QuillmarkApplication : public QApplication {
 public:
  QuillmarkApplication(int& argc, char** argv);
  bool notify(QObject* receiver, QEvent* event) override;
};

}  // namespace quillmark
