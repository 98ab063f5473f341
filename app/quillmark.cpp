// Quillmark's desktop program: start-up in its fixed order, then the event loop.
#include <QApplication>
#include <QIcon>

#include "error_display.h"
#include "mainform.h"
#include "splash.h"

int main(int argc, char** argv) {
  // The title names the program to the desktop and captions the error display.
  QCoreApplication::setApplicationName(QStringLiteral("Quillmark"));
  TQuillmarkApplication app(argc, argv);

  // The splash is the first window; closing it must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  RunGuarded(ShowSplash);

  QCoreApplication::setOrganizationName(QStringLiteral("Orven"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.5.0.0"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmark/quillmark.png")));

  TForm1 form;
  form.show();
  // Closing the main window ends the program, like Exit.
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}
