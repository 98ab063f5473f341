// Saving a file. A save goes to a temporary file first, so that a failure part-way (a full
// disk, an immutable target) leaves the old target as it was.
#include "commands/file_io.h"

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

#include "commands/in_flight_names.h"
#include "commands/target_name.h"
#include "engine/error.h"

namespace quillmark {

namespace {

// A name no other save of this or another process uses at the same moment; O_EXCL (or the
// link's EEXIST) settles the rare clash.
std::string TemporaryFileName(int process) {
  static std::atomic<unsigned long> counter{0};
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  name += std::to_string(process);
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  name += '-';
  name += std::to_string(generator() % 1000000000ULL);
  name += ".tmp";
  return name;
}

#ifdef _WIN32
using FileSize = unsigned int;
int OpenNew(const std::string& name) {
  return _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<FileSize>(size > (1u << 30) ? (1u << 30) : size));
}

// Owns the temporary file until it has been renamed: every other way out removes it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::string folder = FolderPart(target);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      name_ = folder + TemporaryFileName(_getpid());
      fd_ = OpenNew(name_);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw QuillmarkError("Cannot create file " + target);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) static_cast<void>(_close(fd_));
    if (!renamed_) static_cast<void>(_unlink(name_.c_str()));
  }

  void WriteAll(std::string_view bytes) {
    while (!bytes.empty()) {
      const long long written = WriteSome(fd_, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw QuillmarkError("Stream write error");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // Flushed to the disk and closed, both checked: a full disk or a failing device can hold
  // its error back until then.
  void Finish() {
    const bool flushed = _commit(fd_) == 0;
    const bool closed = _close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed) throw QuillmarkError("Stream write error");
  }

  void RenameTo(const std::string& target) {
    // MoveFileEx refuses a read-only target by itself.
    if (MoveFileExA(name_.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      throw QuillmarkError("Cannot create file " + target);
    }
    renamed_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

// MoveFileEx refuses a read-only target by itself.
bool RefusesWriting(const std::string&) { return false; }

}  // namespace

class ReplacingFile::Temporary {
 public:
  Temporary(const std::string& target, unsigned, TemporaryKind) : target_(target), file_(target) {}
  void Write(std::string_view bytes) { file_.WriteAll(bytes); }
  void Commit() {
    file_.Finish();
    file_.RenameTo(target_);
  }

 private:
  std::string target_;
  TemporaryFile file_;
};
#else
// A descriptor closed with its owner, even one whose making failed part-way.
struct Descriptor {
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { static_cast<void>(Close()); }
  // Closed now, checked: a full disk or a failing device can hold its error back until then.
  bool Close() {
    if (fd < 0) return true;
    const bool closed = ::close(fd) == 0;
    fd = -1;
    return closed;
  }
  int fd = -1;
};

// A replaced target keeps the bits its owner gave it. Best effort: a file system without
// permission bits refuses fchmod, and the save is still good.
void KeepPermissions(int fd, const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    static_cast<void>(::fchmod(fd, old.st_mode & 07777));
  }
}

#ifdef O_TMPFILE
// Gives the unnamed file `fd` the name `name` in `folder`; false when the name is taken or
// the system cannot link it. Through /proc first, which needs no privilege.
bool Link(int fd, int folder, const std::string& name) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno == EEXIST) return false;
  return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

#endif

// A read-only target is not replaced, as it would not be when written in place; a rename
// alone would replace it, since only the folder's rights count for that.
bool RefusesWriting(const std::string& target) {
  return ::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0;
}

// Where a file system has unnamed files and a way to name them, the bytes go to one.
bool CanUseUnnamedFiles() {
#ifdef O_TMPFILE
  // Naming goes through /proc, or (with the privilege it needs) through AT_EMPTY_PATH.
  return ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
#else
  return false;
#endif
}

}  // namespace

// The file the bytes go to until Commit gives it the target's name. Unnamed where the file
// system allows it, so that not even a kill that no handler sees leaves a part-written file
// behind; else under a name from the start, held in the table of names in flight for as
// long as the file may stand under it.
class ReplacingFile::Temporary {
 public:
  Temporary(const std::string& target, unsigned permissions, TemporaryKind kind)
      : target_(target), file_name_(FileNamePart(target)) {
    const std::string folder_name = FolderPart(target);
#ifdef O_PATH
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    folder_.fd = ::open(folder_name.empty() ? "." : folder_name.c_str(), kFolderFlags);
    if (folder_.fd < 0 || file_name_.empty()) Fail();
    const auto mode = static_cast<mode_t>(permissions);
#ifdef O_TMPFILE
    if (kind == TemporaryKind::kUnnamedFirst && CanUseUnnamedFiles()) {
      file_.fd = ::openat(folder_.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      unnamed_ = file_.fd >= 0;
    }
#else
    static_cast<void>(kind);
#endif
    for (int attempt = 0; attempt < 100 && file_.fd < 0; ++attempt) {
      temporary_ = TemporaryFileName(static_cast<int>(::getpid()));
      // In the table before the name exists, so that no moment passes unknown to it.
      in_flight_.emplace(folder_.fd, temporary_);
      {
        const Naming naming;
        file_.fd =
            ::openat(folder_.fd, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      }
      if (file_.fd >= 0) break;
      const int error = errno;
      in_flight_.reset();
      temporary_.clear();
      if (error != EEXIST) break;
    }
    if (file_.fd < 0) Fail();
    KeepPermissions(file_.fd, target);
  }
  Temporary(const Temporary&) = delete;
  Temporary& operator=(const Temporary&) = delete;
  // The name goes before its slot in the table, and the folder (a member) after both.
  ~Temporary() {
    file_.Close();
    if (!temporary_.empty()) static_cast<void>(::unlinkat(folder_.fd, temporary_.c_str(), 0));
    in_flight_.reset();
  }

  void Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(file_.fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) throw QuillmarkError("Stream write error");
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // The bytes are on the disk before the name moves, so after a crash the target is either
  // the old file or the whole new one.
  void Commit() {
    if (::fsync(file_.fd) != 0) throw QuillmarkError("Stream write error");
    if (unnamed_) {
      NameUnnamed();
    } else {
      if (!file_.Close()) throw QuillmarkError("Stream write error");
      Rename();
    }
  }

 private:
  [[noreturn]] void Fail() const { throw QuillmarkError("Cannot create file " + target_); }

  void Rename() {
    if (::renameat(folder_.fd, temporary_.c_str(), folder_.fd, file_name_.c_str()) != 0) Fail();
    temporary_.clear();
    in_flight_.reset();
  }

#ifdef O_TMPFILE
  // A new target takes its name at once; an old one is replaced through a temporary name
  // held for the instant between the link and the rename.
  void NameUnnamed() {
    struct stat old {};
    const bool exists = ::fstatat(folder_.fd, file_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    bool named = !exists && Link(file_.fd, folder_.fd, file_name_);
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
      const std::string temporary = TemporaryFileName(static_cast<int>(::getpid()));
      in_flight_.emplace(folder_.fd, temporary);
      bool linked = false;
      {
        const Naming naming;
        linked = Link(file_.fd, folder_.fd, temporary);
      }
      if (!linked) {
        const int error = errno;
        in_flight_.reset();
        if (error == EEXIST) continue;
        break;
      }
      temporary_ = temporary;
      Rename();
      named = true;
    }
    if (!named) Fail();
    if (!file_.Close()) throw QuillmarkError("Stream write error");
  }
#else
  void NameUnnamed() { Fail(); }
#endif

  std::string target_;
  std::string file_name_;
  Descriptor folder_;  // first made, last closed
  Descriptor file_;
  bool unnamed_ = false;
  std::string temporary_;  // the name the file stands under while it has one of its own
  std::optional<InFlightName> in_flight_;
};
#endif

ReplacingFile::ReplacingFile(const std::string& name, unsigned new_permissions, TemporaryKind kind)
    : name_(name) {
  if (RefusesWriting(name)) throw QuillmarkError("Cannot create file " + name);
  temporary_ = std::make_unique<Temporary>(name, new_permissions & 0777u, kind);
}

ReplacingFile::~ReplacingFile() = default;

void ReplacingFile::Write(std::string_view bytes) { temporary_->Write(bytes); }

void ReplacingFile::Commit() {
  // The folder itself is not synced: that would only make the new name durable sooner, at
  // the price of a second disk flush per file.
  temporary_->Commit();
}

void WriteFileAtomically(const std::string& name, std::string_view bytes, unsigned new_permissions,
                         TemporaryKind kind) {
  ReplacingFile file(name, new_permissions, kind);
  file.Write(bytes);
  file.Commit();
}

unsigned PermissionsOf(const std::string& name) {
#ifdef _WIN32
  static_cast<void>(name);
  return 0666;
#else
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0666;
  return static_cast<unsigned>(info.st_mode) & 0777u;
#endif
}

}  // namespace quillmark
