// Ranges of lines that alone take a beautified result, as an editor asks for the lines it
// has selected: the whole text is beautified, so that they keep their context, and every
// other line keeps its bytes.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_breaks.h"
#include "commands/unmatched_constructs.h"
#include "engine/settings.h"

namespace quillmark {

/// Lines `first` to `last` of a text, counted from 1, both included; `first` is at least 1
/// and `last` at least `first`. A range may reach past a text's last line.
struct LineRange {
  std::size_t first = 1;
  std::size_t last = 1;
};

/// The range that "N:M" names: two decimal counts (digits alone) joined by a colon, N at
/// least 1 and M at least N. A count too large to hold stands for the largest line number.
/// None when `text` is malformed or reversed.
[[nodiscard]] std::optional<LineRange> ParseLineRange(std::string_view text);

/// Whether line `number` (counted from 1) lies in one of `ranges`.
[[nodiscard]] bool InRanges(std::span<const LineRange> ranges, std::size_t number);

/// `source` with the lines that lie in `ranges` taken from `result`, the beautified form of
/// `source` made without banner: line K of the result, with its break, stands for line K of
/// `source` (lines end at CR LF, a lone CR or a lone LF, as the engine reads them). Every
/// other line of `source` keeps its bytes and its break exactly; a range past the last line
/// is clipped. A line the result leaves out (a last line of blanks alone, without a break,
/// under the structured rules with their own breaks kept) is left out when it lies in a
/// range; result lines past the last of `source` follow that line. A taken line left empty
/// with a break that begins with LF, right after a kept line that ends with a lone CR, keeps
/// its own bytes instead: the two breaks would read as one CR LF and the line would be gone.
/// With every line in range the result is `result` itself.
[[nodiscard]] std::string TakeLines(std::string_view source, std::string_view result,
                                    std::span<const LineRange> ranges);

/// TakeLines of `text` and its result by the streaming driver without banner
/// (BeautifyStreamed), ending as `line_breaks` asks: only the lines in `ranges` change.
/// Given `unmatched`, the run's unmatched constructs over the whole text go there.
[[nodiscard]] std::string BeautifyLineRanges(std::string_view text,
                                             const TBeautifySettings& settings,
                                             LineBreakChoice line_breaks,
                                             std::span<const LineRange> ranges,
                                             std::vector<UnmatchedConstruct>* unmatched = nullptr);

}  // namespace quillmark
