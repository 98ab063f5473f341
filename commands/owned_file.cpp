// Reading a small file found above a page: its owner, its kind and its size first.
#include "commands/owned_file.h"

#include <sys/stat.h>

#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "commands/owned_descriptor.h"
#include "engine/error.h"
#include "engine/file_bytes.h"

namespace quillmark {

namespace {

#ifndef _WIN32
bool Trusted(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

std::string PassedOver(const std::string& name, const struct stat& info) {
  return "ignoring " + name + ", which belongs to user " + std::to_string(info.st_uid) +
         ", neither this user nor root";
}
#endif

[[maybe_unused]] std::string TooLarge(const std::string& name, std::size_t limit) {
  return name + " is larger than " + std::to_string(limit >> 10) + " KiB";
}

}  // namespace

std::optional<unsigned long> UntrustedOwner(const std::string& name) {
#ifdef _WIN32
  static_cast<void>(name);
  return std::nullopt;
#else
  struct stat info {};
  if (::lstat(name.c_str(), &info) != 0) return std::nullopt;
  if (!Trusted(info)) return info.st_uid;
  if (S_ISLNK(info.st_mode) && ::stat(name.c_str(), &info) == 0 && !Trusted(info)) {
    return info.st_uid;
  }
  return std::nullopt;
#endif
}

OwnedFile ReadOwnedFile(const std::string& name, std::size_t limit, FileTrust trust) {
  OwnedFile refused;
#ifdef _WIN32
  static_cast<void>(trust);
  try {
    refused.bytes = ReadFileBytes(name, limit);
  } catch (const QuillmarkError& error) {
    refused.error = error.what();
  }
  return refused;
#else
  struct stat info {};
  if (trust == FileTrust::kOwnUserOrRoot && ::lstat(name.c_str(), &info) == 0 && !Trusted(info)) {
    refused.note = PassedOver(name, info);
    return refused;
  }
  OwnedDescriptor file;
  file.fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
    refused.error = "Cannot open file " + name;
    return refused;
  }
  if (trust == FileTrust::kOwnUserOrRoot && !Trusted(info)) {
    refused.note = PassedOver(name, info);
    return refused;
  }
  if (!S_ISREG(info.st_mode)) {
    refused.error = name + " is not a regular file";
    return refused;
  }
  // One byte past the limit tells a file that is too large, whatever its size said.
  std::string bytes(limit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      refused.error = "Cannot open file " + name;
      return refused;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  if (got > limit) {
    refused.error = TooLarge(name, limit);
    return refused;
  }
  bytes.resize(got);
  refused.bytes = std::move(bytes);
  return refused;
#endif
}

}  // namespace quillmark
