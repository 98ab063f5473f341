// Items on several threads reported in their order, and their bytes put out in that order
// with early results held only up to a budget.
#include "commands/ordered_delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quillmark {

namespace {

TEST(RunInOrder, ReportsEveryItemOnceInOrderWhateverFinishesFirst) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t kCount = 200;
    std::vector<std::size_t> results(kCount, 0);
    std::atomic<int> calls{0};
    std::vector<std::size_t> reported;
    RunInOrder(
        kCount, jobs,
        [&](std::size_t i) {
          // Uneven work, so that later items often finish first.
          volatile std::size_t sum = 0;
          for (std::size_t k = 0; k < (kCount - i) * 2000; ++k) sum = sum + k;
          results[i] = i * i + 1;
          ++calls;
        },
        [&](std::size_t i) {
          EXPECT_EQ(results[i], i * i + 1);
          reported.push_back(i);
          return true;
        });
    EXPECT_EQ(calls.load(), static_cast<int>(kCount));
    ASSERT_EQ(reported.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(reported[i], i);
  }
}

TEST(RunInOrder, RunsUpToJobsItemsAtOnce) {
  constexpr unsigned kJobs = 4;
  std::mutex mutex;
  std::condition_variable all_in;
  unsigned inside = 0;
  unsigned most = 0;
  RunInOrder(
      kJobs, kJobs,
      [&](std::size_t) {
        std::unique_lock lock(mutex);
        most = std::max(most, ++inside);
        all_in.notify_all();
        // Waits for the others; the limit only keeps a broken runner from hanging the test.
        all_in.wait_for(lock, std::chrono::seconds(30), [&] { return inside == kJobs; });
      },
      [](std::size_t) { return true; });
  EXPECT_EQ(most, kJobs);
}

TEST(RunInOrder, StopsWhenAReportSaysSo) {
  constexpr std::size_t kCount = 10000;
  std::atomic<std::size_t> calls{0};
  std::size_t reports = 0;
  RunInOrder(
      kCount, 4, [&](std::size_t) { ++calls; },
      [&](std::size_t i) {
        ++reports;
        return i < 5;
      });
  EXPECT_EQ(reports, 6u);
  EXPECT_LT(calls.load(), kCount);
}

TEST(RunInOrder, AThrowingReportLeavesTheRun) {
  std::atomic<std::size_t> calls{0};
  EXPECT_THROW(RunInOrder(
                   1000, 4, [&](std::size_t) { ++calls; },
                   [](std::size_t i) -> bool {
                     if (i == 3) throw std::runtime_error("report failed");
                     return true;
                   }),
               std::runtime_error);
  EXPECT_LT(calls.load(), 1000u);
}

// One job is the calling thread's: each item's work on it right before its report, none
// handed to another thread, and none started once a report said stop.
TEST(RunInOrder, OneJobWorksOnTheCallingThread) {
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<std::string> steps;
  RunInOrder(
      5, 1,
      [&](std::size_t i) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        steps.push_back("work " + std::to_string(i));
      },
      [&](std::size_t i) {
        steps.push_back("report " + std::to_string(i));
        return i < 2;
      });
  EXPECT_EQ(steps, (std::vector<std::string>{"work 0", "report 0", "work 1", "report 1", "work 2",
                                             "report 2"}));
}

TEST(RunInOrder, NothingToDo) {
  RunInOrder(
      0, 4, [](std::size_t) { ADD_FAILURE() << "work"; },
      [](std::size_t) {
        ADD_FAILURE() << "report";
        return true;
      });
}

// Keeps what it gets, and fails a test when two threads write at once or when it is told
// to fail after so many bytes.
class CheckedSink final : public ByteSink {
 public:
  explicit CheckedSink(std::size_t fail_after = SIZE_MAX) : fail_after_(fail_after) {}
  void Write(std::string_view bytes) override {
    EXPECT_FALSE(inside_.exchange(true)) << "two threads write at once";
    if (text.size() + bytes.size() > fail_after_) {
      inside_ = false;
      throw std::runtime_error("sink full");
    }
    text.append(bytes);
    inside_ = false;
  }
  std::string text;

 private:
  std::size_t fail_after_;
  std::atomic<bool> inside_{false};
};

// Item i's bytes: `pieces` pieces of `piece` bytes, each naming the item and the piece.
std::string Piece(std::size_t item, std::size_t k, std::size_t piece) {
  std::string text = std::to_string(item) + "." + std::to_string(k) + ":";
  text.resize(piece, static_cast<char>('a' + item % 26));
  return text;
}

// How an item of the run below ends.
enum class End { kWhole, kFailsFirst, kFailsMidway };

struct RunResult {
  std::string out;
  std::vector<bool> cut;  // per item: some of it went out before it failed
  std::size_t peak = 0;
};

// `ends.size()` items on `jobs` threads through one output with `budget`, each writing
// `pieces` pieces (a failing one half of them, or none), later items faster, so that they
// finish first; each reserves `reserve` bytes first, as an input would.
RunResult RunItems(const std::vector<End>& ends, unsigned jobs, std::size_t budget,
                   std::size_t pieces, std::size_t piece, std::size_t reserve = 0) {
  CheckedSink sink;
  OrderedOutput output(sink, ends.size(), budget);
  RunResult result;
  result.cut.assign(ends.size(), false);
  RunInOrder(
      ends.size(), jobs,
      [&](std::size_t i) {
        output.Reserve(i, reserve);
        OrderedOutput::ItemSink item = output.SinkFor(i);
        const std::size_t made = ends[i] == End::kWhole         ? pieces
                                 : ends[i] == End::kFailsMidway ? pieces / 2
                                                                : 0;
        for (std::size_t k = 0; k < made; ++k) {
          if (i % 2 == 0) {
            item.Write(Piece(i, k, piece));
          } else {
            item.Take(Piece(i, k, piece));
          }
          if (i < 3) std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        output.Release(i);
        if (ends[i] != End::kWhole) result.cut[i] = output.Drop(i);
      },
      [&](std::size_t i) {
        // Told as whole, a failed item is not stopped on: the test sees what each gave.
        EXPECT_EQ(output.Finish(i, true), OrderedOutput::Delivery::kWhole);
        return true;
      });
  result.out = sink.text;
  result.peak = output.PeakHeld();
  return result;
}

// What the items give when every one that fails leaves nothing out.
std::string Expected(const std::vector<End>& ends, std::size_t pieces, std::size_t piece) {
  std::string text;
  for (std::size_t i = 0; i < ends.size(); ++i) {
    if (ends[i] != End::kWhole) continue;
    for (std::size_t k = 0; k < pieces; ++k) text += Piece(i, k, piece);
  }
  return text;
}

TEST(OrderedOutput, ItemOrderWithinTheBudgetWhateverFinishesFirst) {
  struct Case {
    const char* name;
    unsigned jobs;
    std::size_t budget;
  };
  const Case cases[] = {
      {"one thread", 1, 1000},
      {"no budget: every item waits for its turn", 4, 0},
      {"a budget below one piece", 8, 50},
      {"a budget of a few pieces", 8, 1000},
      {"a budget above everything", 3, std::size_t{1} << 30},
  };
  std::vector<End> ends(40, End::kWhole);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult result = RunItems(ends, c.jobs, c.budget, 20, 300);
    EXPECT_TRUE(result.out == Expected(ends, 20, 300)) << result.out.size() << " bytes";
    EXPECT_LE(result.peak, c.budget);
  }
}

TEST(OrderedOutput, AnItemThatFailsLeavesNothingBetweenTheOthers) {
  std::vector<End> ends(30, End::kWhole);
  for (const std::size_t i : {1U, 7U, 8U, 20U}) ends[i] = End::kFailsFirst;
  for (const std::size_t i : {4U, 12U, 29U}) ends[i] = End::kFailsMidway;
  for (const unsigned jobs : {1u, 4u, 8u}) {
    for (const std::size_t budget : {std::size_t{0}, std::size_t{2000}, std::size_t{1} << 30}) {
      SCOPED_TRACE(std::to_string(jobs) + " threads, budget " + std::to_string(budget));
      // Items whose turn comes while they write would put their first pieces out; here the
      // failing ones are never first, since item 0 takes longest.
      ends[0] = End::kWhole;
      const RunResult result = RunItems(ends, jobs, budget, 10, 200);
      // Whatever went out of a failing item went in its turn: a first part of its pieces,
      // in its place. The output is the whole items in order, and those parts.
      std::string expected;
      for (std::size_t i = 0; i < ends.size(); ++i) {
        std::size_t pieces = ends[i] == End::kWhole ? 10 : 0;
        if (result.cut[i]) {
          while (pieces < 5 && result.out.find(Piece(i, pieces, 200)) != std::string::npos) {
            ++pieces;
          }
          EXPECT_GT(pieces, 0u) << "item " << i << " says it went out";
        }
        for (std::size_t k = 0; k < pieces; ++k) expected += Piece(i, k, 200);
      }
      EXPECT_TRUE(result.out == expected) << result.out.size() << " bytes";
      EXPECT_LE(result.peak, budget);
    }
  }
}

TEST(OrderedOutput, AnItemCutInItsTurnStopsTheOutput) {
  CheckedSink sink;
  OrderedOutput output(sink, 4, 1000);
  output.SinkFor(1).Write("held ");
  output.SinkFor(2).Write("never ");
  EXPECT_FALSE(output.Drop(2));  // held, never out
  output.SinkFor(0).Write("first ");
  EXPECT_EQ(output.Finish(0, true), OrderedOutput::Delivery::kWhole);
  output.SinkFor(1).Write("part");
  EXPECT_EQ(output.Finish(1, false), OrderedOutput::Delivery::kCut);
  EXPECT_THROW(output.SinkFor(3).Write("after"), OrderedOutput::Stopped);
  EXPECT_EQ(output.Finish(2, false), OrderedOutput::Delivery::kDropped);
  EXPECT_EQ(sink.text, "first held part");
}

TEST(OrderedOutput, AnItemThatFailsBeforeItsTurnIsDroppedAndTheOthersGoOn) {
  CheckedSink sink;
  OrderedOutput output(sink, 3, 1000);
  output.SinkFor(1).Write("dropped");
  output.SinkFor(2).Write("last");
  output.SinkFor(0).Write("first ");
  EXPECT_FALSE(output.Drop(1));
  EXPECT_EQ(output.PeakHeld(), 11u);
  EXPECT_EQ(output.Finish(0, true), OrderedOutput::Delivery::kWhole);
  EXPECT_EQ(output.Finish(1, false), OrderedOutput::Delivery::kDropped);
  EXPECT_EQ(output.Finish(2, true), OrderedOutput::Delivery::kWhole);
  EXPECT_EQ(sink.text, "first last");
}

TEST(OrderedOutput, ReservationsWaitForRoomOrTheirTurn) {
  std::vector<End> ends(24, End::kWhole);
  for (const std::size_t reserve : {std::size_t{100}, std::size_t{900}, std::size_t{5000}}) {
    SCOPED_TRACE(reserve);
    const RunResult result = RunItems(ends, 8, 1000, 8, 100, reserve);
    EXPECT_TRUE(result.out == Expected(ends, 8, 100)) << result.out.size() << " bytes";
    EXPECT_LE(result.peak, 1000u);
  }
}

TEST(OrderedOutput, AFailingSinkReachesTheWritersAndNothingFollows) {
  for (const unsigned jobs : {1u, 6u}) {
    SCOPED_TRACE(jobs);
    CheckedSink sink(2500);
    OrderedOutput output(sink, 20, 3000);
    std::atomic<int> reports{0};
    try {
      RunInOrder(
          20, jobs,
          [&](std::size_t i) {
            try {
              for (std::size_t k = 0; k < 5; ++k) output.SinkFor(i).Write(Piece(i, k, 100));
            } catch (const std::runtime_error&) {
              // the sink's own error, or the output stopped
            }
          },
          [&](std::size_t i) {
            ++reports;
            static_cast<void>(output.Finish(i, true));
            return !output.Failed();
          });
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), "sink full");
    }
    EXPECT_TRUE(output.Failed());
    EXPECT_TRUE(Expected(std::vector<End>(20, End::kWhole), 5, 100).starts_with(sink.text))
        << "not the items' bytes in order";
    EXPECT_LT(reports.load(), 20) << "the run goes on after the sink failed";
    // No byte goes out once the sink failed.
    const std::size_t before = sink.text.size();
    EXPECT_THROW(output.SinkFor(19).Write("x"), std::runtime_error);
    EXPECT_EQ(sink.text.size(), before);
  }
}

// The item whose turn has just come writes on while what it held goes out to a slow sink:
// what it has handed over and the sink has not yet taken stays within about twice the
// budget, however fast it writes, instead of growing with its whole result.
TEST(OrderedOutput, TheTurnsWriterWaitsWhileItsHeldBytesGoOutPastTheBudget) {
  constexpr std::size_t kBudget = 1000;
  constexpr std::size_t kPiece = 100;
  constexpr std::size_t kPieces = 100;
  std::mutex mutex;
  std::condition_variable changed;
  bool in_sink = false;
  bool written = false;
  std::atomic<std::size_t> handed{0};  // item 1's bytes whose Write returned
  std::size_t most_waiting = 0;
  class SlowSink final : public ByteSink {
   public:
    explicit SlowSink(const std::function<void()>& first) : first_(first) {}
    void Write(std::string_view bytes) override {
      if (text.empty()) first_();
      text.append(bytes);
    }
    std::string text;

   private:
    std::function<void()> first_;
  };
  SlowSink sink([&] {
    std::unique_lock lock(mutex);
    in_sink = true;
    changed.notify_all();
    // Long enough for a writer that is never held back to hand over every piece.
    changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return written; });
    most_waiting = std::max(most_waiting, handed.load());
  });
  OrderedOutput output(sink, 2, kBudget);
  std::string expected;
  for (std::size_t k = 0; k < kBudget / kPiece; ++k) {
    expected += Piece(1, k, kPiece);
    output.SinkFor(1).Write(Piece(1, k, kPiece));  // held: within the budget
  }
  handed = expected.size();
  for (std::size_t k = kBudget / kPiece; k < kPieces; ++k) expected += Piece(1, k, kPiece);
  std::thread writer([&] {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return in_sink; });
    }
    for (std::size_t k = kBudget / kPiece; k < kPieces; ++k) {
      output.SinkFor(1).Write(Piece(1, k, kPiece));
      handed += kPiece;
    }
    const std::lock_guard lock(mutex);
    written = true;
    changed.notify_all();
  });
  EXPECT_EQ(output.Finish(0, true), OrderedOutput::Delivery::kWhole);
  writer.join();
  EXPECT_EQ(output.Finish(1, true), OrderedOutput::Delivery::kWhole);
  EXPECT_TRUE(sink.text == expected) << sink.text.size() << " bytes";
  EXPECT_LE(most_waiting, 2 * kBudget + kPiece) << "handed over while none had gone out";
}

TEST(OrderedOutput, StopWakesTheWaitingWriters) {
  CheckedSink sink;
  OrderedOutput output(sink, 3, 10);
  std::atomic<bool> stopped{false};
  std::thread waiting([&] {
    try {
      output.SinkFor(2).Write(std::string(100, 'x'));  // more than the budget: waits
    } catch (const OrderedOutput::Stopped&) {
      stopped = true;
    }
  });
  std::thread reserving([&] { EXPECT_THROW(output.Reserve(1, 100), OrderedOutput::Stopped); });
  output.Stop();
  waiting.join();
  reserving.join();
  EXPECT_TRUE(stopped);
  EXPECT_EQ(sink.text, "");
}

}  // namespace

}  // namespace quillmark
