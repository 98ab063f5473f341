// Taking the lines of a result that lie in ranges, every other line kept as it was.
#include "commands/line_ranges.h"

#include <algorithm>
#include <limits>

#include "commands/batch.h"
#include "commands/result_stream.h"
#include "engine/line_cut.h"

namespace quillmark {

namespace {

// A count of digits alone; the largest line number when it is too large to hold.
std::optional<std::size_t> CountOf(std::string_view digits) {
  if (digits.empty()) return std::nullopt;
  std::size_t count = 0;
  constexpr std::size_t kLargest = std::numeric_limits<std::size_t>::max();
  for (const char digit : digits) {
    if (digit < '0' || digit > '9') return std::nullopt;
    const auto value = static_cast<std::size_t>(digit - '0');
    count = count > (kLargest - value) / 10 ? kLargest : count * 10 + value;
  }
  return count;
}

}  // namespace

std::optional<LineRange> ParseLineRange(std::string_view text) {
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::optional<std::size_t> first = CountOf(text.substr(0, colon));
  const std::optional<std::size_t> last = CountOf(text.substr(colon + 1));
  if (!first || !last || *first == 0 || *last < *first) return std::nullopt;
  return LineRange{*first, *last};
}

bool InRanges(std::span<const LineRange> ranges, std::size_t number) {
  return std::any_of(ranges.begin(), ranges.end(), [number](const LineRange& range) {
    return range.first <= number && number <= range.last;
  });
}

std::string TakeLines(std::string_view source, std::string_view result,
                      std::span<const LineRange> ranges) {
  std::string taken;
  taken.reserve(std::max(source.size(), result.size()));
  LineCutter sources(source);
  LineCutter results(result);
  TextLine own;
  TextLine made;
  std::size_t number = 0;
  bool taken_last = false;
  while (sources.Next(own)) {
    ++number;
    const bool has_made = results.Next(made);
    taken_last = InRanges(ranges, number);
    const bool after_lone_cr = !taken.empty() && taken.back() == '\r';
    if (taken_last && !has_made) continue;
    if (taken_last && !(after_lone_cr && made.line.empty() && made.line_break.starts_with('\n'))) {
      taken.append(made.line).append(made.line_break);
    } else {
      taken.append(own.line).append(own.line_break);
    }
  }
  if (taken_last) {
    // What the result holds past the source's last line belongs with that line.
    taken.append(result.substr(results.Position()));
  }
  return taken;
}

std::string BeautifyLineRanges(std::string_view text, const TBeautifySettings& settings,
                               LineBreakChoice line_breaks, std::span<const LineRange> ranges,
                               std::vector<UnmatchedConstruct>* unmatched) {
  return TakeLines(text, BeautifyStreamed(text, settings, std::nullopt, line_breaks, unmatched),
                   ranges);
}

}  // namespace quillmark
