// The about box and the splash on screens too small for them at twice the scale: shrunk to
// fit, they lay their contents out again, nothing cut off. The program makes its own screens
// (1024 x 768 and 800 x 600 pixels, scale 2) before the application starts.
#include <algorithm>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

#include "app/placement.h"
#include "app/splash.h"

namespace quillmark {

namespace {

// The two screens, side by side, in the offscreen platform's own terms.
constexpr const char* kScreens = R"({"screens": [
  {"name": "1024x768", "x": 0, "y": 0, "width": 1024, "height": 768, "logicalDpi": 96},
  {"name": "800x600", "x": 1024, "y": 0, "width": 800, "height": 600, "logicalDpi": 96}]})";

QScreen* ScreenNamed(const QString& name) {
  for (QScreen* screen : QGuiApplication::screens()) {
    if (screen->name() == name) return screen;
  }
  return nullptr;
}

// The height the notice's lines take, wrapped at its width, with the document's margins.
qreal NoticeHeight(const QPlainTextEdit* notice) {
  const QTextDocument* document = notice->document();
  qreal height = 2 * document->documentMargin();
  for (QTextBlock block = document->firstBlock(); block.isValid(); block = block.next()) {
    height += document->documentLayout()->blockBoundingRect(block).height();
  }
  return height;
}

// The room a push button's style leaves for its icon and text.
QRect ButtonContents(const QPushButton* button) {
  QStyleOptionButton option;
  option.initFrom(button);
  option.text = button->text();
  option.icon = button->icon();
  option.iconSize = button->iconSize();
  return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
}

}  // namespace

class TestSplashFit : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase();
  void ShrunkBoxShowsItAll_data();
  void ShrunkBoxShowsItAll();
};

void TestSplashFit::initTestCase() {
  QCOMPARE(QGuiApplication::screens().size(), 2);
  QCOMPARE(ScreenNamed("1024x768")->availableGeometry().size(), QSize(512, 384));
  QCOMPARE(ScreenNamed("800x600")->availableGeometry().size(), QSize(400, 300));
  QCOMPARE(ScreenNamed("800x600")->devicePixelRatio(), 2.0);
  qApp->installEventFilter(new ScreenKeeper(qApp));
}

void TestSplashFit::ShrunkBoxShowsItAll_data() {
  QTest::addColumn<QString>("screen");
  QTest::addColumn<bool>("splash");
  QTest::newRow("about box, 1024 x 768") << "1024x768" << false;
  QTest::newRow("splash, 1024 x 768") << "1024x768" << true;
  QTest::newRow("about box, 800 x 600") << "800x600" << false;
  QTest::newRow("splash, 800 x 600") << "800x600" << true;
}

void TestSplashFit::ShrunkBoxShowsItAll() {
  QFETCH(QString, screen);
  QFETCH(bool, splash);
  QScreen* shown_on = ScreenNamed(screen);
  QVERIFY(shown_on != nullptr);
  const QRect available = shown_on->availableGeometry();
  Tmysplash box;
  box.Timer1()->stop();
  box.Label2()->setText(QString::fromLatin1(kVersionCaption));
  box.BitBtn1()->setVisible(!splash);
  box.BitBtn2()->setVisible(!splash);
  box.setScreen(shown_on);
  box.move(available.center() - box.rect().center());
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QCOMPARE(box.screen(), shown_on);
  // The box is 594 wide where the screen has 512 or 400: shrunk, and inside the screen.
  QVERIFY2(box.width() < 594, qPrintable(QString::number(box.width())));
  QVERIFY(available.contains(box.frameGeometry()));

  const auto* caption = box.findChild<QLabel*>("Caption");
  QCOMPARE(caption->geometry(), QRect(1, 1, box.width() - 2, caption->height()));
  const QRect client = box.rect().adjusted(1, caption->geometry().bottom() + 1, -1, -1);
  for (const char* name : {"Image1", "Label1", "Label2", "Memo1", "BitBtn1", "BitBtn2"}) {
    const auto* part = box.findChild<QWidget*>(name);
    QVERIFY(part != nullptr);
    QVERIFY2(client.contains(part->geometry()),
             qPrintable(QString("%1 at %2,%3 %4x%5 outside the box")
                            .arg(name)
                            .arg(part->x())
                            .arg(part->y())
                            .arg(part->width())
                            .arg(part->height())));
  }

  // Texts whole: each label's text, the notice's lines, the buttons' texts and icons.
  for (const char* name : {"Label1", "Label2"}) {
    const auto* label = box.findChild<QLabel*>(name);
    const QFontMetrics metrics(label->font());
    QVERIFY2(metrics.horizontalAdvance(label->text()) <= label->width(), name);
    QVERIFY2(metrics.height() <= label->height(), name);
  }
  const auto* notice = box.findChild<QPlainTextEdit*>("Memo1");
  QVERIFY2(NoticeHeight(notice) <= notice->viewport()->height(),
           qPrintable(QString("notice needs %1, has %2")
                          .arg(NoticeHeight(notice))
                          .arg(notice->viewport()->height())));
  for (const QPushButton* button : {box.BitBtn1(), box.BitBtn2()}) {
    QCOMPARE(button->isVisible(), !splash);
    const QRect room = ButtonContents(button);
    const QFontMetrics metrics(button->font());
    const QSize icon = button->icon().isNull() ? QSize() : button->iconSize();
    const QString what = QString("%1: text %2 x %3, icon %4 x %5 in %6 x %7")
                             .arg(button->text())
                             .arg(metrics.horizontalAdvance(button->text()))
                             .arg(metrics.height())
                             .arg(icon.width())
                             .arg(icon.height())
                             .arg(room.width())
                             .arg(room.height());
    QVERIFY2(metrics.horizontalAdvance(button->text()) + icon.width() + 4 <= room.width(),
             qPrintable(what));
    QVERIFY2(std::max(metrics.height(), icon.height()) <= room.height(), qPrintable(what));
  }

  // The picture drawn smaller, whole, its shape kept.
  const auto* picture = box.findChild<QLabel*>("Image1");
  const QSizeF drawn = picture->pixmap().deviceIndependentSize();
  QVERIFY(drawn.width() < 200);
  QVERIFY(drawn.width() <= picture->width());
  QVERIFY(drawn.height() <= picture->height());
  QVERIFY(qAbs(drawn.width() / drawn.height() - 200.0 / 181.0) < 0.02);
  // Drawn for the screen's own pixels, not stretched from a copy of fewer.
  QCOMPARE(picture->pixmap().devicePixelRatio(), 2.0);

  // Still closed by Enter, OK being the default button.
  if (!splash) {
    QTest::keyClick(&box, Qt::Key_Return);
    QCOMPARE(box.result(), int(QDialog::Accepted));
  }
}

}  // namespace quillmark

int main(int argc, char** argv) {
  // The screens must be there before the application is.
  QTemporaryDir dir;
  const QString screens = dir.filePath("screens.json");
  QFile file(screens);
  if (!file.open(QIODevice::WriteOnly) || file.write(quillmark::kScreens) < 0) return 1;
  file.close();
  qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + screens).toLocal8Bit());
  qputenv("QT_SCALE_FACTOR", "2");
  QApplication app(argc, argv);
  quillmark::TestSplashFit test;
  return QTest::qExec(&test, argc, argv);
}

#include "splash_fit_test.moc"
