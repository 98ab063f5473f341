// Stretches of a text on several threads.
#include "commands/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "commands/ordered_delivery.h"
#include "commands/thread_group.h"

namespace quillmark {

namespace {

// Below this many bytes per stretch, starting a thread and joining the stretches cost more
// than the stretch's lines.
constexpr std::size_t kSmallestStretch = std::size_t{256} << 10;
// Blocks in which a result goes out.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// The first failure of any thread, kept for the calling thread to rethrow.
class Failure {
 public:
  void Keep(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
    failed_ = true;
  }
  [[nodiscard]] bool Happened() const { return failed_; }
  void Rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
  std::atomic<bool> failed_{false};
};

// Runs `body` on the calling thread and on up to `threads` - 1 more, and joins them.
void OnThreads(unsigned threads, const std::function<void()>& body) {
  const ThreadGroup helpers(threads > 0 ? threads - 1 : 0, body);
  body();
}

}  // namespace

std::vector<std::size_t> RunThreads::ScanStarts(std::string_view text) const {
  const std::size_t wanted = std::min<std::size_t>(threads_, text.size() / kSmallestStretch);
  return StretchStarts(text, threads_ <= 1 ? 1 : wanted);
}

void RunThreads::Run(std::size_t count, const std::function<void(std::size_t)>& task) const {
  Failure failure;
  std::atomic<std::size_t> next{0};
  OnThreads(static_cast<unsigned>(std::min<std::size_t>(threads_, count)), [&] {
    try {
      for (std::size_t k = next++; k < count && !failure.Happened(); k = next++) task(k);
    } catch (...) {
      failure.Keep(std::current_exception());
    }
  });
  failure.Rethrow();
}

void WriteTextRun(const TextRun& run, ByteSink& sink, unsigned threads) {
  const std::size_t size = run.Text().size();
  const std::size_t wanted =
      std::min<std::size_t>(std::size_t{threads} * 4, size / kSmallestStretch);
  if (threads <= 1 || wanted < 2 || !run.CutsIntoStretches()) {
    run.WriteAll(sink, kBlockBytes);
    return;
  }
  Stretches stretches = run.CutInto(wanted);
  const std::size_t count = stretches.Count();
  if (count < 2) {
    // A text that is one long line: held whole as one stretch, it would gain nothing.
    run.WriteAll(sink, kBlockBytes);
    return;
  }
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, count));

  // Each stretch surveyed on its own: what it does to the levels and quotes does not depend
  // on where they stand.
  RunThreads(workers).Run(count, [&](std::size_t k) { stretches.Survey(k); });
  Failure failure;
  stretches.Join();

  // A stretch's result is made whole in its block unless it grows far past its input (deep
  // levels put long margins); the results of about two stretches a thread wait for their
  // turn, and a thread whose result would pass them waits too.
  std::size_t longest = 0;
  for (std::size_t k = 0; k < count; ++k) longest = std::max(longest, stretches.Bytes(k));
  OrderedOutput output(sink, count, 2 * std::size_t{workers} * (longest + longest / 8 + 64));
  RunInOrder(
      count, workers,
      [&](std::size_t k) {
        if (failure.Happened()) return;
        try {
          const std::size_t bytes = stretches.Bytes(k);
          OrderedOutput::ItemSink stretch_sink = output.SinkFor(k);
          std::string block;
          block.reserve(bytes + bytes / 8 + 64);
          stretches.Write(k, block, stretch_sink, 2 * bytes + kBlockBytes);
          stretch_sink.Take(std::move(block));
        } catch (...) {
          failure.Keep(std::current_exception());
          output.Stop();
        }
      },
      [&](std::size_t k) {
        static_cast<void>(output.Finish(k, !failure.Happened()));
        return !failure.Happened();
      });
  failure.Rethrow();
}

}  // namespace quillmark
