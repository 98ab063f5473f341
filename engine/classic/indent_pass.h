// Re-indentation: each line taken for a script opener, a script closer, a script line or
// an HTML line, and re-padded by the nesting levels that the keyword lists move.
#pragma once

#include <cstdint>

#include "engine/line_list.h"
#include "engine/settings.h"
#include "engine/text.h"

namespace quillmark {

/// What one beautify run keeps while it goes on; nothing of it outlives the run.
struct RunState {
  int LevelWidth = 2;            ///< characters per nesting level
  bool UseTabs = false;          ///< levels put as tabs (the two tab units)
  std::int64_t HtmlLevel = 0;    ///< unbounded in both directions
  std::int64_t ScriptLevel = 0;  ///< unbounded in both directions
  /// kUtf8 when the text is valid UTF-8 and holds a byte 0xB3, which then belongs to a
  /// character and is no `WordMark`; kCp1252 otherwise.
  TextEncoding Encoding = TextEncoding::kCp1252;
};

/// Walks `lines` once from the first to the last, moving the levels of `run` by the
/// keyword lists of `settings` and re-padding the lines it re-indents. Never changes the
/// number of lines.
void IndentPass(TLineList& lines, const TBeautifySettings& settings, RunState& run);

}  // namespace quillmark
