// The indent unit a text's own margins show: the step most of its indented lines use, in
// the kind of character most of them are made of.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/rule_set.h"
#include "engine/settings.h"

namespace quillmark {

/// The margins of a text's lines, told one line at a time, and the unit they show.
///
/// A line's margin is its leading blanks and tabs; a line of nothing else is passed over.
/// An indented line (one with a margin) is of tabs or of blanks by its margin's first
/// character, and most indented lines choose which. Among the lines of that kind, each
/// indented line's step is how much wider its margin is than that of the line it stands
/// under: the nearest line before it with a narrower margin of the same kind, or with
/// none. Lines of the other kind, and margins that mix the two, count for no step.
class UnitCount {
 public:
  /// Counts the margin of `line`, the next line of the text.
  void Add(std::string_view line);

  /// Takes in the count of the lines that follow those counted here, when the first of them
  /// that is not blank stands at the margin (or there is none): the lines under it stand
  /// under nothing before it, so the two counts are the count of all the lines.
  void Join(const UnitCount& later);

  /// The unit of the step most indented lines of the chosen kind use (the narrower of
  /// steps used as often): space1 to space8, or tab1 and tab2 (a step of more tabs counts
  /// as tab2); steps of more than eight blanks count for none. When no step counts, tab1
  /// for tabs and space2 for blanks, and space2 when no line is indented.
  [[nodiscard]] TIndentUnit Unit() const;

 private:
  // Margins of one kind of character: the widths the lines stand under, narrowest first,
  // and how many indented lines use each step.
  struct Kind {
    std::vector<std::size_t> open;
    std::size_t steps[9] = {};
    std::size_t lines = 0;
    void Take(std::size_t width);
  };
  Kind blanks_;
  Kind tabs_;
};

/// UnitCount over every line of `text` (cut as the engine cuts lines). With `tasks`, a long
/// text is counted in stretches on its threads, each beginning at a line at the margin; the
/// unit is the same.
[[nodiscard]] TIndentUnit UnitOfText(std::string_view text, const TaskRunner* tasks = nullptr);

/// UnitCount over every line of `lines`.
[[nodiscard]] TIndentUnit UnitOfLines(const TLineList& lines);

/// Whether a run of `settings` takes its unit from its text: iuAuto under rules that follow
/// it (the structured rules; the classic rules take iuAuto as two blanks).
[[nodiscard]] bool FollowsTextUnit(const TBeautifySettings& settings);

/// The fill a run of `settings` over `text` (or `lines`) writes margins with: that of the
/// text's own unit where the run follows it, else FillOf(settings).
[[nodiscard]] LevelFill FillOf(const TBeautifySettings& settings, std::string_view text,
                               const TaskRunner* tasks = nullptr);
[[nodiscard]] LevelFill FillOf(const TBeautifySettings& settings, const TLineList& lines);

}  // namespace quillmark
