// One look at every byte of a text before its lines are read: where it ends (its first NUL)
// and whether it holds the byte the run's rules asked about, stretch by stretch on several
// threads for a long text.
#pragma once

#include <string_view>

namespace quillmark {

class TaskRunner;

/// What one look at every byte of a text finds before its lines are read.
struct TextBytes {
  std::string_view text;  ///< `UpToNul` of the text
  /// `text` holds the byte the run's rules asked to be told of (RuleSetTraits::marked_byte).
  bool marked = false;
};

/// The bytes of `text` looked at for `marked_byte` (0: for none), its stretches (as `tasks`
/// cuts `text`) at once on the threads of `tasks`; on the calling thread alone when `tasks`
/// is null.
[[nodiscard]] TextBytes LookAtBytes(std::string_view text, const TaskRunner* tasks,
                                    char marked_byte);

}  // namespace quillmark
