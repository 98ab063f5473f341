// The list below the editor of what a command's text left without its pair.
#pragma once

#include <vector>

#include <QListWidget>
#include <QString>

#include "commands/unmatched_constructs.h"

class QListWidgetItem;

namespace quillmark {

/// Rows this many at most; one more row tells how many were left out.
inline constexpr int kUnmatchedRows = 1000;

/// One row for each construct a command found without its pair, "Line N: MESSAGE" in the
/// report's own words (the file's name first in a batch). Hidden while it has no row.
class UnmatchedPanel : public QListWidget {
  Q_OBJECT

 public:
  explicit UnmatchedPanel(QWidget* parent);

  /// Empties the list and hides it.
  void Clear();

  /// Adds a row for each of `found`, in their order, and shows the list when it has rows.
  /// They lead to their lines of the editor, which holds the text they were found in; the
  /// rows added before no longer do, and are drawn greyed, their tooltip saying so.
  /// `file`, when not empty, names their file, and the rows give the lines of that file:
  /// `banner_lines` less than the text's (the banner a run put in front of them).
  void Add(const std::vector<UnmatchedConstruct>& found, const QString& file, int banner_lines = 0);

  /// Constructs found since the last Clear, the rows left out counted.
  [[nodiscard]] std::size_t Found() const { return found_; }

  /// The editor's line, from 0, that `row` leads to; -1 for none.
  [[nodiscard]] static int LineOf(const QListWidgetItem* row);

 private:
  std::size_t found_ = 0;
  int left_out_ = 0;
};

}  // namespace quillmark
