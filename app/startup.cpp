// Setting the application up at start-up.
#include "app/startup.h"

#include <QApplication>
#include <QFileInfo>
#include <QIcon>
#include <QUrl>

#include "commands/version.h"

namespace quillmark {

void SetApplicationTitle() {
  QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationTitle));
}

QStringList GivenFiles(const QStringList& arguments) {
  QStringList files;
  bool dashes_seen = false;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const QString& word = arguments[i];
    if (word == QLatin1String("--") && !dashes_seen) {
      dashes_seen = true;
      continue;
    }
    const QUrl address(word);
    files << QFileInfo(address.isLocalFile() ? address.toLocalFile() : word).absoluteFilePath();
  }
  return files;
}

void InitialiseApplication() {
  QCoreApplication::setOrganizationName(QStringLiteral("Orven"));
  QCoreApplication::setApplicationVersion(QStringLiteral(QUILLMARK_VERSION));
  QGuiApplication::setDesktopFileName(QStringLiteral("quillmark"));
  QApplication::setWindowIcon(QIcon(QStringLiteral(":/quillmark/quillmark.png")));
}

}  // namespace quillmark
