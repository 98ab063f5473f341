// The about box and splash.
#include "app/splash.h"

#include <QDesktopServices>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QUrl>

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

std::unique_ptr<Ui::Tmysplash> BuildUi(Tmysplash* box) {
  auto ui = std::make_unique<Ui::Tmysplash>();
  ui->setupUi(box);
  return ui;
}

}  // namespace

Tmysplash::Tmysplash(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      ui_(BuildUi(this)),
      Timer1_(new QTimer(this)) {
  setPalette(BoxPalette(palette()));
  setAutoFillBackground(true);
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
  setFixedSize(width(), height());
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
