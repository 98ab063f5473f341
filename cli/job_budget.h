// What a job of the run takes of memory before its result, so that the jobs on threads
// wait until theirs fits beside the results held.
#pragma once

#include <cstddef>

#include "cli/job_list.h"
#include "cli/options.h"

namespace quillmark {

/// The memory a job takes besides its result: its input, what the engine builds over it
/// (about as much again, twice that for the structured rules' constructs), a result held
/// whole to compare or to replace, and for a diff what it holds at its peak (kDiffMemoryFactor).
/// Standard input from a pipe has no size before it is read: it is read in its turn.
[[nodiscard]] std::size_t MemoryBefore(const Job& job, const CliOptions& options);

}  // namespace quillmark
