// quillmark-cli: beautifies files, or standard input, to standard output or to their targets.
#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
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

#include "cli/job_budget.h"
#include "cli/job_list.h"
#include "cli/job_report.h"
#include "cli/options.h"
#include "commands/banner.h"
#include "commands/batch.h"
#include "commands/beautify_bytes.h"
#include "commands/diff_label.h"
#include "commands/file_write.h"
#include "commands/in_place.h"
#include "commands/line_ranges.h"
#include "commands/ordered_delivery.h"
#include "commands/page_beneath.h"
#include "commands/parallel_read.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "commands/source_file.h"
#include "commands/unmatched_constructs.h"
#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

namespace {

// A closed standard descriptor would go to the first file opened, and messages or results
// meant for the terminal would land in a target. Each one closed is opened on /dev/null, in
// order, so that each open takes the lowest free number, the one it stands in for; none when
// that fails. A result meant for standard output, or input from standard input, is then an
// error of its job, never a silent nothing (RefuseClosedStreams).
std::optional<ClosedStreams> OpenStandardDescriptors() {
  ClosedStreams closed;
#ifndef _WIN32
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    if (::open("/dev/null", O_RDWR) != fd) return std::nullopt;
    if (fd == STDIN_FILENO) closed.input = true;
    if (fd == STDOUT_FILENO) closed.output = true;
  }
#endif
  return closed;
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

// Standard input read whole for the rules `settings` choose; a regular file on `threads`
// threads.
FileText ReadStandardInput(const TBeautifySettings& settings, unsigned threads) {
  const char marked_byte = TraitsOf(settings.rules).marked_byte;
  if (std::optional<FileText> text =
          ReadRegularStream(stdin, "standard input", threads, marked_byte)) {
    return *std::move(text);
  }
  std::optional<std::string> bytes = ReadAllBytes(stdin);
  if (!bytes) throw QuillmarkError("Cannot open file standard input");
  return FileText(*std::move(bytes), marked_byte);
}

void WriteAll(std::FILE* stream, std::string_view bytes) {
  if (!WriteAllBytes(stream, bytes)) throw StreamWriteError("standard output");
}

// The moment of the run's banners: SOURCE_DATE_EPOCH's, in UTC, so that a result can be
// reproduced; the local time now when it is unset or empty. Any other value than a plain
// count of seconds of a calendar date would silently stop the results being reproducible,
// so it ends the run before anything is read: none then, and `message` says why.
std::optional<std::tm> RunMoment(std::string& message) {
  const char* fixed = std::getenv("SOURCE_DATE_EPOCH");
  if (fixed == nullptr || *fixed == '\0') return LocalTimeNow();
  const std::string_view value(fixed);
  if (const std::optional<std::tm> moment = UtcMomentOf(value)) return moment;
  message = "quillmark-cli: SOURCE_DATE_EPOCH must be a count of seconds since 1970, not '" +
            std::string(value) + "' (see --help)\n";
  return std::nullopt;
}

// Standard output as the jobs' results reach it; a failure is a stream write error.
class StandardOutput final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { WriteAll(stdout, bytes); }
};

// What the results of later files may hold in memory while the file whose turn it is
// streams, together with the inputs of those files.
#ifndef QUILLMARK_HELD_BYTES
#define QUILLMARK_HELD_BYTES (std::size_t{64} << 20)
#endif
constexpr std::size_t kHeldBytes = QUILLMARK_HELD_BYTES;

// Under --warn, what a job's run hands back of its unmatched constructs, from its own scan:
// the job's warnings once it has been beautified. A job whose rules pair nothing is marked
// unchecked instead.
class Warnings {
 public:
  explicit Warnings(const FormatSettings& format)
      : asked_(format.warn || format.fail_on_warning),
        reported_(asked_ && ReportsUnmatched(format.settings)) {}

  /// Where the run puts them; none when they are not asked for.
  [[nodiscard]] std::vector<UnmatchedConstruct>* Found() { return reported_ ? &found_ : nullptr; }

  /// The job is done: its warnings, or that its rules checked nothing.
  void Give(Job& job) {
    job.warnings = std::move(found_);
    job.unchecked = asked_ && !reported_;
  }

 private:
  bool asked_;
  bool reported_;
  std::vector<UnmatchedConstruct> found_;
};

// Under --list-different, the name of a job whose result differs, one a line, as its output.
void ListIfDifferent(const Job& job, const CliOptions& options, ByteSink& output) {
  if (options.list_different && job.would_change) output.Write(ListedName(job.Shown()) + "\n");
}

// Standard input has no file to save or replace: its result goes to standard output under
// --save and --in-place too, and --check and --diff read it as they would a file.
void BeautifyStandardInput(Job& job, const CliOptions& options,
                           const std::optional<std::tm>& moment, ByteSink& output,
                           unsigned threads) {
  const FormatSettings& format = *job.format;
  Warnings warnings(format);
  const FileText read = ReadStandardInput(format.settings, threads);
  const std::string_view text = read.View();
  if (read.HoldsNul()) throw QuillmarkError(RefusalOf(job.Shown(), text));
  if (options.diff) {
    // Labelled as the file it stands for would be.
    const std::string before =
        job.stands_for.empty() ? "standard input" : DiffLabel("a/", job.stands_for);
    const std::string after =
        job.stands_for.empty() ? "standard input" : DiffLabel("b/", job.stands_for);
    const std::string diff = BeautifyingDiff(text, format.settings, format.line_breaks, before,
                                             after, warnings.Found(), options.lines);
    job.would_change = !diff.empty();
    output.Write(diff);
  } else if (options.Compares()) {
    job.would_change =
        options.lines.empty()
            ? WouldChange(text, BeautifyStreamed(text, format.settings, std::nullopt,
                                                 format.line_breaks, warnings.Found()))
            : BeautifyLineRanges(text, format.settings, format.line_breaks, options.lines,
                                 warnings.Found()) != text;
    ListIfDifferent(job, options, output);
  } else if (!options.lines.empty()) {
    output.Write(BeautifyLineRanges(text, format.settings, format.line_breaks, options.lines,
                                    warnings.Found()));
  } else {
    WriteResult(read.Looked(), format.settings, moment, ChosenLineBreak(format.line_breaks), output,
                threads, warnings.Found());
  }
  warnings.Give(job);
}

void BeautifyFile(Job& job, const CliOptions& options, const std::optional<std::tm>& moment,
                  ByteSink& output, unsigned threads) {
  const FormatSettings& format = *job.format;
  Warnings warnings(format);
  const SourceFile source = job.root ? PageBeneath(job.root, job.below, job.name) : job.name;
  if (options.diff) {
    const std::string diff = FileBeautifyingDiff(source, format.settings, format.line_breaks,
                                                 warnings.Found(), options.lines);
    job.would_change = !diff.empty();
    output.Write(diff);
  } else if (options.Compares()) {
    job.would_change = BeautifyingChanges(source, format.settings, format.line_breaks,
                                          warnings.Found(), options.lines);
    ListIfDifferent(job, options, output);
  } else if (options.save) {
    static_cast<void>(SaveBeautifiedFile(source, format.settings, moment, format.line_breaks,
                                         threads, warnings.Found(), options.lines));
  } else if (options.in_place) {
    static_cast<void>(BeautifyInPlace(source, format.settings, moment, format.line_breaks,
                                      warnings.Found(), options.lines));
  } else {
    WriteBeautifiedFile(source, format.settings, moment, format.line_breaks, output, threads,
                        warnings.Found(), options.lines);
  }
  warnings.Give(job);
}

// Beautifies one job, its result to `output` unless it goes to a file, with a banner for
// `moment` when its settings ask for one.
void Beautify(Job& job, const CliOptions& options, const std::optional<std::tm>& moment,
              ByteSink& output, unsigned threads) {
  // The run's moment, for the results whose settings ask for a banner; a banner would change
  // a line outside the lines asked for.
  const std::optional<std::tm> banner =
      job.format->banner && options.lines.empty() ? moment : std::nullopt;
  if (job.kind == Job::Kind::kStandardInput) {
    BeautifyStandardInput(job, options, banner, output, threads);
  } else if (job.kind == Job::Kind::kFile) {
    BeautifyFile(job, options, banner, output, threads);
  }
}

// Runs one job on a worker thread, so it only fills the job in and writes its result
// through `output` as job `index`. It first waits until the memory it takes fits beside the
// results held. `share` threads may work on the one job; a job too large to fit at all
// waits for its turn, when every job before it is done, and then takes all `threads`.
void Run(Job& job, const CliOptions& options, const std::optional<std::tm>& moment,
         OrderedOutput& output, std::size_t index, unsigned share, unsigned threads) {
  try {
    const std::size_t memory = MemoryBefore(job, options);
    output.Reserve(index, memory);
    OrderedOutput::ItemSink sink = output.SinkFor(index);
    Beautify(job, options, moment, sink, memory > kHeldBytes ? threads : share);
    output.Release(index);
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
      job.error = Described(error);
    } catch (const std::bad_alloc&) {
      job.error = "Out of memory";
    }
  }
}

// The moment of the run's banners, one for the whole run so that every file of it carries
// the same; none when no result of the run carries a banner. False, after the message, when
// SOURCE_DATE_EPOCH cannot give it.
bool TakeMoment(const std::vector<Job>& jobs, const CliOptions& options,
                std::optional<std::tm>& moment) {
  if (options.Compares() || options.diff || !options.lines.empty()) return true;
  if (std::none_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.format->banner; })) {
    return true;
  }
  std::string message;
  moment = RunMoment(message);
  if (!moment) std::fputs(message.c_str(), stderr);
  return moment.has_value();
}

}  // namespace

int Main(int argc, char** argv) {
  // Before anything else is opened. Without /dev/null there is nowhere safe to write, not
  // even a message.
  const std::optional<ClosedStreams> closed = OpenStandardDescriptors();
  if (!closed) return 1;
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
    if (closed->output) {
      ReportError("standard output is closed");
      return 1;
    }
    try {
      WriteAll(stdout, parse.message);
    } catch (const std::exception& error) {
      ReportError(Described(error));
      return 1;
    }
    return 0;
  }
  const CliOptions& options = parse.options;
  // An interrupted run leaves no temporary file behind, and says so by its exit code.
  RemoveTemporariesOnSignals();
  std::vector<Job> jobs = Jobs(options);
  RefuseClosedStreams(jobs, options, *closed);
  SettingsLookup lookup(options.given, options.settings_file);
  std::optional<std::tm> moment;
  if (!TakeSettings(jobs, lookup, options.editorconfig) || !TakeMoment(jobs, options, moment))
    return 2;
  bool failed = false;
  bool any_would_change = false;
  bool any_failing_warning = false;
  StandardOutput standard_output;
  OrderedOutput output(standard_output, jobs.size(), kHeldBytes);
  // The threads shared out: fewer files than threads each get their share of the rest for
  // their own parts, so that no more than --jobs threads work at once; only a file too
  // large to wait beside others takes them all in its turn, beside the small files after it.
  const auto threads_per_job = static_cast<unsigned>(
      std::max<std::size_t>(1, options.jobs / std::max<std::size_t>(1, jobs.size())));
  RunInOrder(
      jobs.size(), options.jobs,
      [&](std::size_t i) {
        Run(jobs[i], options, moment, output, i, threads_per_job, options.jobs);
        // A failed job's held bytes go at once, to make room for the others.
        if (jobs[i].kind == Job::Kind::kFailed) static_cast<void>(output.Drop(i));
      },
      [&](std::size_t i) {
        return Report(jobs[i], options, output, i, failed, any_would_change, any_failing_warning);
      });
  ReportNotes(jobs, options);
  return failed || any_would_change || any_failing_warning ? 1 : 0;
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
