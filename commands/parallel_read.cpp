// Files read in stretches on several threads.
#include "commands/parallel_read.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>

#include "commands/owned_descriptor.h"
#include "commands/parallel_run.h"
#include "engine/error.h"

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace quillmark {

namespace {

// Below this many bytes a thread's stretch of a file is read faster by the thread that
// already reads the rest.
constexpr std::uintmax_t kSmallestRead = std::uintmax_t{1} << 20;

#ifndef _WIN32
// What tells a file that changed while it was read from one that did not.
bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

[[noreturn]] void ThrowChanged(std::string_view name) {
  throw QuillmarkError(std::string(name) + " changed while it was read");
}

// Reads `size` bytes at `offset` into `to`; false when the file ended first.
bool ReadAt(int descriptor, char* to, std::size_t size, std::uintmax_t offset,
            std::string_view name) {
  while (size > 0) {
    const ssize_t got = ::pread(descriptor, to, std::min<std::size_t>(size, std::size_t{1} << 30),
                                static_cast<off_t>(offset));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw QuillmarkError("Cannot open file " + std::string(name));
    if (got == 0) return false;
    to += got;
    size -= static_cast<std::size_t>(got);
    offset += static_cast<std::uintmax_t>(got);
  }
  return true;
}
#endif

}  // namespace

std::optional<FileText> ReadRegularFile(int descriptor, std::uintmax_t offset,
                                        std::string_view name, unsigned threads, char marked_byte,
                                        std::uintmax_t limit) {
#ifdef _WIN32
  static_cast<void>(descriptor), static_cast<void>(offset), static_cast<void>(name);
  static_cast<void>(threads), static_cast<void>(marked_byte), static_cast<void>(limit);
  return std::nullopt;
#else
  struct stat before {};
  if (threads < 2 || ::fstat(descriptor, &before) != 0 || !S_ISREG(before.st_mode)) {
    return std::nullopt;
  }
  const auto file_size = static_cast<std::uintmax_t>(before.st_size);
  const std::uintmax_t left = file_size > offset ? file_size - offset : 0;
  if (left > limit) return std::nullopt;
  const std::size_t readers = std::min<std::uintmax_t>(threads, left / kSmallestRead);
  if (readers < 2) return std::nullopt;
  const auto size = static_cast<std::size_t>(left);
  // Left unset: each thread's pages are first touched by its own read.
  std::unique_ptr<char[]> bytes(new char[size + 1]);
  const std::size_t stretch = size / readers;
  // Each thread looks at the bytes of its stretch while they are fresh in its cache.
  std::atomic<bool> holds_nul{false};
  std::atomic<bool> marked{false};
  RunThreads(static_cast<unsigned>(readers)).Run(readers, [&](std::size_t k) {
    const std::size_t from = stretch * k;
    const std::size_t to = k + 1 == readers ? size : from + stretch;
    if (!ReadAt(descriptor, bytes.get() + from, to - from, offset + from, name)) {
      ThrowChanged(name);
    }
    if (std::memchr(bytes.get() + from, '\0', to - from) != nullptr) holds_nul = true;
    if (marked_byte != '\0' && std::memchr(bytes.get() + from, marked_byte, to - from) != nullptr) {
      marked = true;
    }
  });
  // A file that grew, or was written to, while it was read would be half old, half new.
  struct stat after {};
  char more = 0;
  if (::fstat(descriptor, &after) != 0 || !SameFile(before, after) ||
      ReadAt(descriptor, &more, 1, offset + size, name)) {
    ThrowChanged(name);
  }
  return FileText(std::move(bytes), size, holds_nul, marked_byte, marked);
#endif
}

std::optional<FileText> ReadRegularStream(std::FILE* stream, std::string_view name,
                                          unsigned threads, char marked_byte,
                                          std::uintmax_t limit) {
#ifdef _WIN32
  static_cast<void>(stream), static_cast<void>(name), static_cast<void>(threads);
  static_cast<void>(marked_byte), static_cast<void>(limit);
  return std::nullopt;
#else
  const int descriptor = ::fileno(stream);
  const off_t at = ::lseek(descriptor, 0, SEEK_CUR);
  if (at < 0) return std::nullopt;  // a pipe or a terminal
  std::optional<FileText> text = ReadRegularFile(descriptor, static_cast<std::uintmax_t>(at), name,
                                                 threads, marked_byte, limit);
  // The stream stands at its end, as after any read of it.
  if (text) ::lseek(descriptor, 0, SEEK_END);
  return text;
#endif
}

#ifndef _WIN32
FileText ReadOpenFile(int descriptor, const std::string& name, unsigned threads, char marked_byte,
                      std::uintmax_t limit) {
  if (std::optional<FileText> text =
          ReadRegularFile(descriptor, 0, name, threads, marked_byte, limit)) {
    return *std::move(text);
  }
  // The file already open is read on: a FIFO or a device named as a file gives its bytes
  // to one open only, and a second would wait for a writer that is gone.
  return FileText(ReadOnFrom(descriptor, name, limit), marked_byte);
}

std::string ReadOnFrom(int descriptor, const std::string& name, std::uintmax_t limit) {
  const int copy = ::dup(descriptor);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> stream(
      copy >= 0 ? ::fdopen(copy, "rb") : nullptr, &std::fclose);
  if (!stream && copy >= 0) ::close(copy);
  std::optional<std::string> bytes;
  if (stream) bytes = ReadAllBytes(stream.get(), name, limit);
  if (!bytes) throw QuillmarkError("Cannot open file " + name);
  return *std::move(bytes);
}
#endif

FileText ReadFileOnThreads(const std::string& name, unsigned threads, char marked_byte,
                           std::uintmax_t limit) {
#ifndef _WIN32
  if (threads > 1) {
    const OwnedDescriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.fd < 0) throw QuillmarkError("Cannot open file " + name);
    return ReadOpenFile(file.fd, name, threads, marked_byte, limit);
  }
#endif
  return FileText(ReadFileBytes(name, limit), marked_byte);
}

}  // namespace quillmark
