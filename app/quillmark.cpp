// Quillmark's desktop program: start-up in its fixed order, then the event loop.
#include <QApplication>

#include "error_display.h"
#include "mainform.h"
#include "splash.h"
#include "startup.h"

int main(int argc, char** argv) {
  SetApplicationTitle();
  TQuillmarkApplication app(argc, argv);

  // The splash is the first window; closing it must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  RunGuarded(ShowSplash);

  InitialiseApplication();
  TForm1 form;
  form.show();
  // From now on closing the main window ends the program, as Exit does.
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}
