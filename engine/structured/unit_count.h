// The indent unit a text's own margins show, as the levels of a run over it read them: the
// step per level that most of its indented lines use, in the kind of character most of them
// are made of.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/settings.h"

namespace quillmark {

/// The margins of a text's lines, each told with the level a run gives that line, and the
/// unit under which most of them stand as they are.
///
/// A line's margin is its leading blanks and tabs. A line that counts is one the run puts
/// at a level of 1 or more that has something behind its margin; of those, a line with a
/// margin is of tabs or of blanks by the margin's first character, and most such lines
/// choose which. Each line of the chosen kind whose margin is of that character alone and
/// a whole number of characters per level uses that many a level. After a run with the
/// unit chosen, every line that counts uses it: a second run chooses the same.
class UnitCount {
 public:
  /// What Add needs of a line's margin, made once from the line: its width, and whether it
  /// begins with a tab and whether it mixes tabs and blanks (or the line is blank).
  using Margin = std::uint16_t;
  [[nodiscard]] static Margin MarginOf(std::string_view line);

  /// Counts a line with `margin` (MarginOf) that a run puts at `level`.
  void Add(Margin margin, std::int64_t level);

  /// Counts the lines `other` counted too.
  void Join(const UnitCount& other);

  /// The unit of the width a level most lines that count use (the narrower of widths used
  /// as often): space1 to space8, or tab1 and tab2 (more tabs a level count as tab2); more
  /// than eight blanks a level count for none. When no line counts for a width, tab1 for
  /// tabs and space2 for blanks, and space2 when no line counts at all.
  [[nodiscard]] TIndentUnit Unit() const;

 private:
  std::size_t tab_lines_ = 0;
  std::size_t blank_lines_ = 0;
  std::size_t tab_steps_[3] = {};
  std::size_t blank_steps_[9] = {};
};

}  // namespace quillmark
