// Quillmark's desktop program: start-up in its fixed order, then the event loop.
#include <QApplication>

#include "app/error_display.h"
#include "app/mainform.h"
#include "app/placement.h"
#include "app/splash.h"
#include "app/startup.h"

namespace quillmark {

int Main(int argc, char** argv) {
  SetApplicationTitle();
  QuillmarkApplication app(argc, argv);
  ScreenKeeper screen_keeper;
  app.installEventFilter(&screen_keeper);

  // The splash is the first window; closing it must not end the program.
  QApplication::setQuitOnLastWindowClosed(false);
  RunGuarded(ShowSplash);

  InitialiseApplication();
  TForm1 form;
  form.show();
  form.TakeGivenFiles(GivenFiles(QCoreApplication::arguments()));
  // From now on closing the main window ends the program, as Exit does.
  QApplication::setQuitOnLastWindowClosed(true);
  return QApplication::exec();
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
