// What a document's diagnostics are: each construct the structured rules find without its
// pair, where it stands in the document.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_table.h"
#include "lsp/positions.h"

namespace quillmark {

/// One construct without its pair: the range of its own word or tag, and what it misses.
struct Diagnostic {
  Position start;
  Position end;
  std::string message;  ///< "'If' has no 'End If'", ...

  bool operator==(const Diagnostic&) const = default;
};

/// The unmatched constructs of `text` under `format`, in the order of the text; none under
/// rules that pair nothing, as the classic rules. A construct's range covers as many characters
/// as its name in the message has ('If' two, '</table>' eight), cut at its line's end.
[[nodiscard]] std::vector<Diagnostic> DiagnosticsOf(std::string_view text,
                                                    const FormatSettings& format,
                                                    PositionEncoding encoding);

}  // namespace quillmark
