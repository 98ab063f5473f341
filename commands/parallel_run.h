// One long text beautified on several threads: its lines cut into stretches, each stretch
// surveyed on its own, the carries joined in order, then the stretches written on their own
// and put out in order.
#pragma once

#include "engine/streaming_driver.h"

namespace quillmark {

/// The threads of one run: up to `threads`, the calling one among them, for a text long
/// enough to pay for them. A run made with it scans in stretches when its rules can.
class RunThreads final : public TaskRunner {
 public:
  explicit RunThreads(unsigned threads) : threads_(threads) {}

  /// About one stretch a thread, none shorter than a thread pays for.
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view text) const override;

  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override;

 private:
  unsigned threads_;
};

/// Writes the whole result of `run` to `sink` on up to `threads` threads, in blocks as the
/// result is made: the stretch whose turn it is goes out as soon as it is made, and the
/// results of about two stretches a thread wait for it at most. A text too short to pay
/// for the threads, or `threads` 1, runs on the calling thread alone, and so does the rest
/// of a run when no further thread can be made. `sink` is called from one thread at a
/// time, though not always the calling one. Rethrows the first exception of the sink or of
/// the work once every thread has stopped.
void WriteTextRun(const TextRun& run, ByteSink& sink, unsigned threads);

}  // namespace quillmark
