// The real dialogs behind the prompt interface.
#include "prompter.h"

#include <QFileDialog>

QStringList TDialogPrompter::ChooseFiles(QWidget* /*parent*/) {
  // Only existing files may be chosen, several at once; nothing else of the dialog changes
  // between runs.
  dialog_->setFileMode(QFileDialog::ExistingFiles);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  if (dialog_->exec() != QDialog::Accepted) return {};
  return dialog_->selectedFiles();
}

QMessageBox::StandardButton TDialogPrompter::Ask(QWidget* parent, const QString& title,
                                                 const QString& text,
                                                 QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, title, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}
