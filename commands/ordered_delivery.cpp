// Items on several threads, reported and put out in their order.
#include "commands/ordered_delivery.h"

#include <algorithm>
#include <utility>

#include "commands/thread_group.h"

namespace quillmark {

namespace {

// The state one RunInOrder shares between its workers and its reports: which item starts
// next, which are done, how far the reports have come.
class InOrderRun {
 public:
  InOrderRun(std::size_t count, std::size_t ahead) : done_(count, 0), ahead_(ahead) {}

  // A worker: takes the next item while it may run ahead of the reports, until none is left
  // or the run stops.
  // Each change wakes only whom it concerns: a report frees one place ahead, for one
  // waiting worker, and only the item the reports wait for wakes them. With thousands of
  // workers, waking every one for every item costs far more than the items.
  void Work(const std::function<void(std::size_t)>& work) {
    std::unique_lock lock(mutex_);
    for (;;) {
      may_start_.wait(lock,
                      [&] { return stop_ || next_ >= done_.size() || next_ < reported_ + ahead_; });
      if (stop_ || next_ >= done_.size()) return;
      const std::size_t item = next_++;
      // The last item taken: the workers still waiting have nothing left to wait for.
      if (next_ == done_.size()) may_start_.notify_all();
      lock.unlock();
      work(item);
      lock.lock();
      done_[item] = 1;
      if (item == reported_) may_report_.notify_one();
    }
  }

  // Reports each item once it and every earlier one are done, until a report says stop.
  void Report(const std::function<bool(std::size_t)>& report) {
    std::unique_lock lock(mutex_);
    while (reported_ < done_.size()) {
      may_report_.wait(lock, [&] { return done_[reported_] != 0; });
      lock.unlock();
      const bool go_on = report(reported_);
      lock.lock();
      ++reported_;
      may_start_.notify_one();
      if (!go_on) return;
    }
  }

  // No further item starts.
  void Stop() {
    const std::lock_guard lock(mutex_);
    stop_ = true;
    may_start_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable may_start_;   // a worker may take the next item
  std::condition_variable may_report_;  // the item the reports wait for is done
  std::vector<char> done_;
  std::size_t ahead_;         // items done or under way beyond the next report
  std::size_t next_ = 0;      // next item to start
  std::size_t reported_ = 0;  // items reported so far
  bool stop_ = false;
};

}  // namespace

void RunInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& report) {
  const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1));
  // The calling thread alone: each item's work, then its report.
  const auto alone = [&] {
    for (std::size_t item = 0; item < count; ++item) {
      work(item);
      if (!report(item)) break;
    }
  };
  // One thread at work would only hand every item over to the calling one, which waits for
  // it meanwhile: a run of many small files paid two thread switches a file for nothing.
  if (threads == 1) {
    alone();
    return;
  }
  InOrderRun run(count, threads * 4);
  const ThreadGroup pool(threads, [&] { run.Work(work); });
  if (pool.Size() == 0) {
    alone();
    return;
  }
  // Ends the run on every way out, a throwing report included, before the pool joins.
  struct Stopper {
    InOrderRun& run;
    ~Stopper() { run.Stop(); }
  } stopper{run};
  run.Report(report);
}

OrderedOutput::OrderedOutput(ByteSink& out, std::size_t count, std::size_t budget)
    : out_(out), slots_(count), budget_(budget) {}

void OrderedOutput::Put(std::size_t item, std::string_view bytes, std::string* owned) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ThrowIfStopped();
    Slot& slot = slots_[item];
    if (slot.dropped || bytes.empty() || item < turn_) return;
    if (item == turn_) {
      // While what it held goes out, its new bytes join them as far as the budget lets
      // them; past that it waits, or a writer faster than the sink would pile up its
      // whole result. Then it writes itself.
      if (!putting_out_) break;
      if (Fits(slot.held_bytes + bytes.size())) {
        Hold(slot, bytes, owned);
        return;
      }
    } else if (Fits(bytes.size())) {
      Hold(slot, bytes, owned);
      Count(bytes.size());
      return;
    }
    changed_.wait(lock);
  }
  slots_[item].went_out = true;
  WriteOut(lock, bytes);
}

void OrderedOutput::Reserve(std::size_t item, std::size_t bytes) {
  std::unique_lock lock(mutex_);
  for (;;) {
    ThrowIfStopped();
    if (item <= turn_) return;
    if (Fits(bytes)) {
      slots_[item].reserved += bytes;
      Count(bytes);
      return;
    }
    changed_.wait(lock);
  }
}

void OrderedOutput::Release(std::size_t item) {
  const std::lock_guard lock(mutex_);
  Slot& slot = slots_[item];
  if (item > turn_) counted_ -= slot.reserved;
  slot.reserved = 0;
  changed_.notify_all();
}

bool OrderedOutput::Drop(std::size_t item) {
  const std::lock_guard lock(mutex_);
  Slot& slot = slots_[item];
  slot.dropped = true;
  if (item > turn_) counted_ -= slot.held_bytes;
  std::vector<std::string>().swap(slot.held);
  slot.held_bytes = 0;
  changed_.notify_all();
  return slot.went_out;
}

OrderedOutput::Delivery OrderedOutput::Finish(std::size_t item, bool whole) {
  const bool went_out = !whole && Drop(item);
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return !putting_out_; });
  // Once the sink failed, nothing goes out anyway: no cut to tell of.
  const Delivery delivery = whole                 ? Delivery::kWhole
                            : went_out && !error_ ? Delivery::kCut
                                                  : Delivery::kDropped;
  if (delivery == Delivery::kCut) stopped_ = true;
  std::vector<std::string>().swap(slots_[item].held);
  turn_ = item + 1;
  changed_.notify_all();
  if (turn_ >= slots_.size()) return delivery;
  Slot& next = slots_[turn_];
  counted_ -= next.held_bytes + next.reserved;
  next.reserved = 0;
  PutOutHeld(lock, next);
  return delivery;
}

void OrderedOutput::Stop() {
  const std::lock_guard lock(mutex_);
  stopped_ = true;
  changed_.notify_all();
}

bool OrderedOutput::Failed() {
  const std::lock_guard lock(mutex_);
  return error_ != nullptr;
}

std::size_t OrderedOutput::PeakHeld() {
  const std::lock_guard lock(mutex_);
  return peak_;
}

bool OrderedOutput::Fits(std::size_t bytes) const { return bytes <= budget_ - counted_; }

void OrderedOutput::Count(std::size_t bytes) {
  counted_ += bytes;
  peak_ = std::max(peak_, counted_);
}

void OrderedOutput::Hold(Slot& slot, std::string_view bytes, std::string* owned) {
  if (owned != nullptr) {
    slot.held.push_back(std::move(*owned));
  } else {
    slot.held.emplace_back(bytes);
  }
  slot.held_bytes += bytes.size();
}

// Puts out what the item whose turn it now is held, and what it adds meanwhile.
void OrderedOutput::PutOutHeld(std::unique_lock<std::mutex>& lock, Slot& slot) {
  putting_out_ = true;
  struct Done {
    OrderedOutput& output;
    ~Done() {
      output.putting_out_ = false;
      output.changed_.notify_all();
    }
  } done{*this};
  while (!slot.held.empty()) {
    const std::vector<std::string> chunks = std::exchange(slot.held, {});
    slot.held_bytes = 0;
    if (error_ || stopped_) continue;
    slot.went_out = true;
    for (const std::string& chunk : chunks) WriteOut(lock, chunk);
  }
}

// Writes to the sink outside the lock; a failure is kept for every writer after it.
void OrderedOutput::WriteOut(std::unique_lock<std::mutex>& lock, std::string_view bytes) {
  lock.unlock();
  try {
    out_.Write(bytes);
  } catch (...) {
    lock.lock();
    if (!error_) error_ = std::current_exception();
    changed_.notify_all();
    throw;
  }
  lock.lock();
}

void OrderedOutput::ThrowIfStopped() const {
  if (error_) std::rethrow_exception(error_);
  if (stopped_) throw Stopped();
}

}  // namespace quillmark
