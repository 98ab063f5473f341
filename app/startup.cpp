// Setting the application up at start-up.
#include "app/startup.h"

#include <QApplication>
#include <QIcon>

namespace quillmark {

void SetApplicationTitle() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

void InitialiseApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral("Orven"));
  QCoreApplication::setApplicationVersion(QStringLiteral("1.5.0.0"));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmark/quillmark.png")));
}

}  // namespace quillmark
