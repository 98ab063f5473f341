// Files and streams read whole, and whole texts written.
#include "engine/file_bytes.h"

#include <sys/stat.h>
#include <algorithm>
#include <cstdint>
#include <memory>

#include "engine/error.h"

namespace quillmark {

namespace {

// The limit as a message gives it: "1 GiB", "64 KiB", "100 bytes".
std::string LimitText(std::uintmax_t limit) {
  if (limit >= (1u << 30) && limit % (1u << 30) == 0) return std::to_string(limit >> 30) + " GiB";
  if (limit >= (1u << 20) && limit % (1u << 20) == 0) return std::to_string(limit >> 20) + " MiB";
  if (limit >= (1u << 10) && limit % (1u << 10) == 0) return std::to_string(limit >> 10) + " KiB";
  return std::to_string(limit) + " bytes";
}

[[noreturn]] void ThrowTooLarge(std::string_view name, std::uintmax_t limit) {
  throw QuillmarkError(std::string(name) + " is too large (more than " + LimitText(limit) + ")");
}

}  // namespace

std::optional<std::string> ReadAllBytes(std::FILE* stream, std::string_view name,
                                        std::uintmax_t limit) {
  std::string bytes;
  struct stat info {};
  if (::fstat(::fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // What is left of the file from where the stream stands.
    const long at = std::ftell(stream);
    const auto left = static_cast<std::uintmax_t>(info.st_size) -
                      (at > 0 ? std::min(static_cast<std::uintmax_t>(at),
                                         static_cast<std::uintmax_t>(info.st_size))
                              : 0);
    if (left > limit) ThrowTooLarge(name, limit);
    bytes.reserve(static_cast<std::size_t>(left));
  }
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) {
    // A device or a pipe tells no size: /dev/zero would fill the memory.
    if (bytes.size() + got > limit) ThrowTooLarge(name, limit);
    bytes.append(chunk, got);
  }
  if (std::ferror(stream)) return std::nullopt;
  return bytes;
}

std::string ReadFileBytes(const std::string& name, std::uintmax_t limit) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                             &std::fclose);
  std::optional<std::string> bytes;
  if (file) bytes = ReadAllBytes(file.get(), name, limit);
  if (!bytes) throw QuillmarkError("Cannot open file " + name);
  return *std::move(bytes);
}

bool WriteAllBytes(std::FILE* stream, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

}  // namespace quillmark
