// The real dialogs behind the prompt interface.
#include "app/prompter.h"

#include <QComboBox>
#include <QFileDialog>

namespace quillmark {

namespace {

// The open dialog's filter entries: the text the user sees and the patterns it stands for.
// The dialog reads patterns from the parentheses of a text, where "(*.htm, *.html)" would
// give "*.htm," and "All Files" none at all, so it is given the patterns in its own form and
// shows the texts in their place.
struct FilterEntry {
  const char* shown;
  const char* dialog_form;
};
constexpr FilterEntry kFilters[] = {{"Active Server Pages (*.asp)", "Active Server Pages (*.asp)"},
                                    {"HTML-Files (*.htm, *.html)", "HTML-Files (*.htm *.html)"},
                                    {"All Files", "All Files (*)"}};

constexpr const char* kOpenTitle = "Select one or more files to beautify";

QStringList DialogFilters() {
  QStringList filters;
  for (const FilterEntry& entry : kFilters) filters << QString::fromLatin1(entry.dialog_form);
  return filters;
}

// The entries' own texts in the dialog's list of filters.
void ShowFilterTexts(QFileDialog* dialog) {
  auto* list = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
  if (list == nullptr) return;
  for (int i = 0; i < list->count() && i < static_cast<int>(std::size(kFilters)); ++i) {
    list->setItemText(i, QString::fromLatin1(kFilters[i].shown));
  }
}

}  // namespace

DialogPrompter::DialogPrompter(QFileDialog* dialog) : dialog_(dialog) {
  // A native dialog would show the patterns' texts, and a GTK one hangs a headless run.
  dialog_->setOption(QFileDialog::DontUseNativeDialog);
  dialog_->setWindowTitle(QString::fromLatin1(kOpenTitle));
  dialog_->setNameFilters(DialogFilters());
  dialog_->setDefaultSuffix(QStringLiteral("asp"));
  ShowFilterTexts(dialog_);
}

QStringList DialogPrompter::ChooseFiles(QWidget* /*parent*/) {
  // Before every opening: several files at once, only existing ones, and nothing else.
  dialog_->setOptions(QFileDialog::DontUseNativeDialog);
  dialog_->setFileMode(QFileDialog::ExistingFiles);
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  ShowFilterTexts(dialog_);
  if (dialog_->exec() != QDialog::Accepted) return {};
  return dialog_->selectedFiles();
}

QMessageBox::StandardButton DialogPrompter::Ask(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, title, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace quillmark
