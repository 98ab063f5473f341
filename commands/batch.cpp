// Batches: which files a folder stands for, and the ordered parallel runner.
#include "commands/batch.h"

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "commands/beautify_bytes.h"
#include "commands/file_io.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "commands/target_name.h"
#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/progress.h"
#include "engine/text.h"

namespace quillmark {

bool HasExtension(std::string_view file_name, const std::vector<std::string>& extensions) {
  const std::string upper = UpperText(file_name);
  for (const std::string& extension : extensions) {
    if (upper.ends_with(UpperText(extension))) return true;
  }
  return false;
}

std::vector<std::string> CollectPages(const std::string& folder,
                                      const std::vector<std::string>& extensions) {
  namespace fs = std::filesystem;
  std::vector<std::string> pages;
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  std::string where = folder;  // the entry the walk stands on, named when it fails
  while (!error && walk != fs::recursive_directory_iterator()) {
    where = walk->path().string();
    const std::string file_name = FileNamePart(where);
    std::error_code kind_error;
    if (!file_name.starts_with(kTargetPrefix) && !file_name.starts_with(kTemporaryPrefix) &&
        HasExtension(file_name, extensions) && walk->is_regular_file(kind_error)) {
      pages.push_back(where);
    }
    walk.increment(error);
  }
  // A folder that cannot be read must not silently shrink the batch.
  if (error) throw QuillmarkError("Cannot open file " + where);
  std::sort(pages.begin(), pages.end());
  return pages;
}

namespace {

// The bytes of `source`, refused as RefusalOf says when they are no text to beautify.
std::string ReadText(const std::string& source) {
  std::string bytes = ReadFileBytes(source);
  if (std::string refusal = RefusalOf(source, bytes); !refusal.empty()) {
    throw QuillmarkError(refusal);
  }
  return bytes;
}

}  // namespace

std::string BeautifyText(std::string_view text, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks) {
  StringSink result;
  result.text.reserve(text.size() + text.size() / 8 + 256);
  WriteResult(text, settings, banner_moment, ChosenLineBreak(line_breaks), result, 1);
  return std::move(result.text);
}

std::string BeautifyFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks) {
  return BeautifyText(ReadText(source), settings, banner_moment, line_breaks);
}

void WriteBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads) {
  const std::string bytes = ReadText(source);
  WriteResult(bytes, settings, banner_moment, ChosenLineBreak(line_breaks), sink, threads);
}

std::string SaveBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks, unsigned threads) {
  const std::string target = TargetName(source);
  const std::string bytes = ReadText(source);
  // A result says what its source says: a private page gives a private result.
  ReplacingFile file(target, PermissionsOf(source));
  WriteResult(bytes, settings, banner_moment, ChosenLineBreak(line_breaks), file, threads);
  file.Commit();
  return target;
}

bool BeautifyingChanges(const std::string& source, const TBeautifySettings& settings,
                        LineBreakChoice line_breaks) {
  const std::string bytes = ReadText(source);
  return WouldChange(bytes, BeautifyText(bytes, settings, std::nullopt, line_breaks));
}

void RunInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& report) {
  const std::size_t threads = std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(count, 1));
  const std::size_t ahead = threads * 4;  // items done or under way beyond the next report
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<char> done(count, 0);
  std::size_t next = 0;      // next item to start
  std::size_t reported = 0;  // items reported so far
  bool stop = false;
  std::size_t allowed = threads;  // workers from this index on end
  bool ready = false;             // the pool is made: work may start

  auto worker = [&](std::size_t index) {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] {
        return stop || index >= allowed || (ready && (next >= count || next < reported + ahead));
      });
      if (stop || index >= allowed || next >= count) return;
      const std::size_t item = next++;
      lock.unlock();
      work(item);
      lock.lock();
      done[item] = 1;
      changed.notify_all();
    }
  };

  // As many threads as the system gives, up to the number asked for: a low limit on
  // processes or on the address space leaves fewer, down to none.
  std::vector<std::jthread> pool;
  pool.reserve(threads);
  bool limited = false;
  for (std::size_t i = 0; i < threads && !limited; ++i) {
    try {
      pool.emplace_back(worker, i);
    } catch (const std::system_error&) {
      limited = true;
    } catch (const std::bad_alloc&) {
      limited = true;  // no room for the thread's own state
    }
  }
  if (limited && pool.size() > 1) {
    // The threads made took what the limit allowed, and a thread at work costs far more
    // than the stack that its making tried (its allocator's arena is many times that): three
    // of every four go again, so that the work itself finds memory. No work has started yet,
    // which would have met the limit.
    {
      const std::lock_guard lock(mutex);
      allowed = pool.size() / 4;
      changed.notify_all();
    }
    while (pool.size() > allowed) {
      pool.back().join();
      pool.pop_back();
    }
  }
  {
    const std::lock_guard lock(mutex);
    ready = true;
    changed.notify_all();
  }
  if (pool.empty()) {
    // The calling thread alone: each item's work, then its report.
    for (std::size_t item = 0; item < count; ++item) {
      work(item);
      if (!report(item)) break;
    }
    return;
  }

  // Ends the run on every way out, a throwing report included, before the pool joins.
  struct Stopper {
    std::mutex& mutex;
    std::condition_variable& changed;
    bool& stop;
    ~Stopper() {
      const std::lock_guard lock(mutex);
      stop = true;
      changed.notify_all();
    }
  } stopper{mutex, changed, stop};

  std::unique_lock lock(mutex);
  while (reported < count) {
    changed.wait(lock, [&] { return done[reported] != 0; });
    const std::size_t item = reported;
    lock.unlock();
    const bool go_on = report(item);
    lock.lock();
    ++reported;
    changed.notify_all();
    if (!go_on) break;
  }
}

}  // namespace quillmark
