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

// Puts the stretches' results out in stretch order. A stretch's result is held once it is
// made, and goes out as soon as every stretch before it has gone, by whichever thread finds
// it ready: no thread waits for an earlier stretch before it takes the next one. A stretch
// whose result grows far past its input (deep levels put long margins) cannot be held: it
// waits until every stretch before it is out, then writes straight to the sink. A stretch
// is only begun while fewer than `window` results stand between it and the next to go out,
// which bounds what is held.
class OrderedResults {
 public:
  // Thrown in a stretch that is given up because another one failed.
  struct Abandoned {};

  OrderedResults(ByteSink& sink, std::size_t count, std::size_t window)
      : sink_(sink), held_(count), done_(count, 0), window_(window) {}

  // The next stretch to work on; `count` when there is none.
  std::size_t Claim() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || next_ < next_out_ + window_; });
    if (failed_) throw Abandoned{};
    return next_ < held_.size() ? next_++ : held_.size();
  }

  // Blocks until stretch `k` may write to the sink itself: every stretch before it is out.
  void WaitUntilFirst(std::size_t k) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || (next_out_ == k && !putting_out_); });
    if (failed_) throw Abandoned{};
  }

  // Stretch `k` is made; `rest` is what it did not write itself. Puts out every result that
  // is ready, in order, unless another thread is already at it.
  void Done(std::size_t k, std::string rest) {
    std::unique_lock lock(mutex_);
    held_[k] = std::move(rest);
    done_[k] = 1;
    if (putting_out_) return;
    putting_out_ = true;
    while (next_out_ < held_.size() && done_[next_out_] != 0) {
      const std::string bytes = std::move(held_[next_out_]);
      lock.unlock();
      try {
        if (!bytes.empty()) sink_.Write(bytes);
      } catch (...) {
        lock.lock();
        putting_out_ = false;
        throw;
      }
      lock.lock();
      ++next_out_;
      changed_.notify_all();
    }
    putting_out_ = false;
    changed_.notify_all();
  }

  void Fail() {
    const std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

 private:
  ByteSink& sink_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> held_;
  std::vector<char> done_;
  std::size_t window_;
  std::size_t next_ = 0;      // the next stretch to begin
  std::size_t next_out_ = 0;  // the next stretch to go out
  bool putting_out_ = false;
  bool failed_ = false;
};

// The sink as a stretch too long to hold sees it: its first write waits until it is first.
class StretchSink final : public ByteSink {
 public:
  StretchSink(ByteSink& sink, OrderedResults& results, std::size_t stretch)
      : sink_(sink), results_(results), stretch_(stretch) {}
  void Write(std::string_view bytes) override {
    if (!first_) results_.WaitUntilFirst(stretch_);
    first_ = true;
    sink_.Write(bytes);
  }

 private:
  ByteSink& sink_;
  OrderedResults& results_;
  std::size_t stretch_;
  bool first_ = false;
};

}  // namespace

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
  Failure failure;
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  OnThreads(workers, [&] {
    try {
      for (std::size_t k = next++; k < count && !failed; k = next++) stretches.Survey(k);
    } catch (...) {
      failed = true;
      failure.Keep(std::current_exception());
    }
  });
  failure.Rethrow();
  stretches.Join();

  OrderedResults results(sink, count, 2 * std::size_t{workers});
  OnThreads(workers, [&] {
    try {
      for (std::size_t k = results.Claim(); k < count; k = results.Claim()) {
        const std::size_t bytes = stretches.Bytes(k);
        StretchSink stretch_sink(sink, results, k);
        std::string block;
        block.reserve(bytes + bytes / 8 + 64);
        stretches.Write(k, block, stretch_sink, 2 * bytes + kBlockBytes);
        results.Done(k, std::move(block));
      }
    } catch (const OrderedResults::Abandoned&) {
    } catch (...) {
      failure.Keep(std::current_exception());
      results.Fail();
    }
  });
  failure.Rethrow();
}

}  // namespace quillmark
