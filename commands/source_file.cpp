// Opening and reading a file by its name or from its folder.
#include "commands/source_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "commands/owned_descriptor.h"
#include "engine/error.h"

namespace quillmark {

OpenFolder::~OpenFolder() {
#ifndef _WIN32
  if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

int SourceFile::Open(int flags) const {
#ifdef _WIN32
  static_cast<void>(flags);
  errno = ENOSYS;
  return -1;
#else
  if (!folder_) return ::open(name_.c_str(), flags);
  return ::openat(folder_->Descriptor(), in_folder_.c_str(), flags | O_NOFOLLOW);
#endif
}

FileText ReadSource(const SourceFile& source, unsigned threads, char marked_byte,
                    std::uintmax_t limit) {
#ifndef _WIN32
  if (source.Folder() >= 0) {
    const std::string& name = source.Name();
    // Without blocking: a FIFO put in the page's place must not hold the run.
    const int descriptor = source.Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0) throw QuillmarkError("Cannot open file " + name);
    const OwnedDescriptor closer(descriptor);
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
      throw QuillmarkError("Cannot open file " + name);
    }
    return ReadOpenFile(descriptor, name, threads, marked_byte, limit);
  }
#endif
  return ReadFileOnThreads(source.Name(), threads, marked_byte, limit);
}

}  // namespace quillmark
