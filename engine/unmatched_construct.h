// A construct of a text whose opener or closer a rule set that pairs constructs cannot find,
// as a run hands it back for the warnings.
#pragma once

#include <cstddef>
#include <string>

namespace quillmark {

/// One construct without its pair.
struct UnmatchedConstruct {
  std::size_t line = 0;    ///< 1-based, among the lines of the text as given (a banner counts)
  std::size_t column = 0;  ///< 1-based, in bytes of its line (after a leading byte-order mark)
  std::string message;     ///< "'If' has no 'End If'", "'</table>' has no '<table>'", ...

  bool operator==(const UnmatchedConstruct&) const = default;
};

}  // namespace quillmark
