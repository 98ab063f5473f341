// The real dialogs behind the prompt interface.
#include "app/prompter.h"

#include <algorithm>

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
                                    {"ASP Site Files (*.asp, *.asa, *.inc, *.htm, *.html, *.vbs)",
                                     "ASP Site Files (*.asp *.asa *.inc *.htm *.html *.vbs)"},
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

QStringList DialogPrompter::ChooseFiles(QWidget* parent) {
  // A dialog kept from start-up would list the sizes and files it first read.
  QFileDialog dialog(parent);
  dialog.setObjectName("OpenDialog1");
  // A native dialog would show the patterns' texts, and a GTK one hangs a headless run.
  dialog.setOptions(QFileDialog::DontUseNativeDialog);
  dialog.setWindowTitle(QString::fromLatin1(kOpenTitle));
  dialog.setNameFilters(DialogFilters());
  dialog.setDefaultSuffix(QStringLiteral("asp"));
  dialog.setFileMode(QFileDialog::ExistingFiles);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (!folder_.isEmpty()) dialog.setDirectory(folder_);
  dialog.selectNameFilter(DialogFilters().value(filter_));
  ShowFilterTexts(&dialog);
  const bool chosen = dialog.exec() == QDialog::Accepted;
  folder_ = dialog.directory().absolutePath();
  // The list shows the entries' own texts, which the dialog does not know as its filters.
  if (const auto* list = dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    filter_ = std::max(0, list->currentIndex());
  }
  if (!chosen) return {};
  return dialog.selectedFiles();
}

QMessageBox::StandardButton DialogPrompter::Ask(QWidget* parent, const QString& title,
                                                const QString& text,
                                                QMessageBox::StandardButtons buttons) {
  QMessageBox box(QMessageBox::NoIcon, title, text, buttons, parent);
  return static_cast<QMessageBox::StandardButton>(box.exec());
}

}  // namespace quillmark
