// The about box and splash.
#include "app/splash.h"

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
    child->move(child->pos() + QPoint(kBorder, kBorder + caption_height));
  }
  auto* caption = new CaptionBar(this);
  caption->setText(windowTitle());
  caption->setGeometry(kBorder, kBorder, width(), caption_height);
  resize(width() + 2 * kBorder, height());
  Timer1_->setObjectName("Timer1");
  Timer1_->setInterval(kSplashMilliseconds);
  ui_->Image1->setPixmap(QPixmap(QStringLiteral(":/quillmark/splash.png")));
  ui_->BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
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
