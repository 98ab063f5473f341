// The fewest and smallest edits that turn a document's text into its result, so that an
// editor moves only what changed and keeps its caret and its undo where they belong.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "lsp/positions.h"

namespace quillmark {

/// The bytes between `start` and `end` of the text replaced by `text`.
struct TextEdit {
  Position start;
  Position end;
  std::string text;

  bool operator==(const TextEdit&) const = default;
};

/// Edits that turn `before` into `after`, in the order of the text, none overlapping, each
/// range a range of `before`. Lines are matched as a diff matches them; a line that stays a
/// line of its own, changed, gets at most two edits: one for its margin (the blanks and tabs
/// it begins with) and one for the rest, each only over the bytes that differ. Where the
/// lines of a stretch are not kept one for one, the stretch is replaced whole.
[[nodiscard]] std::vector<TextEdit> SmallestEdits(std::string_view before, std::string_view after,
                                                  PositionEncoding encoding);

}  // namespace quillmark
