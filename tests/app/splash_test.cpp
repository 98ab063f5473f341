// The about box and the splash: how each use sets it up, closes it and opens the home page.
#include "app/splash.h"

#include <algorithm>
#include <cmath>

#include <QApplication>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPalette>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "app/editor_lines.h"
#include "commands/banner.h"

namespace quillmark {

namespace {

// Answers the default browser's part in tests: remembers every address it is asked to open.
class UrlCatcher : public QObject {
  Q_OBJECT

 public:
  QList<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened << url; }
};

// Every Tmysplash that still exists as a top-level window.
int LiveBoxes() {
  int boxes = 0;
  for (QWidget* window : QApplication::topLevelWidgets())
    boxes += qobject_cast<Tmysplash*>(window) != nullptr;
  return boxes;
}

// Relative luminance of a colour, as contrast ratios are measured.
double Luminance(QColor colour) {
  auto channel = [](double c) {
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// 1 for equal colours, 21 for black on white.
double Contrast(QColor a, QColor b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The pixel of `area` that stands out most from `background`: the body of its text.
QColor StrongestInk(const QImage& picture, QRect area, QColor background) {
  QColor strongest = background;
  for (int y = area.top(); y <= area.bottom(); ++y) {
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = picture.pixelColor(x, y);
      if (Contrast(pixel, background) > Contrast(strongest, background)) strongest = pixel;
    }
  }
  return strongest;
}

// A dark theme: light text on dark windows and fields.
QPalette DarkPalette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
  dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
  dark.setColor(QPalette::Text, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Button, QColor(0x3c, 0x3c, 0x3c));
  dark.setColor(QPalette::ButtonText, QColor(0xee, 0xee, 0xee));
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(0x9a, 0x9a, 0x9a));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(0x9a, 0x9a, 0x9a));
  return dark;
}

// Puts `palette` in place of the application's for a scope.
class ScopedPalette {
 public:
  explicit ScopedPalette(const QPalette& palette) : previous_(QApplication::palette()) {
    QApplication::setPalette(palette);
  }
  ~ScopedPalette() { QApplication::setPalette(previous_); }
  ScopedPalette(const ScopedPalette&) = delete;
  ScopedPalette& operator=(const ScopedPalette&) = delete;

 private:
  QPalette previous_;
};

}  // namespace

class TestSplash : public QObject {
  Q_OBJECT

 private slots:
  void TheBox();
  void SplashClosesByItsTimer();
  void ClickClosesTheBox_data();
  void ClickClosesTheBox();
  void AboutBoxButtons();
  void HomepageWithoutBrowser();
  void TextsContrastUnderAnyTheme_data();
  void TextsContrastUnderAnyTheme();
};

void TestSplash::TheBox() {
  Tmysplash box;
  QCOMPARE(box.windowTitle(), QString("About Quillmark"));
  const Qt::WindowFlags flags = box.windowFlags();
  // A tool window that draws its own thin frame: no window manager adds caption buttons or
  // a system menu to it.
  QVERIFY(flags.testFlag(Qt::Tool));
  QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
  QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
  QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
  QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
  // Its caption bar holds the title and nothing else; the client area is 592 wide, the box
  // 275 high.
  const auto* caption = box.findChild<QLabel*>("Caption");
  QVERIFY(caption != nullptr);
  QCOMPARE(caption->text(), QString("About Quillmark"));
  QVERIFY(caption->findChildren<QWidget*>().isEmpty());
  QCOMPARE(caption->width(), 592);
  QCOMPARE(box.width(), 592 + 2);
  QCOMPARE(box.height(), 275);
  QCOMPARE(box.findChild<QLabel*>("Image1")->pos(),
           QPoint(380 + 1, 28 + caption->geometry().bottom() + 1));
  QVERIFY(box.Timer1()->isActive());  // from creation
  QCOMPARE(box.Timer1()->interval(), 1500);

  const auto* picture = box.findChild<QLabel*>("Image1");
  QVERIFY(picture != nullptr);
  QCOMPARE(picture->pixmap().size(), QSize(200, 181));
  QCOMPARE(box.findChild<QLabel*>("Label1")->text(), QString("Orven's Quillmark"));

  auto* notice = box.findChild<QPlainTextEdit*>("Memo1");
  QVERIFY(notice != nullptr);
  QVERIFY(!notice->isEnabled());
  QCOMPARE(notice->focusPolicy(), Qt::NoFocus);
  // The lone carriage return in front became an empty first line; the home page is named.
  const std::string text = EditorLines(notice).Text();
  QVERIFY(text.starts_with("\r\nCopyright"));
  QVERIFY(text.find(kHomePage) != std::string::npos);
  QCOMPARE(EditorLines(notice).Lines().size(), std::size_t{4});
  QVERIFY(box.BitBtn1()->isDefault());

  // A click on the caption bar is for moving the box, not for closing it.
  box.Timer1()->stop();
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  QTest::mouseClick(box.findChild<QLabel*>("Caption"), Qt::LeftButton);
  QVERIFY(box.isVisible());
  QCOMPARE(box.result(), 0);
}

void TestSplash::SplashClosesByItsTimer() {
  bool buttons_hidden = false;
  bool timer_running = false;
  QString version;
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<Tmysplash*>(QApplication::activeModalWidget());
    QVERIFY(box != nullptr);
    buttons_hidden = box->BitBtn1()->isHidden() && box->BitBtn2()->isHidden();
    timer_running = box->Timer1()->isActive();
    version = box->Label2()->text();
  });
  ShowSplash();  // returns once the timer has closed the box, nobody clicking
  QVERIFY(buttons_hidden);
  QVERIFY(timer_running);
  QCOMPARE(version, QString("Version 1.5 "));
  QCOMPARE(LiveBoxes(), 0);  // destroyed after use
}

void TestSplash::ClickClosesTheBox_data() {
  QTest::addColumn<QString>("target");
  QTest::newRow("the window") << QString();
  QTest::newRow("picture") << QString("Image1");
  QTest::newRow("title") << QString("Label1");
  QTest::newRow("version") << QString("Label2");
  QTest::newRow("notice") << QString("Memo1");
}

void TestSplash::ClickClosesTheBox() {
  QFETCH(QString, target);
  Tmysplash box;
  QSignalSpy ticks(box.Timer1(), &QTimer::timeout);
  QTimer::singleShot(0, [&] {
    QWidget* clicked = target.isEmpty() ? &box : box.findChild<QWidget*>(target);
    QVERIFY(clicked != nullptr);
    // A point of the window outside its controls: left of the picture, below the notice.
    const QPoint at = target.isEmpty() ? QPoint(200, 230) : clicked->rect().center();
    QTest::mouseClick(clicked, Qt::LeftButton, {}, at);
  });
  QCOMPARE(box.exec(), int(QDialog::Accepted));
  QCOMPARE(ticks.count(), 0);
}

void TestSplash::AboutBoxButtons() {
  UrlCatcher browser;
  QDesktopServices::setUrlHandler("https", &browser, "Open");
  Tmysplash box;
  box.Timer1()->stop();
  bool open_after_homepage = false;
  QTimer::singleShot(0, [&] {
    QVERIFY(box.BitBtn1()->isVisible());
    QVERIFY(box.BitBtn2()->isVisible());
    QCOMPARE(box.BitBtn1()->text(), QString("OK"));
    QCOMPARE(box.BitBtn2()->text(), QString("Homepage"));
    box.BitBtn2()->click();
    open_after_homepage = box.isVisible();
    QTest::keyClick(&box, Qt::Key_Return);  // OK is the default button
  });
  QCOMPARE(box.exec(), int(QDialog::Accepted));
  QDesktopServices::unsetUrlHandler("https");
  QVERIFY(open_after_homepage);
  QCOMPARE(browser.opened,
           QList<QUrl>({QUrl(QString::fromUtf8(kHomePage.data(), qsizetype(kHomePage.size())))}));
}

// With no browser to start (the offscreen platform has none), "Homepage" tells the address.
void TestSplash::HomepageWithoutBrowser() {
  Tmysplash box;
  box.Timer1()->stop();
  QString told;
  bool box_open_meanwhile = false;
  bool address_whole = false;
  const QString address = QString::fromUtf8(kHomePage.data(), qsizetype(kHomePage.size()));
  QTimer::singleShot(0, [&] {
    QTimer::singleShot(0, [&] {
      auto* message = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      QVERIFY(message != nullptr);
      told = message->text();
      // The address on a line of its own that the label is wide enough for: no wrap in it.
      const auto* label = message->findChild<QLabel*>("qt_msgbox_label");
      address_whole =
          label != nullptr && told.split('\n').back() == address &&
          label->contentsRect().width() >= label->fontMetrics().horizontalAdvance(address) &&
          (label->textInteractionFlags() & Qt::TextSelectableByMouse);
      box_open_meanwhile = box.isVisible();
      message->accept();
    });
    box.BitBtn2()->click();
    box.accept();
  });
  box.exec();
  QVERIFY(box_open_meanwhile);
  QCOMPARE(told, QString::fromLatin1(kNoBrowserText) + address);
  QVERIFY(address_whole);
}

void TestSplash::TextsContrastUnderAnyTheme_data() {
  QTest::addColumn<QPalette>("theme");
  QTest::newRow("light") << QPalette(Qt::white);
  QTest::newRow("dark") << DarkPalette();
}

// Text is readable when it stands 4.5 times brighter or darker than what is behind it.
void TestSplash::TextsContrastUnderAnyTheme() {
  QFETCH(QPalette, theme);
  const ScopedPalette themed(theme);
  Tmysplash box;
  box.Timer1()->stop();
  box.Label2()->setText(QString::fromLatin1(kVersionCaption));
  box.show();
  QVERIFY(QTest::qWaitForWindowExposed(&box));
  const QImage picture = box.grab().toImage();
  // Left of the title, above it: the box's own background.
  const QColor background =
      picture.pixelColor(box.findChild<QWidget*>("Label1")->geometry().topLeft() - QPoint(5, 5));
  QCOMPARE(background, box.palette().color(QPalette::Window));
  for (const char* name : {"Label1", "Label2", "Memo1"}) {
    auto* text = box.findChild<QWidget*>(name);
    QVERIFY(text != nullptr);
    const QColor ink = text->palette().color(
        text->isEnabled() ? QPalette::Active : QPalette::Disabled,
        qobject_cast<QLabel*>(text) != nullptr ? QPalette::WindowText : QPalette::Text);
    QVERIFY2(Contrast(ink, background) >= 4.5, name);
    const QColor drawn = StrongestInk(picture, text->geometry(), background);
    QVERIFY2(
        Contrast(drawn, background) >= 4.5,
        qPrintable(QString("%1 drawn in %2 on %3").arg(name, drawn.name(), background.name())));
  }
  // The picture stays as it is drawn: white.
  QCOMPARE(
      picture.pixelColor(box.findChild<QLabel*>("Image1")->geometry().topLeft() + QPoint(1, 1)),
      QColor(Qt::white));
}

}  // namespace quillmark

QTEST_MAIN(quillmark::TestSplash)
#include "splash_test.moc"
