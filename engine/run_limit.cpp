// What a staged run's own marks may add to its lines for a while.
#include "engine/run_limit.h"

#include <string_view>

#include "engine/classic/line_rules.h"

namespace quillmark {

namespace {

std::size_t Occurrences(std::string_view line, std::string_view token) {
  std::size_t found = 0;
  for (std::size_t at = line.find(token); at != std::string_view::npos;
       at = line.find(token, at + token.size())) {
    ++found;
  }
  return found;
}

}  // namespace

std::size_t MarkBytesAtMost(const TLineList& lines) {
  constexpr std::string_view kOpenExpr = "<%=";
  constexpr std::string_view kClose = "%>";
  constexpr std::size_t kOpenGrowth = OpenExprGuard.size() - kOpenExpr.size();
  constexpr std::size_t kCloseGrowth = CloseGuard.size() - kClose.size();
  std::size_t bytes = 0;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view line = lines.View(i);
    if (line.find('%') == std::string_view::npos) continue;
    bytes += kOpenGrowth * Occurrences(line, kOpenExpr) + kCloseGrowth * Occurrences(line, kClose);
  }
  return bytes;
}

}  // namespace quillmark
