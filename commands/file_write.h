// Writing a file so that it is never left half-written. Files are read whole with
// engine/file_bytes.h's ReadFileBytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "commands/in_flight_names.h"
#include "commands/temporary_names.h"
#include "engine/error.h"
#include "engine/streaming_driver.h"

namespace quillmark {

/// How WriteFileAtomically makes its temporary file: unnamed where the file system allows
/// it, or under a name from the start, as on a file system without unnamed files.
enum class TemporaryKind { kUnnamedFirst, kNamed };

/// "Stream write error" while the file `file` was being written: the text stays the one the
/// window shows, and the command line, which writes many files, names the file with it.
class StreamWriteError : public QuillmarkError {
 public:
  explicit StreamWriteError(std::string file)
      : QuillmarkError("Stream write error"), file_(std::move(file)) {}
  /// The file that was being written.
  [[nodiscard]] const std::string& File() const { return file_; }

 private:
  std::string file_;
};

/// "Cannot create file NAME": the text stays the one the window shows, and the command line
/// gives the system's reason with it.
class CreateFileError : public QuillmarkError {
 public:
  /// `error`: the errno value of the call that failed.
  CreateFileError(const std::string& file, int error);
  /// The system's words for why, such as "Permission denied"; empty when it gave none.
  [[nodiscard]] const std::string& Reason() const { return reason_; }

 private:
  std::string reason_;
};

/// The file an in-place save puts a new file in place of, as it stood when it was read.
/// The new file takes its owner and group, its permission bits and its extended
/// attributes (POSIX ACLs among them) before it takes the name, and it takes the name only
/// while the name still stands for the very file that was read, unchanged.
struct ReplacedFile {
  int descriptor = -1;  ///< the file, open for reading
  std::string shown;    ///< its name as messages give it
  bool leased = false;  ///< a read lease is held on `descriptor`: any open for writing breaks it
  /// The file's device, inode, size and modification time (to the nanosecond) before it was read.
  unsigned long long device = 0, inode = 0, size = 0;
  long long modified_seconds = 0, modified_nanoseconds = 0;
};

/// Writes `bytes` to `name` through a temporary file in the same folder, flushed, checked and
/// renamed over the old file; on any failure the temporary file is gone and an old file stays
/// as it was. Throws "Cannot create file NAME", "NAME is not a regular file; left as it is"
/// (an old file at the name that is a device, a FIFO or a socket) or StreamWriteError.
///
/// An old file that the user may not write is left alone ("Cannot create file NAME"). The new
/// file takes the old file's permission bits when the old file is this user's; a new name,
/// or one whose old file belongs to another user (who must not widen what this user's
/// result shows), gets `new_permissions` (of 0777) less the umask. Where the file system has
/// unnamed files (Linux's O_TMPFILE) the bytes go to one, named only once complete: a new name at
/// once, an old file through a temporary name held for an instant. Elsewhere, or with
/// TemporaryKind::kNamed, the temporary file has its name from the start. Either name is
/// TemporaryNameOf this process, and RemoveTemporariesOnSignals removes it on a terminating signal;
/// a name a killed run left is removed by the first later save into its folder
/// (RemoveStaleTemporaries).
void WriteFileAtomically(const std::string& name, std::string_view bytes,
                         unsigned new_permissions = 0666,
                         TemporaryKind kind = TemporaryKind::kUnnamedFirst);

/// The permission bits (of 0777) of the file `name`, for a file made from it, with the
/// owner's write bit added: a result of a read-only source must not stop the next run from
/// replacing it. 0666 when they cannot be read, and always on Windows.
[[nodiscard]] unsigned PermissionsOf(const std::string& name);

/// The permission bits PermissionsOf gives for a source whose mode is `source_mode`.
[[nodiscard]] inline unsigned ResultPermissions(unsigned source_mode) {
  return (source_mode & 0777u) | 0200u;
}

/// WriteFileAtomically for bytes that come in pieces: a file that takes its place under its
/// name only at Commit, so that a run that fails part-way leaves the old file as it was and
/// no temporary file behind. The same errors, each when the step that meets it runs.
class ReplacingFile final : public ByteSink {
 public:
  /// Refuses a target the user may not write, then makes the temporary file; a new name
  /// will get `new_permissions` less the umask, as with WriteFileAtomically.
  explicit ReplacingFile(const std::string& name, unsigned new_permissions = 0666,
                         TemporaryKind kind = TemporaryKind::kUnnamedFirst);
  /// A file to take the place of `replaced` at `name` (the name it stands under, symbolic
  /// links resolved). Besides the errors above, Commit throws "NAME belongs to another user
  /// or group than this run can give a new file; left as it is (run as its owner or as root,
  /// or use --save)" when the owner or group cannot be kept, "NAME has an extended attribute
  /// that cannot be kept (ATTRIBUTE); left as it is", "NAME was opened for writing while it
  /// was being beautified; left as it is" when the lease broke, and "NAME changed while it
  /// was being beautified; left as it is" when the name no longer stands for the file as it
  /// was read; NAME is `replaced.shown`. Not on Windows.
  ReplacingFile(const std::string& name, const ReplacedFile& replaced,
                TemporaryKind kind = TemporaryKind::kUnnamedFirst);
  /// The two above for the file `file_name` (no "/" in it) of the open folder `folder`,
  /// which it keeps a descriptor of, so that the file stays in that very folder whatever
  /// becomes of its path; `shown` names it in messages. Not on Windows.
  ReplacingFile(int folder, const std::string& file_name, const std::string& shown,
                unsigned new_permissions = 0666);
  ReplacingFile(int folder, const std::string& file_name, const ReplacedFile& replaced);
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
  std::unique_ptr<ReplacedFile> replaced_;  // outlives the temporary file, which refers to it
  std::unique_ptr<Temporary> temporary_;
};

}  // namespace quillmark
