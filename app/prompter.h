// The questions the main window asks its user, behind an interface so that tests can answer.
#pragma once

#include <QMessageBox>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace quillmark {

/// The open dialog and the message boxes with buttons that the commands use.
class Prompter {
 public:
  virtual ~Prompter() = default;
  /// Full names of the files the user chose, in the dialog's order; empty when cancelled.
  virtual QStringList ChooseFiles(QWidget* parent) = 0;
  /// A modal message box with no icon; the button the user pressed.
  virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& title,
                                          const QString& text,
                                          QMessageBox::StandardButtons buttons) = 0;
};

/// The real dialogs. The open dialog, `OpenDialog1`, is made afresh for each opening, so
/// that it lists the folder as it is then, and is given what the last one was left at (the
/// folder, the filter chosen). It is Qt's own dialog, titled "Select one or more files to
/// beautify", with the filter entries "Active Server Pages (*.asp)", "HTML-Files (*.htm,
/// *.html)", "ASP Site Files (*.asp, *.asa, *.inc, *.htm, *.html, *.vbs)" (every ending
/// quillmark-cli -r takes) and "All Files", the first chosen at first, and the default
/// suffix "asp".
class DialogPrompter final : public Prompter {
 public:
  QStringList ChooseFiles(QWidget* parent) override;
  QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                  QMessageBox::StandardButtons buttons) override;

 private:
  QString folder_;  // where the last dialog was left; empty before the first
  int filter_ = 0;  // the filter entry it was left at
};

}  // namespace quillmark
