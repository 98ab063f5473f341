// The default error display: its message text, its box, and handlers that throw.
#include "app/error_display.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/startup.h"
#include "engine/error.h"

namespace quillmark {

class TestErrorDisplay : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { SetApplicationTitle(); }
  void MessageText_data();
  void MessageText();
  void MessageBox();
  void ThrowingHandlerReachesTheDisplay();
};

void TestErrorDisplay::MessageText_data() {
  QTest::addColumn<QByteArray>("what");
  QTest::addColumn<QString>("shown");
  QTest::newRow("letter gets a full stop")
      << QByteArray("Cannot open file a.asp") << QString("Cannot open file a.asp.");
  QTest::newRow("full stop stays one")
      << QByteArray("Stream write error.") << QString("Stream write error.");
  QTest::newRow("digit sorts after")
      << QByteArray("List index out of bounds 5") << QString("List index out of bounds 5.");
  QTest::newRow("slash sorts after") << QByteArray("in /tmp/") << QString("in /tmp/.");
  QTest::newRow("bracket sorts before")
      << QByteArray("List index out of bounds (5)") << QString("List index out of bounds (5)");
  QTest::newRow("exclamation sorts before") << QByteArray("Stop!") << QString("Stop!");
  QTest::newRow("hyphen sorts before") << QByteArray("a-") << QString("a-");
  QTest::newRow("blank sorts before") << QByteArray("a ") << QString("a ");
  QTest::newRow("empty stays empty") << QByteArray() << QString();
  QTest::newRow("code page 1252 name")
      << QByteArray("Cannot open file caf\xE9") << QString::fromUtf8("Cannot open file caf\u00E9.");
  QTest::newRow("UTF-8 name") << QByteArray("Cannot open file caf\xC3\xA9")
                              << QString::fromUtf8("Cannot open file caf\u00E9.");
}

void TestErrorDisplay::MessageText() {
  QFETCH(QByteArray, what);
  QFETCH(QString, shown);
  QCOMPARE(ErrorMessageText(std::string_view(what.constData(), std::size_t(what.size()))), shown);
}

void TestErrorDisplay::MessageBox() {
  QString title, text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QMessageBox::StandardButtons buttons;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    title = box->windowTitle();
    text = box->text();
    icon = box->icon();
    buttons = box->standardButtons();
    box->button(QMessageBox::Ok)->click();
  });
  ShowErrorMessage("Text exceeds memo capacity.");
  QCOMPARE(title, QString("Quillmark"));
  QCOMPARE(text, QString("Text exceeds memo capacity."));
  QCOMPARE(icon, QMessageBox::Critical);
  QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestErrorDisplay::ThrowingHandlerReachesTheDisplay() {
  QStringList shown;
  ScopedErrorSink sink([&](const QString& message) { shown << message; });
  QPushButton button;
  int runs = 0;
  QObject::connect(&button, &QPushButton::clicked, &button, Guarded([&] {
    ++runs;
    if (runs == 1) throw QuillmarkError("Cannot focus a disabled or invisible window");
    throw std::runtime_error("second");
  }));
  button.click();
  button.click();  // the first error ended only its own handler
  QCOMPARE(runs, 2);
  QCOMPARE(shown, QStringList({"Cannot focus a disabled or invisible window.", "second."}));
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestErrorDisplay)
#include "error_display_test.moc"
