// Threads started together: each runs the body once, and all are joined when the group ends.
#include "commands/thread_group.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>

namespace quillmark {

namespace {

TEST(ThreadGroup, EachThreadRunsTheBodyOnceAndIsJoinedAtTheEnd) {
  for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
    SCOPED_TRACE(count);
    std::atomic<std::size_t> runs{0};
    std::mutex mutex;
    std::set<std::thread::id> seen;
    {
      const ThreadGroup group(count, [&] {
        const std::lock_guard lock(mutex);
        seen.insert(std::this_thread::get_id());
        ++runs;
      });
      EXPECT_EQ(group.Size(), count);
    }
    // Joined: every body has run by now, each on a thread of its own, none on this one.
    EXPECT_EQ(runs.load(), count);
    EXPECT_EQ(seen.size(), count);
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 0u);
  }
}

}  // namespace

}  // namespace quillmark
