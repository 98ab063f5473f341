// The reports of a run's jobs.
#include "cli/job_report.h"

#include <algorithm>
#include <cstdio>

#include "commands/file_write.h"
#include "engine/error.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

namespace {

// The classic rules keep part of each margin they pad, so their result moves again when it
// is beautified again: a file they just beautified still "would change". Said after the
// names, once.
constexpr const char* kClassicCheckNote =
    "quillmark-cli: note: the classic rules move their own results again, so --check and -l "
    "name files they have beautified too; --structured leaves its results as they are\n";

// --warn reports what the structured rules pair; the classic rules pair nothing. Said once,
// at the end, when a file was asked for warnings under them.
constexpr const char* kClassicWarnNote =
    "quillmark-cli: note: --warn reports the unmatched constructs of the structured rules; "
    "files beautified by the classic rules were not checked (give --structured)\n";

}  // namespace

void ReportError(const std::string& message) {
  std::fprintf(stderr, "quillmark-cli: %s\n", message.c_str());
}

std::string Described(const std::exception& error) {
  if (const auto* write = dynamic_cast<const StreamWriteError*>(&error)) {
    return write->File() + ": " + write->what();
  }
  // The window keeps the bare text; here the system's reason tells a full disk from a
  // read-only folder.
  if (const auto* create = dynamic_cast<const CreateFileError*>(&error)) {
    if (!create->Reason().empty()) return std::string(create->what()) + ": " + create->Reason();
  }
  return MessageOf(error);
}

bool Report(const Job& job, const CliOptions& options, OrderedOutput& output, std::size_t index,
            bool& failed, bool& any_would_change, bool& any_failing_warning) {
  const bool done = job.kind != Job::Kind::kFailed;
  if (!done) {
    ReportError(job.error);
    failed = true;
  }
  for (const UnmatchedConstruct& warning : job.warnings) {
    const std::string named(job.Shown());
    std::fprintf(stderr, "%s:%zu:%zu: warning: %s\n", named.c_str(), warning.line, warning.column,
                 warning.message.c_str());
    if (job.format->fail_on_warning) any_failing_warning = true;
  }
  if (job.would_change) {
    // A diff already shows it; --check says it in words.
    if (options.check) {
      const std::string named(job.Shown());
      std::fprintf(stderr, "%s would change\n", named.c_str());
    }
    any_would_change = true;
  }
  const bool was_broken = output.Failed();
  try {
    if (output.Finish(index, done) == OrderedOutput::Delivery::kCut) {
      ReportError("standard output ends inside the result of " + std::string(job.Shown()) +
                  "; the files after it are not written");
      return false;
    }
  } catch (const std::exception& error) {
    if (!was_broken) ReportError(Described(error));
    failed = true;
  }
  // Standard output is gone; nothing more can be delivered.
  return !output.Failed();
}

void ReportNotes(const std::vector<Job>& jobs, const CliOptions& options) {
  // Said once, where it explains why a file just beautified is named.
  if ((options.check || options.list_different) &&
      std::any_of(jobs.begin(), jobs.end(), [](const Job& job) {
        return job.would_change && !TraitsOf(job.format->settings.rules).settles;
      })) {
    std::fputs(kClassicCheckNote, stderr);
  }
  if (std::any_of(jobs.begin(), jobs.end(), [](const Job& job) { return job.unchecked; })) {
    std::fputs(kClassicWarnNote, stderr);
  }
}

}  // namespace quillmark
