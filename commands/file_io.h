// Writing a file so that it is never left half-written. Files are read whole with
// engine/file_bytes.h's ReadFileBytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/in_flight_names.h"
#include "engine/streaming_driver.h"

namespace quillmark {

/// How WriteFileAtomically makes its temporary file: unnamed where the file system allows
/// it, or under a name from the start, as on a file system without unnamed files.
enum class TemporaryKind { kUnnamedFirst, kNamed };

/// Writes `bytes` to `name` through a temporary file in the same folder, flushed, checked and
/// renamed over the old file; on any failure the temporary file is gone and an old file stays
/// as it was. Throws "Cannot create file NAME" or "Stream write error".
///
/// An old file that the user may not write is left alone ("Cannot create file NAME"). The new
/// file takes the old file's permission bits; a new name gets `new_permissions` (of 0777)
/// less the umask. Where the file system has unnamed files (Linux's O_TMPFILE) the bytes go
/// to one, named only once complete: a new name at once, an old file through a temporary
/// name held for an instant. Elsewhere, or with TemporaryKind::kNamed, the temporary file
/// has its name from the start. Either name begins with `kTemporaryPrefix` and ends in
/// ".tmp", and RemoveTemporariesOnSignals removes it on a terminating signal.
void WriteFileAtomically(const std::string& name, std::string_view bytes,
                         unsigned new_permissions = 0666,
                         TemporaryKind kind = TemporaryKind::kUnnamedFirst);

/// The permission bits (of 0777) of the file `name`, for a file made from it; 0666 when they
/// cannot be read, and always on Windows.
[[nodiscard]] unsigned PermissionsOf(const std::string& name);

/// WriteFileAtomically for bytes that come in pieces: a file that takes its place under its
/// name only at Commit, so that a run that fails part-way leaves the old file as it was and
/// no temporary file behind. The same errors, each when the step that meets it runs.
class ReplacingFile final : public ByteSink {
 public:
  /// Refuses a target the user may not write, then makes the temporary file; a new name
  /// will get `new_permissions` less the umask, as with WriteFileAtomically.
  explicit ReplacingFile(const std::string& name, unsigned new_permissions = 0666,
                         TemporaryKind kind = TemporaryKind::kUnnamedFirst);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  /// Removes the temporary file unless Commit renamed it.
  ~ReplacingFile() override;

  void Write(std::string_view bytes) override;

  /// Flushes and checks the bytes, then gives the file the target's name.
  void Commit();

 private:
  class Temporary;
  std::string name_;
  std::unique_ptr<Temporary> temporary_;
};

/// What the file-name part of every temporary file begins with.
inline constexpr std::string_view kTemporaryPrefix = ".quillmark-";

}  // namespace quillmark
