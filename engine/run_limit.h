// A bound on what a staged run's lines may grow to, for a caller that can show only so much.
#pragma once

#include <cstddef>
#include <limits>
#include <string>

#include "engine/error.h"
#include "engine/line_list.h"

namespace quillmark {

/// The most bytes a staged run's lines may hold at once, line breaks not counted, and the
/// message of the QuillmarkError that stops the run once they hold more. The lines are then
/// left as the run got to them, each before or after the step that stopped, holding at most
/// `bytes` plus the growth of the one line that passed it. No limit by default.
struct RunLimit {
  std::size_t bytes = std::numeric_limits<std::size_t>::max();
  std::string message;
};

/// The most bytes a staged run's own marks may add to `lines` on top of what its result
/// holds, while they are in them: the classic rules' guards stand for "<%=" and "%>" from
/// the scan until the last stage. A caller bounding a result adds them to its RunLimit.
[[nodiscard]] std::size_t MarkBytesAtMost(const TLineList& lines);

/// The bytes a run has written into its lines, kept against a RunLimit line by line.
class RunTally {
 public:
  /// Counts what `lines` hold now.
  RunTally(const TLineList& lines, const RunLimit& limit) : limit_(limit) {
    if (!Limited()) return;
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) bytes_ += lines.View(i).size();
  }

  /// A line of `before` bytes has become one of `after` bytes. Throws the limit's
  /// QuillmarkError when the lines now hold too many.
  void Replace(std::size_t before, std::size_t after) {
    if (!Limited()) return;
    bytes_ = bytes_ - before + after;
    if (bytes_ > limit_.bytes) throw QuillmarkError(limit_.message);
  }

 private:
  [[nodiscard]] bool Limited() const {
    return limit_.bytes != std::numeric_limits<std::size_t>::max();
  }

  const RunLimit& limit_;
  std::size_t bytes_ = 0;
};

}  // namespace quillmark
