// Stretches cut at line starts by count, as the checks of scans in stretches place them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "engine/line_cut.h"

namespace quillmark {

/// The starts of the stretches of `text` when one begins after every `every`th line from
/// the `first`th on: 0, those line starts (never the text's end), then the text's length.
[[nodiscard]] inline std::vector<std::size_t> EveryLines(std::string_view text, std::size_t every,
                                                         std::size_t first = 0) {
  std::vector<std::size_t> starts{0};
  LineCutter cutter(text);
  TextLine line;
  for (std::size_t index = 1; cutter.Next(line) && cutter.Position() < text.size(); ++index) {
    if (index >= first && (index - first) % every == 0) starts.push_back(cutter.Position());
  }
  starts.push_back(text.size());
  return starts;
}

}  // namespace quillmark
