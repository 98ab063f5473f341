// What the command line says of its jobs on standard error, in their order: failures,
// warnings, the files that would change, and the notes said once at the end.
#pragma once

#include <exception>
#include <string>
#include <vector>

#include "cli/job_list.h"
#include "cli/options.h"
#include "commands/ordered_delivery.h"

namespace quillmark {

/// Writes "quillmark-cli: MESSAGE" and a line break to standard error.
void ReportError(const std::string& message);

/// A message as the command line gives it: one that does not say which file it is about
/// (a failed write) gets the file's name in front, since many files may be under way.
[[nodiscard]] std::string Described(const std::exception& error);

/// Says what became of job `index`, in the order of the jobs, and passes standard output on
/// to the next. False when no later result can be delivered: standard output failed, or it
/// ends inside the result of a job that failed after part of it went out (the results after
/// it would stand behind a truncated one).
bool Report(const Job& job, const CliOptions& options, OrderedOutput& output, std::size_t index,
            bool& failed, bool& any_would_change, bool& any_failing_warning);

/// The notes said once, after every job's report, where they explain what the reports said:
/// why --check named files just beautified, and that --warn checked files under rules that
/// pair nothing.
void ReportNotes(const std::vector<Job>& jobs, const CliOptions& options);

}  // namespace quillmark
