// The unmatched constructs of a document, as ranges of its text.
#include "lsp/diagnostics.h"

#include <algorithm>
#include <cstddef>

#include "commands/unmatched_constructs.h"

namespace quillmark {

namespace {

// The length of the construct's name, the first quoted part of its message.
std::size_t NameLength(std::string_view message) {
  const std::size_t open = message.find('\'');
  if (open == std::string_view::npos) return 0;
  const std::size_t close = message.find('\'', open + 1);
  return close == std::string_view::npos ? 0 : close - open - 1;
}

}  // namespace

std::vector<Diagnostic> DiagnosticsOf(std::string_view text, const FormatSettings& format,
                                      PositionEncoding encoding) {
  std::vector<Diagnostic> diagnostics;
  if (!ReportsUnmatched(format.settings)) return diagnostics;
  const std::vector<std::size_t> starts = LineStarts(text);
  // The report counts the columns of the first line after a byte-order mark.
  const std::size_t mark = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  for (const UnmatchedConstruct& construct : UnmatchedConstructsOf(text, format.settings)) {
    const std::size_t line = construct.line - 1;
    if (line >= starts.size()) continue;
    const std::string_view bytes = LineAt(text, starts, line);
    const std::size_t from = std::min(construct.column - 1 + (line == 0 ? mark : 0), bytes.size());
    const std::size_t to = std::min(from + NameLength(construct.message), bytes.size());
    diagnostics.push_back({{line, UnitCount(bytes.substr(0, from), encoding)},
                           {line, UnitCount(bytes.substr(0, to), encoding)},
                           construct.message});
  }
  return diagnostics;
}

}  // namespace quillmark
