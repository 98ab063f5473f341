// Saving a file. A save goes to a temporary file first, so that a failure part-way (a full
// disk, an immutable target) leaves the old target as it was.
#include "commands/file_io.h"

#include <sys/stat.h>
#include <atomic>
#include <cerrno>
#include <cstdio>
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

#include "commands/target_name.h"
#include "engine/error.h"

namespace quillmark {

namespace {

#ifdef _WIN32
using FileSize = unsigned int;
int OpenNew(const std::string& name) {
  return _open(name.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
}
long long WriteSome(int fd, const char* data, std::size_t size) {
  return _write(fd, data, static_cast<FileSize>(size > (1u << 30) ? (1u << 30) : size));
}
int Flush(int fd) { return _commit(fd); }
int Close(int fd) { return _close(fd); }
int Unlink(const std::string& name) { return _unlink(name.c_str()); }
int ProcessId() { return _getpid(); }
bool Replace(const std::string& from, const std::string& to) {
  return MoveFileExA(from.c_str(), to.c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}
void KeepPermissions(int, const std::string&) {}
// MoveFileEx refuses a read-only target by itself.
bool RefusesWriting(const std::string&) { return false; }
#else
int OpenNew(const std::string& name) {
  // 0666: the kernel takes the umask off, so a new target gets the user's usual bits.
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}
long long WriteSome(int fd, const char* data, std::size_t size) { return ::write(fd, data, size); }
int Flush(int fd) { return ::fsync(fd); }
int Close(int fd) { return ::close(fd); }
int Unlink(const std::string& name) { return ::unlink(name.c_str()); }
int ProcessId() { return static_cast<int>(::getpid()); }
bool Replace(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}
// A replaced target keeps the bits its owner gave it. Best effort: a file system without
// permission bits refuses fchmod, and the save is still good.
void KeepPermissions(int fd, const std::string& target) {
  struct stat old {};
  if (::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
    static_cast<void>(::fchmod(fd, old.st_mode & 07777));
  }
}
// A read-only target is not replaced, as it would not be when written in place; a rename
// alone would replace it, since only the folder's rights count for that.
bool RefusesWriting(const std::string& target) {
  return ::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0;
}
#endif

// A name no other save of this or another process uses at the same moment; O_EXCL settles
// the rare clash.
std::string TemporaryName(const std::string& folder) {
  static std::atomic<unsigned long> counter{0};
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name = folder;
  name += kTemporaryPrefix;
  name += std::to_string(ProcessId());
  name += '-';
  name += std::to_string(counter.fetch_add(1));
  name += '-';
  name += std::to_string(generator() % 1000000000ULL);
  name += ".tmp";
  return name;
}

// Owns the temporary file until it has been renamed: every other way out removes it.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& target) {
    const std::string folder = FolderPart(target);
    for (int attempt = 0; attempt < 100 && fd_ < 0; ++attempt) {
      name_ = TemporaryName(folder);
      fd_ = OpenNew(name_);
      if (fd_ < 0 && errno != EEXIST) break;
    }
    if (fd_ < 0) throw QuillmarkError("Cannot create file " + target);
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) static_cast<void>(Close(fd_));
    if (!renamed_) static_cast<void>(Unlink(name_));
  }

  [[nodiscard]] int Descriptor() const { return fd_; }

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
    const bool flushed = Flush(fd_) == 0;
    const bool closed = Close(fd_) == 0;
    fd_ = -1;
    if (!flushed || !closed) throw QuillmarkError("Stream write error");
  }

  void RenameTo(const std::string& target) {
    if (!Replace(name_, target)) throw QuillmarkError("Cannot create file " + target);
    renamed_ = true;
  }

 private:
  std::string name_;
  int fd_ = -1;
  bool renamed_ = false;
};

}  // namespace

class ReplacingFile::Temporary : public TemporaryFile {
 public:
  using TemporaryFile::TemporaryFile;
};

ReplacingFile::ReplacingFile(const std::string& name) : name_(name) {
  if (RefusesWriting(name)) throw QuillmarkError("Cannot create file " + name);
  temporary_ = std::make_unique<Temporary>(name);
  KeepPermissions(temporary_->Descriptor(), name);
}

ReplacingFile::~ReplacingFile() = default;

void ReplacingFile::Write(std::string_view bytes) { temporary_->WriteAll(bytes); }

void ReplacingFile::Commit() {
  temporary_->Finish();
  // The bytes are on the disk before the name moves, so after a crash the target is either
  // the old file or the whole new one. The folder itself is not synced: that would only make
  // the new name durable sooner, at the price of a second disk flush per file.
  temporary_->RenameTo(name_);
}

void WriteFileAtomically(const std::string& name, std::string_view bytes) {
  ReplacingFile file(name);
  file.Write(bytes);
  file.Commit();
}

}  // namespace quillmark
