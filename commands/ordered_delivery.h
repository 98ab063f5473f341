// Numbered items worked on several threads and delivered in their order: the files of a
// run, the stretches of a long text. RunInOrder hands the items out and reports them in
// order; OrderedOutput puts the bytes they write out in that order, holding what comes early
// only up to a budget.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/streaming_driver.h"

namespace quillmark {

/// Calls `work(i)` for every i below `count` on up to `jobs` threads (as many as the system
/// gives: ThreadGroup; at `jobs` 1, or when it gives none, the calling thread does each work
/// before its report), and `report(i)` on the calling thread for every i in ascending order, each
/// as soon as `work(i)` and every earlier report are done. Everything `work(i)` wrote is visible to
/// `report(i)`. When `report` returns false no further work starts and the run ends once the work
/// under way is done. At most a few items per thread run ahead of the report, so the results
/// waiting to be reported stay few. `work` must not throw; an exception from `report` ends the run
/// (after the work under way) and leaves RunInOrder.
void RunInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& report);

/// The bytes of `count` numbered items put out to one sink in item order, whatever order
/// they are made in. One item at a time has its turn, item 0 first: its bytes go straight
/// out as they come. The bytes of the items after it are held until their turn, together no
/// more than a budget; a writer whose bytes do not fit waits until they do or until its
/// item's turn comes, so the item whose turn it is never waits and the run always goes on.
/// Every member may be called from any thread.
class OrderedOutput {
 public:
  /// Thrown to a writer or a Reserve once the output was stopped (Stop).
  class Stopped : public std::runtime_error {
   public:
    Stopped() : std::runtime_error("output stopped") {}
  };

  /// What one item writes.
  class ItemSink final : public ByteSink {
   public:
    ItemSink(OrderedOutput& output, std::size_t item) : output_(output), item_(item) {}
    /// Puts `bytes` out or holds a copy, in the item's order; rethrows what the sink threw.
    void Write(std::string_view bytes) override { output_.Put(item_, bytes, nullptr); }
    /// As Write, but holds `bytes` without a copy.
    void Take(std::string bytes) { output_.Put(item_, bytes, &bytes); }

   private:
    OrderedOutput& output_;
    std::size_t item_;
  };

  /// `out` gets every byte, from one thread at a time; it must outlive the output.
  OrderedOutput(ByteSink& out, std::size_t count, std::size_t budget);

  /// The sink of item `item`, below the count.
  [[nodiscard]] ItemSink SinkFor(std::size_t item) { return ItemSink(*this, item); }

  /// Counts `bytes` of memory that item `item` is about to take (its input, say) as held,
  /// waiting until they fit the budget or the item's turn has come; an item in its turn
  /// counts nothing. Release gives them back.
  void Reserve(std::size_t item, std::size_t bytes);
  /// Gives back what Reserve counted for `item`.
  void Release(std::size_t item);

  /// Item `item` failed: what it holds is dropped, now and whatever it writes later. True
  /// when some of its bytes had gone out already, in its turn.
  bool Drop(std::size_t item);

  /// What became of an item's bytes at the end of its turn.
  enum class Delivery {
    kWhole,    ///< every byte it wrote went out
    kDropped,  ///< it failed, and none of its bytes went out (or the sink had failed)
    kCut,      ///< it failed after some went out: the output stops there (Stop)
  };

  /// Ends the turn of `item` (the item whose turn it is), `whole` when it succeeded, else
  /// drops it (Drop); then gives the turn to the next item, putting out first what that one
  /// holds. A failed item whose bytes went out in part stops the output, since whatever
  /// came after them would stand behind a truncated result. Once the sink failed or the
  /// output stopped, puts nothing out again. Rethrows what the sink throws.
  Delivery Finish(std::size_t item, bool whole);

  /// No byte goes out from now on: waiting writers and those to come get Stopped.
  void Stop();

  /// True once the sink threw.
  [[nodiscard]] bool Failed();

  /// The most bytes held and reserved at once so far; never above the budget.
  [[nodiscard]] std::size_t PeakHeld();

 private:
  struct Slot {
    std::vector<std::string> held;
    std::size_t held_bytes = 0;
    std::size_t reserved = 0;
    bool dropped = false;
    bool went_out = false;
  };

  void Put(std::size_t item, std::string_view bytes, std::string* owned);
  [[nodiscard]] bool Fits(std::size_t bytes) const;
  void Count(std::size_t bytes);
  void Hold(Slot& slot, std::string_view bytes, std::string* owned);
  void PutOutHeld(std::unique_lock<std::mutex>& lock, Slot& slot);
  void WriteOut(std::unique_lock<std::mutex>& lock, std::string_view bytes);
  void ThrowIfStopped() const;

  ByteSink& out_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Slot> slots_;
  std::size_t budget_;
  std::size_t turn_ = 0;
  std::size_t counted_ = 0;  ///< held and reserved by the items after the turn
  std::size_t peak_ = 0;
  bool putting_out_ = false;  ///< the turn's held bytes are on their way out
  bool stopped_ = false;
  std::exception_ptr error_;  ///< what the sink threw
};

}  // namespace quillmark
