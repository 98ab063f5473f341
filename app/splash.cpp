// The about box and splash.
#include "app/splash.h"

#include <algorithm>
#include <cmath>

#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "app/editor_lines.h"
#include "app/error_display.h"
#include "commands/banner.h"
#include "ui_splash.h"

namespace quillmark {

namespace {

// The maker's notice: an empty line first, then the copyright, the address, and the home
// page with the mail address, one to a line.
constexpr const char* kCopyright = "Copyright (c) 2026 Orven. All rights reserved.";
constexpr const char* kAddress = "Orven, 7 Inkwell Row, Quillford QF1 5AS";
constexpr const char* kMail = "quillmark@orven.example";

// The box keeps its white picture under any theme, so its texts and background do not follow
// the theme: black on white in every state, the disabled notice included. The buttons keep
// the theme's colours, which contrast with each other already.
QPalette BoxPalette(QPalette palette) {
  for (const QPalette::ColorGroup group :
       {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    palette.setColor(group, QPalette::Window, Qt::white);
    palette.setColor(group, QPalette::Base, Qt::white);
    palette.setColor(group, QPalette::WindowText, Qt::black);
    palette.setColor(group, QPalette::Text, Qt::black);
  }
  return palette;
}

// The box draws its own frame: a thin border and a caption bar with the title and nothing
// else. Window managers differ in which hints they honour for a caption without buttons
// (some keep a close button whatever the hints say), so the box asks for no frame at all.
constexpr int kBorder = 1;
constexpr int kOuterHeight = 275;
// The stored layout's client area, which the parts are placed in.
constexpr int kClientWidth = 592;
constexpr int kClientHeight = 248;

// `font` drawn `scale` times its size.
QFont Scaled(QFont font, double scale) {
  font.setPointSizeF(font.pointSizeF() * scale);
  return font;
}

// `stored` drawn `scale` times its size, from `origin`; edges rounded, not sizes, so that
// parts that meet in the stored layout still meet.
QRect Scaled(QRect stored, double scale, QPoint origin) {
  const auto at = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
  const int left = at(stored.left());
  const int top = at(stored.top());
  return {origin.x() + left, origin.y() + top, at(stored.left() + stored.width()) - left,
          at(stored.top() + stored.height()) - top};
}

// The caption bar: the box's title in the theme's selection colours; dragging it moves the
// box.
class CaptionBar : public QLabel {
 public:
  explicit CaptionBar(QWidget* box) : QLabel(box) {
    setObjectName("Caption");
    setBackgroundRole(QPalette::Highlight);
    setForegroundRole(QPalette::HighlightedText);
    setAutoFillBackground(true);
    setIndent(4);
    QFont bold = font();
    bold.setBold(true);
    setFont(bold);
  }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() == Qt::LeftButton && window()->windowHandle() != nullptr) {
      window()->windowHandle()->startSystemMove();
    }
    event->accept();
  }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

std::unique_ptr<Ui::Tmysplash> BuildUi(Tmysplash* box) {
  auto ui = std::make_unique<Ui::Tmysplash>();
  ui->setupUi(box);
  return ui;
}

}  // namespace

Tmysplash::Tmysplash(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::FramelessWindowHint),
      ui_(BuildUi(this)),
      Timer1_(new QTimer(this)) {
  setPalette(BoxPalette(palette()));
  setAutoFillBackground(true);
  // The stored layout is the client area; the frame goes round it.
  const int caption_height = kOuterHeight - height() - 2 * kBorder;
  for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    parts_.push_back({child, child->geometry()});
  }
  font_ = font();
  title_font_ = ui_->Label1->font();
  picture_ = QPixmap(QStringLiteral(":/quillmark/splash.png"));
  auto* caption = new CaptionBar(this);
  caption->setText(windowTitle());
  caption->resize(width(), caption_height);
  caption_ = caption;
  resize(width() + 2 * kBorder, kOuterHeight);
  LayOut();
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(kSplashMilliseconds);
  ui_->Image1->setPixmap(picture_);
  ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
  icon_size_ = ui_->BitBtn1->iconSize();
  // The notice lets every click through to the box, like the picture and the labels.
  ui_->Memo1->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui_->Memo1->viewport()->setAttribute(Qt::WA_TransparentForMouseEvents);
  ui_->Memo1->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));

  connect(Timer1_, &QTimer::timeout, this, Guarded([this] { Timer1Timer(); }));
  connect(ui_->BitBtn1, &QPushButton::clicked, this, Guarded([this] { accept(); }));
  connect(ui_->BitBtn2, &QPushButton::clicked, this, Guarded([this] { BitBtn2Click(); }));
  FormCreate();
  Timer1_->start();
}

Tmysplash::~Tmysplash() = default;

QLabel* Tmysplash::Label2() const { return ui_->Label2; }
QPushButton* Tmysplash::BitBtn1() const { return ui_->BitBtn1; }
QPushButton* Tmysplash::BitBtn2() const { return ui_->BitBtn2; }

void Tmysplash::FormCreate() {
  setFixedSize(width(), kOuterHeight);
  if (const QScreen* shown_on = screen()) {
    move(shown_on->availableGeometry().center() - QPoint(width() / 2, height() / 2));
  }
  const std::string notice = std::string("\r") + kCopyright + "\r\n" + kAddress + "\r\n" +
                             std::string(kHomePage) + "  " + kMail;
  EditorLines(ui_->Memo1).SetText(notice);
}

void Tmysplash::Memo1Click() { done(QDialog::Accepted); }

void Tmysplash::Timer1Timer() { done(QDialog::Accepted); }

void Tmysplash::BitBtn2Click() {
  const QString address =
      QString::fromUtf8(kHomePage.data(), static_cast<qsizetype>(kHomePage.size()));
  if (QDesktopServices::openUrl(QUrl(address))) return;
  // No browser to hand it to: the user can still copy the address from here.
  QMessageBox box(QMessageBox::Information, QCoreApplication::applicationName(),
                  QString::fromLatin1(kNoBrowserText) + address, QMessageBox::Ok, this);
  box.setTextFormat(Qt::PlainText);
  box.setTextInteractionFlags(Qt::TextSelectableByMouse);
  box.exec();
}

void Tmysplash::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::Dark));
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Tmysplash::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void Tmysplash::LayOut() {
  const int caption_height = caption_->height();
  const QRect client(kBorder, kBorder + caption_height, width() - 2 * kBorder,
                     height() - 2 * kBorder - caption_height);
  caption_->setGeometry(kBorder, kBorder, client.width(), caption_height);
  const double scale = std::min({1.0, static_cast<double>(client.width()) / kClientWidth,
                                 static_cast<double>(client.height()) / kClientHeight});
  // A layout drawn smaller stands in the middle of the room it has.
  const QPoint origin =
      client.topLeft() + QPoint(static_cast<int>((client.width() - kClientWidth * scale) / 2),
                                static_cast<int>((client.height() - kClientHeight * scale) / 2));
  for (const Part& part : parts_) {
    part.widget->setGeometry(Scaled(part.stored, scale, origin));
  }
  if (scale == scale_) return;
  scale_ = scale;
  setFont(scale < 1 ? Scaled(font_, scale) : font_);
  ui_->Label1->setFont(scale < 1 ? Scaled(title_font_, scale) : title_font_);
  ui_->BitBtn1->setIconSize((QSizeF(icon_size_) * scale).toSize());
  if (scale < 1) {
    // Drawn from the picture for the screen's own pixels, not stretched from a smaller copy.
    const double pixel_ratio = devicePixelRatioF();
    QPixmap smaller = picture_.scaled((QSizeF(picture_.size()) * scale * pixel_ratio).toSize(),
                                      Qt::KeepAspectRatio, Qt::SmoothTransformation);
    smaller.setDevicePixelRatio(pixel_ratio);
    ui_->Image1->setPixmap(smaller);
  } else {
    ui_->Image1->setPixmap(picture_);
  }
}

void Tmysplash::mousePressEvent(QMouseEvent* event) {
  pressed_ = event->button() == Qt::LeftButton;
  event->accept();
}

void Tmysplash::mouseReleaseEvent(QMouseEvent* event) {
  if (pressed_ && event->button() == Qt::LeftButton &&
      rect().contains(event->position().toPoint())) {
    pressed_ = false;
    RunGuarded([this] { Memo1Click(); });
  }
  event->accept();
}

void ShowSplash() {
  Tmysplash box;
  box.Label2()->setText(QString::fromLatin1(kVersionCaption));
  box.Timer1()->stop();
  box.Timer1()->start();
  box.BitBtn1()->hide();
  box.BitBtn2()->hide();
  box.exec();
}

}  // namespace quillmark
