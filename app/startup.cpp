// Setting the application up at start-up.
#include "app/startup.h"

#include <QApplication>
#include <QIcon>

#include "commands/version.h"

namespace quillmark {

void SetApplicationTitle() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

void InitialiseApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral("Orven"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmark/quillmark.png")));
}

}  // namespace quillmark
