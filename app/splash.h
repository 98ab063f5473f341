// The about box, which also serves as the splash at start-up.
#pragma once

#include <memory>
#include <vector>

#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QRect>

#include "commands/version.h"

class QLabel;
class QMouseEvent;
class QPaintEvent;
class QPushButton;
class QResizeEvent;
class QTimer;

namespace Ui {
class Tmysplash;
}

namespace quillmark {

/// The version text each use puts in `Label2`; it ends in one blank.
inline constexpr const char* kVersionCaption = "Version " QUILLMARK_SHORT_VERSION " ";

/// What "Homepage" says, followed by the address on a line of its own (where no wrap can
/// break it), when no browser could be started.
inline constexpr const char* kNoBrowserText =
    "No web browser could be opened. The home page is at\n";

/// How long the splash stays when nobody clicks it.
inline constexpr int kSplashMilliseconds = 1500;

/// A small fixed box with the product's name, version, picture and the maker's notice. Its
/// timer runs from creation and closes it at the first tick; a click on the box, its
/// picture, labels or notice closes it too. Created for each use and destroyed after it.
class Tmysplash : public QDialog {
  Q_OBJECT

 public:
  explicit Tmysplash(QWidget* parent = nullptr);
  ~Tmysplash() override;

  // What each use sets up before showing the box.
  [[nodiscard]] QTimer* Timer1() const { return Timer1_; }
  [[nodiscard]] QLabel* Label2() const;
  [[nodiscard]] QPushButton* BitBtn1() const;
  [[nodiscard]] QPushButton* BitBtn2() const;

  void FormCreate();
  /// Closes the box with OK.
  void Memo1Click();
  /// Closes the box with OK.
  void Timer1Timer();
  /// Opens the maker's home page in the default browser; the box stays open. Without a
  /// browser, a message gives the address instead.
  void BitBtn2Click();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  /// A box shrunk to fit its screen lays its contents out again within it.
  void resizeEvent(QResizeEvent* event) override;

 private:
  /// A part of the box and its place in the stored layout, relative to the client area.
  struct Part {
    QWidget* widget;
    QRect stored;
  };

  /// Puts the caption bar across the box and the parts below it: where the stored layout
  /// has them when the box has its own size, else the whole layout drawn smaller by the one
  /// factor that fits it in, its picture and fonts too, so that nothing is cut off.
  void LayOut();

  std::unique_ptr<Ui::Tmysplash> ui_;
  QTimer* Timer1_;
  QWidget* caption_ = nullptr;
  std::vector<Part> parts_;
  QPixmap picture_;
  QFont font_;        // the box's own, which every part but the title takes
  QFont title_font_;  // Label1's
  QSize icon_size_;   // the OK button's picture
  double scale_ = 1;  // of the parts as laid out now
  bool pressed_ = false;
};

/// The splash at start-up: a fresh box with its version text, its timer started afresh and
/// its buttons hidden, shown modally until the timer or a click closes it, then destroyed.
void ShowSplash();

}  // namespace quillmark
