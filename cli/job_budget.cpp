// The memory a job takes.
#include "cli/job_budget.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <system_error>

#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include "commands/batch.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

namespace {

// What is left to read of standard input when it is a regular file; nothing when its size
// is not known before it is read (a pipe, a terminal).
std::optional<std::uintmax_t> StandardInputLeft() {
#ifndef _WIN32
  struct stat info {};
  if (::fstat(STDIN_FILENO, &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  const off_t at = ::lseek(STDIN_FILENO, 0, SEEK_CUR);
  if (at < 0 || at > info.st_size) return std::nullopt;
  return static_cast<std::uintmax_t>(info.st_size - at);
#else
  return std::nullopt;
#endif
}

}  // namespace

std::size_t MemoryBefore(const Job& job, const CliOptions& options) {
  std::uintmax_t size = 0;
  if (job.kind == Job::Kind::kStandardInput) {
    const std::optional<std::uintmax_t> left = StandardInputLeft();
    if (!left) return SIZE_MAX;
    size = *left;
  } else if (job.kind == Job::Kind::kFile) {
    std::error_code unknown;
    size = std::filesystem::file_size(job.name, unknown);
    if (unknown) return 0;  // reading it fails, and says why
  } else {
    return 0;
  }
  const std::uintmax_t factor = TraitsOf(job.format->settings.rules).memory_factor +
                                (options.Compares() || options.in_place ? 1U : 0U) +
                                (options.diff ? kDiffMemoryFactor : 0U) +
                                (options.lines.empty() ? 0U : 2U);
  return size > SIZE_MAX / factor ? SIZE_MAX : static_cast<std::size_t>(size * factor);
}

}  // namespace quillmark
