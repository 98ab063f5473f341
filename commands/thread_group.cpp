// Threads started with a fallback to fewer.
#include "commands/thread_group.h"

#include <condition_variable>
#include <mutex>
#include <new>
#include <system_error>
#include <utility>

namespace quillmark {

// Holds every thread until the group knows how many it keeps. Those beyond end first and
// are joined, so that what they took is free before any work starts.
struct ThreadGroup::Gate {
  std::function<void()> body;
  std::mutex mutex;
  std::condition_variable changed;
  bool decided = false;
  bool open = false;
  std::size_t kept = 0;

  // True when the thread numbered `index` is to run the body, once it may.
  bool Pass(std::size_t index) {
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return decided && (index >= kept || open); });
    return index < kept;
  }

  void Set(bool& flag) {
    {
      const std::lock_guard lock(mutex);
      flag = true;
    }
    changed.notify_all();
  }
};

ThreadGroup::ThreadGroup(std::size_t count, std::function<void()> body)
    : gate_(std::make_shared<Gate>()) {
  gate_->body = std::move(body);
  threads_.reserve(count);
  bool limited = false;
  for (std::size_t i = 0; i < count && !limited; ++i) {
    try {
      threads_.emplace_back([gate = gate_, i] {
        if (gate->Pass(i)) gate->body();
      });
    } catch (const std::system_error&) {
      limited = true;
    } catch (const std::bad_alloc&) {
      limited = true;  // no room for the thread's own state
    }
  }
  gate_->kept = limited ? threads_.size() / 4 : threads_.size();
  gate_->Set(gate_->decided);
  while (threads_.size() > gate_->kept) threads_.pop_back();
  gate_->Set(gate_->open);
}

ThreadGroup::~ThreadGroup() = default;

}  // namespace quillmark
