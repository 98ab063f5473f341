// Saving a file. A save goes to a temporary file first, so that a failure part-way (a full
// disk, an immutable target) leaves the old target as it was.
#include "commands/file_write.h"

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/xattr.h>
#endif
#endif

#include "commands/in_flight_names.h"
#include "commands/target_name.h"
#include "engine/error.h"

namespace quillmark {

CreateFileError::CreateFileError(const std::string& file, int error)
    : QuillmarkError("Cannot create file " + file),
      reason_(error == 0 ? std::string() : std::generic_category().message(error)) {}

namespace {

#ifdef _WIN32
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
  explicit TemporaryFile(const std::string& target) : target_(target) {
    const std::string folder = FolderPart(target);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      name_ = folder + TemporaryFileName(_getpid());
      fd_ = OpenNew(name_);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw CreateFileError(target, errno);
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
      if (written <= 0) throw StreamWriteError(target_);
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // Flushed to the disk and closed, both checked: a full disk or a failing device can hold
  // its error back until then.
  void Finish() {
    const bool flushed = _commit(fd_) == 0;
    const bool closed = _close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed) throw StreamWriteError(target_);
  }

  void RenameTo(const std::string& target) {
    // MoveFileEx refuses a read-only target by itself.
    if (MoveFileExA(name_.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) == 0) {
      throw CreateFileError(target, EACCES);
    }
    renamed_ = true;
  }

 private:
  std::string target_;
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

// MoveFileEx refuses a read-only target by itself.
int RefusesWriting(const std::string&) { return 0; }

}  // namespace

class ReplacingFile::Temporary {
 public:
  Temporary(const std::string& target, int, const std::string&, unsigned, TemporaryKind,
            const ReplacedFile*)
      : target_(target), file_(target) {}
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

// A replaced target keeps the bits its owner gave it, when that owner is this user: another
// user's file, made 0666 beforehand, would otherwise open this user's result to everyone.
// Best effort: a file system without permission bits refuses fchmod, and the save is still
// good.
void KeepPermissions(int fd, int folder, const std::string& file_name) {
  struct stat old {};
  if (::fstatat(folder, file_name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
      S_ISREG(old.st_mode) && old.st_uid == ::geteuid()) {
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
// The errno of the refusal; 0 when the target may be written or does not exist.
int RefusesWriting(int folder, const std::string& file_name) {
  if (::faccessat(folder, file_name.c_str(), F_OK, 0) != 0 ||
      ::faccessat(folder, file_name.c_str(), W_OK, 0) == 0) {
    return 0;
  }
  return errno;
}
int RefusesWriting(const std::string& target) { return RefusesWriting(AT_FDCWD, target); }

// Where a file system has unnamed files and a way to name them, the bytes go to one.
bool CanUseUnnamedFiles() {
#ifdef O_TMPFILE
  // Naming goes through /proc, or (with the privilege it needs) through AT_EMPTY_PATH.
  return ::access("/proc/self/fd", X_OK) == 0 || ::geteuid() == 0;
#else
  return false;
#endif
}

[[noreturn]] void LeftAsItIs(const std::string& shown, std::string_view why) {
  throw QuillmarkError(shown + std::string(why) + "; left as it is");
}

#ifdef __linux__
// The names of the extended attributes of `fd`, each ended by a NUL; empty when it has none
// or the file system keeps none.
std::string AttributeNames(int fd) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size <= 0) return {};
    std::string names(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return names;
    }
    if (errno != ERANGE) return {};
  }
}

std::optional<std::string> AttributeValue(int fd, const char* name) {
  for (;;) {
    const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
    if (size < 0) return std::nullopt;
    std::string value(static_cast<std::size_t>(size), '\0');
    const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
    if (got >= 0) {
      value.resize(static_cast<std::size_t>(got));
      return value;
    }
    if (errno != ERANGE) return std::nullopt;
  }
}

template <typename Each>
void ForEachName(const std::string& names, Each&& each) {
  for (std::size_t at = 0; at < names.size();) {
    const std::size_t end = names.find('\0', at);
    const std::string name = names.substr(at, end - at);
    if (!name.empty()) each(name);
    at = end == std::string::npos ? names.size() : end + 1;
  }
}

// The new file gets exactly the old one's extended attributes: the ones it inherited from
// its folder (a default ACL) and the old one lacks go, the old one's are set where they
// differ. An ACL sets the group bits to its mask, as it did on the old file.
void CopyAttributes(int from, int to, const std::string& shown) {
  const std::string old_names = AttributeNames(from);
  ForEachName(AttributeNames(to), [&](const std::string& name) {
    if (old_names.find(name + '\0') == std::string::npos && ::fremovexattr(to, name.c_str()) != 0) {
      LeftAsItIs(shown, " has an extended attribute that cannot be kept (" + name + ")");
    }
  });
  ForEachName(old_names, [&](const std::string& name) {
    const std::optional<std::string> value = AttributeValue(from, name.c_str());
    if (!value) LeftAsItIs(shown, " has an extended attribute that cannot be kept (" + name + ")");
    if (AttributeValue(to, name.c_str()) == value) return;
    if (::fsetxattr(to, name.c_str(), value->data(), value->size(), 0) != 0) {
      LeftAsItIs(shown, " has an extended attribute that cannot be kept (" + name + ")");
    }
  });
}
// The inode flags a user gives a file with chattr and that a new file can take: no dump,
// no access times, synchronous writes, compression. Immutable and append-only are left
// out: such a file refuses to be replaced by itself.
constexpr int kKeptFlags = FS_NODUMP_FL | FS_NOATIME_FL | FS_SYNC_FL | FS_COMPR_FL;

// The new file gets the old one's kept inode flags; a file system without them has none
// to keep. The kernel reads and writes them as an int, whatever the request's type says.
void CopyInodeFlags(int from, int to, const std::string& shown) {
  int old_flags = 0;
  if (::ioctl(from, FS_IOC_GETFLAGS, &old_flags) != 0) return;
  int new_flags = 0;
  if (::ioctl(to, FS_IOC_GETFLAGS, &new_flags) != 0) new_flags = 0;
  const int wanted = (new_flags & ~kKeptFlags) | (old_flags & kKeptFlags);
  if (wanted == new_flags) return;
  if (::ioctl(to, FS_IOC_SETFLAGS, &wanted) != 0) {
    LeftAsItIs(shown, " has inode flags that cannot be kept (chattr)");
  }
}
#else
void CopyAttributes(int, int, const std::string&) {}
void CopyInodeFlags(int, int, const std::string&) {}
#endif

// The new file becomes what the old one was to its users: owner and group first (a change
// of owner clears the set-id bits), then the permission bits, then the attributes.
void TakeOver(int fd, const ReplacedFile& replaced) {
  struct stat old {};
  struct stat now {};
  if (::fstat(replaced.descriptor, &old) != 0 || ::fstat(fd, &now) != 0) {
    throw CreateFileError(replaced.shown, errno);
  }
  if ((old.st_uid != now.st_uid || old.st_gid != now.st_gid) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0) {
    LeftAsItIs(replaced.shown,
               " belongs to another user or group than this run can give a new file");
  }
  static_cast<void>(::fchmod(fd, old.st_mode & 07777));
  CopyAttributes(replaced.descriptor, fd, replaced.shown);
  CopyInodeFlags(replaced.descriptor, fd, replaced.shown);
}

// True when `file_name` of `folder` is the very file that was read, as it was.
bool StandsAsRead(int folder, const std::string& file_name, const ReplacedFile& replaced) {
  struct stat now {};
  return ::fstatat(folder, file_name.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 &&
         static_cast<unsigned long long>(now.st_dev) == replaced.device &&
         static_cast<unsigned long long>(now.st_ino) == replaced.inode &&
         static_cast<unsigned long long>(now.st_size) == replaced.size &&
         static_cast<long long>(now.st_mtim.tv_sec) == replaced.modified_seconds &&
         static_cast<long long>(now.st_mtim.tv_nsec) == replaced.modified_nanoseconds;
}

// Just before the rename: the name still stands for the file as it was read, and no other
// program has opened it for writing since (which would have broken the lease).
void ExpectUnchanged(int folder, const std::string& file_name, const ReplacedFile& replaced) {
#ifdef F_GETLEASE
  if (replaced.leased && ::fcntl(replaced.descriptor, F_GETLEASE) != F_RDLCK) {
    LeftAsItIs(replaced.shown, " was opened for writing while it was being beautified");
  }
#endif
  if (!StandsAsRead(folder, file_name, replaced)) {
    LeftAsItIs(replaced.shown, " changed while it was being beautified");
  }
}

}  // namespace

// The file the bytes go to until Commit gives it the target's name. Unnamed where the file
// system allows it, so that not even a kill that no handler sees leaves a part-written file
// behind; else under a name from the start, held in the table of names in flight for as
// long as the file may stand under it.
class ReplacingFile::Temporary {
 public:
  // `folder`: the open folder of `file_name`, or -1 for the folder of the path `target`.
  Temporary(const std::string& target, int folder, const std::string& file_name,
            unsigned permissions, TemporaryKind kind, const ReplacedFile* replaced)
      : target_(target), file_name_(file_name), replaced_(replaced) {
    const std::string folder_name = FolderPart(target);
#ifdef O_PATH
    constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
    constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif
    folder_.fd = folder >= 0
                     ? ::fcntl(folder, F_DUPFD_CLOEXEC, 0)
                     : ::open(folder_name.empty() ? "." : folder_name.c_str(), kFolderFlags);
    if (folder_.fd < 0 || file_name_.empty()) Fail();
    RefuseOtherKinds();
    RemoveStaleTemporariesOnce(folder_.fd);
    const auto mode = static_cast<mode_t>(permissions);
#ifdef O_TMPFILE
    if (kind == TemporaryKind::kUnnamedFirst && CanUseUnnamedFiles()) {
      file_.fd = ::openat(folder_.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
      unnamed_ = file_.fd >= 0;
    }
#else
    static_cast<void>(kind);
#endif
    int error = errno;
    for (int attempt = 0; attempt < 100 && file_.fd < 0; ++attempt) {
      temporary_ = TemporaryNameOf(ThisProcess());
      // In the table before the name exists, so that no moment passes unknown to it.
      in_flight_.emplace(folder_.fd, temporary_);
      {
        const Naming naming;
        file_.fd =
            ::openat(folder_.fd, temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
      }
      if (file_.fd >= 0) break;
      error = errno;
      in_flight_.reset();
      temporary_.clear();
      if (error != EEXIST) break;
    }
    if (file_.fd < 0) Fail(error);
    if (replaced_ == nullptr) KeepPermissions(file_.fd, folder_.fd, file_name_);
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
      if (written <= 0) throw StreamWriteError(Shown());
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
  }

  // Everything the new file is to be (its bytes, its owner, its attributes) is on the disk
  // before the name moves, so after a crash the target is either the old file or the whole
  // new one, and the moment a name of its own stands for it is as short as it can be.
  void Commit() {
    if (replaced_ != nullptr) TakeOver(file_.fd, *replaced_);
    if (::fsync(file_.fd) != 0) throw StreamWriteError(Shown());
    if (unnamed_) {
      NameUnnamed();
    } else {
      if (!file_.Close()) throw StreamWriteError(Shown());
      if (replaced_ != nullptr) ExpectUnchanged(folder_.fd, file_name_, *replaced_);
      Rename();
    }
  }

 private:
  // `error`: the errno of the call that failed, read before any other call.
  [[noreturn]] void Fail(int error = errno) const { throw CreateFileError(Shown(), error); }

  [[nodiscard]] const std::string& Shown() const {
    return replaced_ != nullptr ? replaced_->shown : target_;
  }

  // Only a regular file is replaced: a rename over a device or a FIFO would put a plain file
  // where the system or another program expects its own. A symbolic link is replaced itself,
  // and a folder refuses the rename by itself.
  void RefuseOtherKinds() const {
    struct stat old {};
    if (::fstatat(folder_.fd, file_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return;
    if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode) && !S_ISDIR(old.st_mode)) {
      LeftAsItIs(Shown(), " is not a regular file");
    }
  }

  void Rename() {
    if (replaced_ != nullptr && Exchange()) return;
    if (::renameat(folder_.fd, temporary_.c_str(), folder_.fd, file_name_.c_str()) != 0) Fail();
    temporary_.clear();
    in_flight_.reset();
  }

  // Another program may save by rename in the moment between the last look and the rename,
  // and a plain rename would throw its save away. The names are swapped in one step
  // instead, and what comes out under the temporary name must be the file that was read:
  // then it goes; else it is put back and the file is left to the other program. False
  // where the file system cannot swap names: the plain rename then.
  bool Exchange() {
#ifdef RENAME_EXCHANGE
    const char* temporary = temporary_.c_str();
    const char* name = file_name_.c_str();
    if (::renameat2(folder_.fd, temporary, folder_.fd, name, RENAME_EXCHANGE) != 0) {
      if (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP) return false;
      Fail();
    }
    if (!StandsAsRead(folder_.fd, temporary_, *replaced_)) {
      if (::renameat2(folder_.fd, temporary, folder_.fd, name, RENAME_EXCHANGE) != 0) {
        // The other program's file stands under the temporary name: it must not be removed.
        const std::string kept = std::exchange(temporary_, std::string());
        in_flight_.reset();
        LeftAsItIs(replaced_->shown,
                   " changed while it was being beautified, and its new file "
                   "could not be put back; it is " +
                       kept);
      }
      LeftAsItIs(replaced_->shown, " changed while it was being beautified");
    }
    static_cast<void>(::unlinkat(folder_.fd, temporary, 0));
    temporary_.clear();
    in_flight_.reset();
    return true;
#else
    return false;
#endif
  }

#ifdef O_TMPFILE
  // A new target takes its name at once; an old one is replaced through a temporary name
  // held for the instant between the link and the rename, which come back to back.
  void NameUnnamed() {
    if (replaced_ != nullptr) ExpectUnchanged(folder_.fd, file_name_, *replaced_);
    struct stat old {};
    const bool exists = ::fstatat(folder_.fd, file_name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
    bool named = !exists && Link(file_.fd, folder_.fd, file_name_);
    int error = errno;
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
      const std::string temporary = TemporaryNameOf(ThisProcess());
      in_flight_.emplace(folder_.fd, temporary);
      bool linked = false;
      {
        const Naming naming;
        linked = Link(file_.fd, folder_.fd, temporary);
        if (linked) {
          temporary_ = temporary;
          Rename();
          named = true;
        }
      }
      if (!linked) {
        error = errno;
        in_flight_.reset();
        if (error == EEXIST) continue;
        break;
      }
    }
    if (!named) Fail(error);
    if (!file_.Close()) throw StreamWriteError(Shown());
  }
#else
  void NameUnnamed() { Fail(); }
#endif

  std::string target_;
  std::string file_name_;
  const ReplacedFile* replaced_;
  Descriptor folder_;  // first made, last closed
  Descriptor file_;
  bool unnamed_ = false;
  std::string temporary_;  // the name the file stands under while it has one of its own
  std::optional<InFlightName> in_flight_;
};
#endif

ReplacingFile::ReplacingFile(const std::string& name, unsigned new_permissions, TemporaryKind kind)
    : name_(name) {
  if (const int refused = RefusesWriting(name)) throw CreateFileError(name, refused);
  temporary_ = std::make_unique<Temporary>(name, -1, FileNamePart(name), new_permissions & 0777u,
                                           kind, nullptr);
}

#ifndef _WIN32
ReplacingFile::ReplacingFile(const std::string& name, const ReplacedFile& replaced,
                             TemporaryKind kind)
    : name_(name), replaced_(std::make_unique<ReplacedFile>(replaced)) {
  if (const int refused = RefusesWriting(name)) throw CreateFileError(replaced.shown, refused);
  temporary_ =
      std::make_unique<Temporary>(name, -1, FileNamePart(name), 0600u, kind, replaced_.get());
}

ReplacingFile::ReplacingFile(int folder, const std::string& file_name, const std::string& shown,
                             unsigned new_permissions)
    : name_(shown) {
  if (const int refused = RefusesWriting(folder, file_name)) throw CreateFileError(shown, refused);
  temporary_ = std::make_unique<Temporary>(shown, folder, file_name, new_permissions & 0777u,
                                           TemporaryKind::kUnnamedFirst, nullptr);
}

ReplacingFile::ReplacingFile(int folder, const std::string& file_name, const ReplacedFile& replaced)
    : name_(replaced.shown), replaced_(std::make_unique<ReplacedFile>(replaced)) {
  if (const int refused = RefusesWriting(folder, file_name)) {
    throw CreateFileError(replaced.shown, refused);
  }
  temporary_ = std::make_unique<Temporary>(replaced.shown, folder, file_name, 0600u,
                                           TemporaryKind::kUnnamedFirst, replaced_.get());
}
#endif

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
  return ResultPermissions(static_cast<unsigned>(info.st_mode));
#endif
}

}  // namespace quillmark
