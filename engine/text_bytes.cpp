// The look at a text's bytes.
#include "engine/text_bytes.h"

#include <cstddef>
#include <vector>

#include "engine/line_cut.h"
#include "engine/rule_set.h"

namespace quillmark {

namespace {

// The bytes of one stretch of a text, as if it were all of it.
TextBytes LookAtStretch(std::string_view stretch, char marked_byte) {
  TextBytes bytes{UpToNul(stretch)};
  bytes.marked = marked_byte != '\0' && bytes.text.find(marked_byte) != std::string_view::npos;
  return bytes;
}

}  // namespace

TextBytes LookAtBytes(std::string_view text, const TaskRunner* tasks, char marked_byte) {
  const std::vector<std::size_t> starts =
      tasks == nullptr ? std::vector<std::size_t>{} : tasks->ScanStarts(text);
  if (starts.size() <= 2) return LookAtStretch(text, marked_byte);
  // The text ends at the first NUL of the first stretch that holds one; a mark counts when
  // it comes before.
  std::vector<TextBytes> stretches(starts.size() - 1);
  tasks->Run(stretches.size(), [&](std::size_t k) {
    stretches[k] = LookAtStretch(text.substr(starts[k], starts[k + 1] - starts[k]), marked_byte);
  });
  TextBytes bytes{text};
  for (std::size_t k = 0; k < stretches.size(); ++k) {
    bytes.marked = bytes.marked || stretches[k].marked;
    if (stretches[k].text.size() < starts[k + 1] - starts[k]) {
      bytes.text = text.substr(0, starts[k] + stretches[k].text.size());
      break;
    }
  }
  return bytes;
}

}  // namespace quillmark
