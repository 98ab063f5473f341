// A file descriptor that one scope owns, so that every path out of it closes the file.
#pragma once

#ifndef _WIN32
#include <unistd.h>

namespace quillmark {

/// A POSIX descriptor closed when its owner goes; -1 holds none.
struct OwnedDescriptor {
  OwnedDescriptor() = default;
  explicit OwnedDescriptor(int descriptor) : fd(descriptor) {}
  OwnedDescriptor(const OwnedDescriptor&) = delete;
  OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
  ~OwnedDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

}  // namespace quillmark
#endif
