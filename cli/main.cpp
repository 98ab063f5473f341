// quillmark-cli: beautifies files, or standard input, to standard output or to their targets.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "cli/options.h"
#include "commands/banner.h"
#include "commands/batch.h"
#include "commands/beautify_bytes.h"
#include "commands/file_io.h"
#include "commands/in_place.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "engine/error.h"
#include "engine/file_bytes.h"

namespace quillmark {

namespace {

// A closed standard descriptor would go to the first file opened, and messages or results
// meant for the terminal would land in a target. Each one closed is opened on /dev/null, in
// order, so that each open takes the lowest free number, the one it stands in for.
bool OpenStandardDescriptors() {
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", O_RDWR) != fd) return false;
  }
#endif
  return true;
}

// Every thread that allocates gets a heap of its own from the C library, each reserving
// 64 MB of address space; on a long file with all the cores that reservation, not the data,
// is what runs out under a tight address-space limit (ulimit -v). The threads allocate
// little and rarely, so two heaps serve them all.
void ShareHeaps() {
#if defined(__GLIBC__)
  mallopt(M_ARENA_MAX, 2);
#endif
}

void UseBinaryStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

// Standard input read whole.
std::string ReadStandardInput() {
  std::optional<std::string> bytes = ReadAllBytes(stdin);
  if (!bytes) throw QuillmarkError("Cannot open file -");
  return *std::move(bytes);
}

void WriteAll(std::FILE* stream, std::string_view bytes) {
  if (!WriteAllBytes(stream, bytes)) throw QuillmarkError("Stream write error");
}

// The moment of the run's banners: SOURCE_DATE_EPOCH's, in UTC, so that a result can be
// reproduced; the local time now when it is unset or empty. Any other value than a plain
// count of seconds of a calendar date would silently stop the results being reproducible,
// so it ends the run before anything is read: none then, and `message` says why.
std::optional<std::tm> RunMoment(std::string& message) {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed == nullptr || *fixed == '\0') return LocalTimeNow();
  const std::string_view value(fixed);
  const bool digits = value.find_first_not_of("0123456789") == std::string_view::npos;
  if (digits) {
    if (const std::optional<std::tm> moment = UtcMomentOf(value)) return moment;
  }
  message = "quillmark-cli: SOURCE_DATE_EPOCH must be a count of seconds since 1970, not '" +
            std::string(value) + "' (see --help)\n";
  return std::nullopt;
}

void ReportError(const std::string& message) {
  std::fprintf(stderr, "quillmark-cli: %s\n", message.c_str());
}

// One file of the run, as the command line gave it or as a folder expanded to it.
struct Job {
  enum class Kind { kStandardInput, kFile, kFailed } kind = Kind::kFile;
  std::string name;
  std::string error;          ///< the message when it failed
  bool would_change = false;  ///< under --check: its result differs from it

  /// The job as messages name it: standard input has no file name.
  [[nodiscard]] std::string_view Shown() const {
    return kind == Kind::kStandardInput ? std::string_view("standard input") : name;
  }
};

// The arguments as jobs, in order: "-", files, and with -r the pages below each folder. A
// folder without -r, or one that cannot be read, is a failed job in its place.
std::vector<Job> Jobs(const CliOptions& options) {
  std::vector<Job> jobs;
  const std::vector<std::string> standard_input{"-"};
  for (const std::string& name : options.files.empty() ? standard_input : options.files) {
    if (name == "-") {
      jobs.push_back({Job::Kind::kStandardInput, name, {}});
      continue;
    }
    std::error_code ignored;
    if (!std::filesystem::is_directory(name, ignored)) {
      jobs.push_back({Job::Kind::kFile, name, {}});
    } else if (!options.recursive) {
      jobs.push_back({Job::Kind::kFailed, name,
                      name + " is a folder; give -r to beautify the pages below it"});
    } else {
      try {
        for (std::string& page : CollectPages(name, options.extensions)) {
          jobs.push_back({Job::Kind::kFile, std::move(page), {}});
        }
      } catch (const std::exception& error) {
        jobs.push_back({Job::Kind::kFailed, name, MessageOf(error)});
      }
    }
  }
  return jobs;
}

// Standard output shared by the jobs of a run: each job's bytes go out as they are made while
// it is the first job not yet done, and are held until then otherwise, so that results come
// out whole and in the order of the jobs.
class OrderedOutput {
 public:
  // What one job writes.
  class Sink final : public ByteSink {
   public:
    Sink(OrderedOutput& output, std::size_t job) : output_(output), job_(job) {}
    void Write(std::string_view bytes) override { output_.Write(job_, bytes); }

   private:
    OrderedOutput& output_;
    std::size_t job_;
  };

  explicit OrderedOutput(std::size_t jobs) : held_(jobs) {}

  // Puts out what job `job` still holds (drops it when the job failed: a failed job's result
  // is not given, though what went out while it ran stays out) and hands standard output on
  // to the next job. Called in job order once a job is done.
  void Finish(std::size_t job, bool done) {
    const std::lock_guard lock(mutex_);
    if (!done) std::string().swap(held_[job]);
    turn_ = job + 1;
    PutOut(held_[job]);
    if (std::fflush(stdout) != 0) Break();
    if (turn_ < held_.size()) PutOut(held_[turn_]);
  }

  // True once standard output refused bytes.
  [[nodiscard]] bool Broken() {
    const std::lock_guard lock(mutex_);
    return broken_;
  }

 private:
  void Write(std::size_t job, std::string_view bytes) {
    const std::lock_guard lock(mutex_);
    if (job != turn_) {
      held_[job].append(bytes);
      return;
    }
    PutOut(held_[job]);
    PutOut(bytes);
  }

  void PutOut(std::string& bytes) {
    PutOut(std::string_view(bytes));
    std::string().swap(bytes);
  }
  void PutOut(std::string_view bytes) {
    if (bytes.empty()) return;
    if (broken_ || std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size()) Break();
  }
  [[noreturn]] void Break() {
    broken_ = true;
    throw QuillmarkError("Stream write error");
  }

  std::mutex mutex_;
  std::vector<std::string> held_;
  std::size_t turn_ = 0;
  bool broken_ = false;
};

// Beautifies one job; runs on a worker thread, so it only fills the job in and writes its
// result through `output`. `threads` may work on the one job.
void Run(Job& job, const CliOptions& options, const std::optional<std::tm>& moment,
         OrderedOutput::Sink output, unsigned threads) {
  try {
    switch (job.kind) {
      case Job::Kind::kStandardInput: {
        // Standard input has no file to save or replace: its result goes to standard output
        // under --save and --in-place too, and --check reads it as it would a file.
        const std::string text = ReadStandardInput();
        if (std::string refusal = RefusalOf(job.Shown(), text); !refusal.empty()) {
          throw QuillmarkError(refusal);
        }
        if (options.check) {
          job.would_change =
              WouldChange(text, BeautifyText(text, options.format.settings, std::nullopt,
                                             options.format.line_breaks));
        } else {
          WriteResult(text, options.format.settings, moment,
                      ChosenLineBreak(options.format.line_breaks), output, threads);
        }
        break;
      }
      case Job::Kind::kFile:
        if (options.check) {
          job.would_change =
              BeautifyingChanges(job.name, options.format.settings, options.format.line_breaks);
        } else if (options.save) {
          static_cast<void>(SaveBeautifiedFile(job.name, options.format.settings, moment,
                                               options.format.line_breaks, threads));
        } else if (options.in_place) {
          static_cast<void>(BeautifyInPlace(job.name, options.format.settings, moment,
                                            options.format.line_breaks));
        } else {
          WriteBeautifiedFile(job.name, options.format.settings, moment, options.format.line_breaks,
                              output, threads);
        }
        break;
      case Job::Kind::kFailed:
        break;
    }
  } catch (const std::bad_alloc&) {
    // Several files may be under way: the message says which one memory ran out on. Making
    // it may find no memory either; the short text needs none.
    const std::string_view shown = job.Shown();
    job.kind = Job::Kind::kFailed;
    try {
      job.error = "Out of memory while beautifying " + std::string(shown);
    } catch (const std::bad_alloc&) {
      job.error = "Out of memory";
    }
  } catch (const std::exception& error) {
    job.kind = Job::Kind::kFailed;
    try {
      job.error = MessageOf(error);
    } catch (const std::bad_alloc&) {
      job.error = "Out of memory";
    }
  }
}

}  // namespace

int Main(int argc, char** argv) {
  // Before anything else is opened. Without /dev/null there is nowhere safe to write, not
  // even a message.
  if (!OpenStandardDescriptors()) return 1;
  std::setlocale(LC_TIME, "");
  ShareHeaps();
  UseBinaryStreams();
  const CliParse parse = ParseCommandLine(argc, argv);
  if (!parse.run) {
    if (parse.exit_code != 0) {
      std::fputs(parse.message.c_str(), stderr);
      return parse.exit_code;
    }
    // Help and version must reach their reader; a full disk or a closed pipe is a failure.
    try {
      WriteAll(stdout, parse.message);
    } catch (const std::exception& error) {
      ReportError(MessageOf(error));
      return 1;
    }
    return 0;
  }
  const CliOptions& options = parse.options;
  // An interrupted run leaves no temporary file behind, and says so by its exit code.
  RemoveTemporariesOnSignals();
  // One moment for the whole run, so that every file of it carries the same banner.
  std::optional<std::tm> moment;
  if (options.format.banner && !options.check) {
    std::string message;
    moment = RunMoment(message);
    if (!moment) {
      std::fputs(message.c_str(), stderr);
      return 2;
    }
  }
  std::vector<Job> jobs = Jobs(options);
  bool failed = false;
  bool any_would_change = false;
  OrderedOutput output(jobs.size());
  // The threads shared out: fewer files than threads each get their share of the rest for
  // their own parts, so that no more than --jobs threads work at once.
  const auto threads_per_job = static_cast<unsigned>(
      std::max<std::size_t>(1, options.jobs / std::max<std::size_t>(1, jobs.size())));
  RunInOrder(
      jobs.size(), options.jobs,
      [&](std::size_t i) {
        Run(jobs[i], options, moment, OrderedOutput::Sink(output, i), threads_per_job);
      },
      [&](std::size_t i) {
        Job& job = jobs[i];
        const bool done = job.kind != Job::Kind::kFailed;
        if (!done) {
          ReportError(job.error);
          failed = true;
        }
        if (job.would_change) {
          const std::string named(job.Shown());
          std::fprintf(stderr, "%s would change\n", named.c_str());
          any_would_change = true;
        }
        try {
          output.Finish(i, done);
        } catch (const std::exception& error) {
          ReportError(MessageOf(error));
          failed = true;
        }
        // Standard output is gone; nothing more can be delivered.
        return !output.Broken();
      });
  return failed || any_would_change ? 1 : 0;
}

}  // namespace quillmark

int main(int argc, char** argv) {
  // What no file of the run can be blamed for: memory gone before any work could start.
  try {
    return quillmark::Main(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("quillmark-cli: Out of memory\n", stderr);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmark-cli: %s\n", error.what());
  }
  return 1;
}
