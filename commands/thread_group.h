// Threads started together for one piece of work, as many as the system gives.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace quillmark {

/// Up to a number of threads, each running the same body, joined when the group ends.
/// Where the system gives fewer threads than asked (a limit on processes or on the address
/// space), the group keeps one in four of those it gave, since a thread at work costs far
/// more than the stack its making tried: the work itself must still find memory. It may
/// then hold none; the caller does the work itself.
class ThreadGroup {
 public:
  /// Starts `body` (a copy of it) on up to `count` threads. No thread runs it before the
  /// group knows how many it keeps.
  ThreadGroup(std::size_t count, std::function<void()> body);
  /// Joins every thread.
  ~ThreadGroup();
  ThreadGroup(const ThreadGroup&) = delete;
  ThreadGroup& operator=(const ThreadGroup&) = delete;

  /// How many threads run the body.
  [[nodiscard]] std::size_t Size() const { return threads_.size(); }

 private:
  struct Gate;
  std::shared_ptr<Gate> gate_;
  std::vector<std::jthread> threads_;
};

}  // namespace quillmark
