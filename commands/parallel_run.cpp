// Stretches of a text on several threads.
#include "commands/parallel_run.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace quillmark {

namespace {

// Below this many bytes per stretch, starting a thread and joining the stretches cost more
// than the stretch's lines.
constexpr std::size_t kSmallestStretch = std::size_t{256} << 10;
// Blocks in which a result goes out.
constexpr std::size_t kBlockBytes = std::size_t{256} << 10;

// Runs `body` on up to `threads` threads, the calling one included, and joins them. Where
// the system gives no further thread, the ones made do the work.
void OnThreads(unsigned threads, const std::function<void()>& body) {
  std::vector<std::thread> helpers;
  helpers.reserve(threads > 0 ? threads - 1 : 0);
  for (unsigned i = 1; i < threads; ++i) {
    try {
      helpers.emplace_back(body);
    } catch (const std::system_error&) {
      break;
    } catch (const std::bad_alloc&) {
      break;  // no room for the thread's own state
    }
  }
  body();
  for (std::thread& helper : helpers) helper.join();
}

// The first failure of any thread, kept for the calling thread to rethrow.
class Failure {
 public:
  void Keep(std::exception_ptr error) {
    const std::lock_guard lock(mutex_);
    if (!error_) error_ = std::move(error);
  }
  void Rethrow() {
    if (error_) std::rethrow_exception(error_);
  }

 private:
  std::mutex mutex_;
  std::exception_ptr error_;
};

// Whose turn it is to put out its stretch: stretch k writes only once every stretch before
// it has written all of its bytes. Stretches are taken in ascending order, each by a thread
// that works on it to its end, so the one whose turn it is always makes progress.
class Turns {
 public:
  // Thrown in a stretch whose turn will not come because another one failed.
  struct Abandoned {};

  void WaitFor(std::size_t stretch) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return turn_ == stretch || failed_; });
    if (failed_) throw Abandoned{};
  }
  void Pass(std::size_t stretch) {
    const std::lock_guard lock(mutex_);
    turn_ = stretch + 1;
    changed_.notify_all();
  }
  void Fail() {
    const std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t turn_ = 0;
  bool failed_ = false;
};

// The sink as one stretch sees it: its first write waits for the stretch's turn.
class StretchSink final : public ByteSink {
 public:
  StretchSink(ByteSink& sink, Turns& turns, std::size_t stretch)
      : sink_(sink), turns_(turns), stretch_(stretch) {}
  void Write(std::string_view bytes) override {
    WaitForTurn();
    sink_.Write(bytes);
  }
  void WaitForTurn() {
    if (!mine_) turns_.WaitFor(stretch_);
    mine_ = true;
  }

 private:
  ByteSink& sink_;
  Turns& turns_;
  std::size_t stretch_;
  bool mine_ = false;
};

// Line starts that cut `run`'s text into about `count` stretches of like size.
std::vector<std::size_t> StretchStarts(const TextRun& run, std::size_t count) {
  const std::size_t size = run.Text().size();
  std::vector<std::size_t> starts{0};
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t at = run.NextLineStart(size / count * k);
    if (at > starts.back() && at < size) starts.push_back(at);
  }
  starts.push_back(size);
  return starts;
}

}  // namespace

void WriteTextRun(const TextRun& run, ByteSink& sink, unsigned threads) {
  const std::size_t size = run.Text().size();
  const std::size_t wanted =
      std::min<std::size_t>(std::size_t{threads} * 4, size / kSmallestStretch);
  if (threads <= 1 || wanted < 2 || !run.CutsIntoStretches()) {
    run.WriteAll(sink, kBlockBytes);
    return;
  }
  const std::vector<std::size_t> starts = StretchStarts(run, wanted);
  const std::size_t count = starts.size() - 1;
  const auto workers = static_cast<unsigned>(std::min<std::size_t>(threads, count));

  // Each stretch surveyed from a zero carry: what it does to the levels and quotes does not
  // depend on where they stand.
  std::vector<StretchSurvey> surveys(count);
  Failure failure;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  OnThreads(workers, [&] {
    try {
      for (std::size_t k = next++; k < count && !failed; k = next++) {
        run.Survey(starts[k], starts[k + 1], surveys[k]);
      }
    } catch (...) {
      failed = true;
      failure.Keep(std::current_exception());
    }
  });
  failure.Rethrow();

  std::vector<LineCarry> carries(count);
  carries[0] = run.StartCarry();
  for (std::size_t k = 1; k < count; ++k) {
    carries[k] = run.CarryPast(carries[k - 1], surveys[k - 1], starts[k]);
  }

  // Each stretch's result is held until its turn comes; one that grows far past its input
  // (deep levels put long margins) waits for its turn and then goes out in blocks.
  Turns turns;
  next = 0;
  OnThreads(workers, [&] {
    try {
      for (std::size_t k = next++; k < count; k = next++) {
        const std::size_t bytes = starts[k + 1] - starts[k];
        StretchSink stretch_sink(sink, turns, k);
        std::string block;
        block.reserve(bytes + bytes / 8 + 64);
        run.Write(starts[k], starts[k + 1], carries[k], &surveys[k], block, stretch_sink,
                  2 * bytes + kBlockBytes);
        stretch_sink.WaitForTurn();
        if (!block.empty()) sink.Write(block);
        std::vector<std::uint8_t>().swap(surveys[k].effects);
        turns.Pass(k);
      }
    } catch (const Turns::Abandoned&) {
    } catch (...) {
      failure.Keep(std::current_exception());
      turns.Fail();
    }
  });
  failure.Rethrow();
}

}  // namespace quillmark
