// The file a batch beautifies, as it is opened: by its name, or from the folder a walk found
// it in, so that no link can lead the open anywhere else.
#pragma once

#include <memory>
#include <string>

#include "commands/parallel_read.h"
#include "engine/file_bytes.h"

namespace quillmark {

/// A folder held open: the descriptor is closed with the last holder.
class OpenFolder {
 public:
  /// Takes `descriptor`, a folder opened with O_PATH or for reading.
  explicit OpenFolder(int descriptor) : descriptor_(descriptor) {}
  OpenFolder(const OpenFolder&) = delete;
  OpenFolder& operator=(const OpenFolder&) = delete;
  ~OpenFolder();
  [[nodiscard]] int Descriptor() const { return descriptor_; }

 private:
  int descriptor_;
};

/// A file to read, and to write beside or over: by its name (symbolic links followed, as
/// for a file the user names), or by its own name in a folder held open, never through a
/// link (a page found below a folder, which PageBeneath opens).
class SourceFile {
 public:
  /// The file `name`, as given.
  SourceFile(std::string name) : name_(std::move(name)) {}  // NOLINT: a name is a file
  SourceFile(const char* name) : name_(name) {}             // NOLINT: a name is a file
  /// The file `in_folder` (no "/" in it) of `folder`, called `name` in messages.
  SourceFile(std::string name, std::shared_ptr<const OpenFolder> folder, std::string in_folder)
      : name_(std::move(name)), folder_(std::move(folder)), in_folder_(std::move(in_folder)) {}

  /// The name messages give.
  [[nodiscard]] const std::string& Name() const { return name_; }
  /// The folder the file is opened from; -1 when it is opened by its name.
  [[nodiscard]] int Folder() const { return folder_ ? folder_->Descriptor() : -1; }
  /// Its name in Folder(); its full name when it has none.
  [[nodiscard]] const std::string& InFolder() const { return folder_ ? in_folder_ : name_; }

  /// The file opened with `flags` (open(2)'s), with O_NOFOLLOW from a folder; -1 with
  /// errno set when it cannot be.
  [[nodiscard]] int Open(int flags) const;

 private:
  std::string name_;
  std::shared_ptr<const OpenFolder> folder_;
  std::string in_folder_;
};

/// The bytes of `source`, on up to `threads` threads where it is long, `marked_byte` looked
/// for as they are read (ReadFileOnThreads). Opened from a folder, only a regular file is
/// read: anything else put in its place is "Cannot open file NAME", as a file that cannot be
/// read; past `limit` ReadAllBytes' error.
[[nodiscard]] FileText ReadSource(const SourceFile& source, unsigned threads, char marked_byte,
                                  std::uintmax_t limit = kInputLimit);

}  // namespace quillmark
