// The names of the temporary files a save makes, and the clean-up of those that a killed
// run left: each name says which process made it, so that a later run can tell, without
// guessing, that its maker is gone.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

/// What the file-name part of every temporary file begins with.
inline constexpr std::string_view kTemporaryPrefix = ".quillmark-";

#ifndef _WIN32
/// Which process made a temporary file: the system it ran on (its boot and its process
/// namespace, as 16 hex digits; all zero where the system does not say), its process id and
/// its start time (in clock ticks since the boot), which together no other process shares.
struct TemporaryMaker {
  std::string system;
  long long pid = 0;
  unsigned long long start = 0;
};

/// This process as TemporaryMaker; cached after the first call.
[[nodiscard]] const TemporaryMaker& ThisProcess();

/// The process `pid` of this system as TemporaryMaker; none when it has ended or its start
/// time cannot be read.
[[nodiscard]] std::optional<TemporaryMaker> RunningProcess(long long pid);

/// A fresh temporary file name of `maker`: kTemporaryPrefix, the system, the process id,
/// its start time, a counter and a random number, then ".tmp". No two calls give the same.
[[nodiscard]] std::string TemporaryNameOf(const TemporaryMaker& maker);

/// Who made the temporary file `file_name`; none when it is no temporary file of this
/// program in the form that TemporaryNameOf gives.
[[nodiscard]] std::optional<TemporaryMaker> MakerOf(std::string_view file_name);

/// Removes the temporary files of this program in the folder open as `folder` whose makers
/// are gone: made on this system by a process that is no longer running (its id free, or
/// taken by a process that started at another time), or last written before this system
/// started. Only regular files this user owns, named exactly as TemporaryNameOf names them;
/// a temporary file of a process that runs, of another system (another machine on a shared
/// folder), of another user, of any other name, or of a maker whose liveness cannot be told
/// (where /proc is not this process's own) stays. Failures are ignored.
void RemoveStaleTemporaries(int folder);

/// RemoveStaleTemporaries the first time this process saves into the folder open as
/// `folder` (known by its device and inode); nothing the times after.
void RemoveStaleTemporariesOnce(int folder);
#endif

}  // namespace quillmark
