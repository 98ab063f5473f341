// Files and streams read whole, and whole texts written.
#include "engine/file_bytes.h"

#include <sys/stat.h>
#include <cstdint>
#include <memory>

#include "engine/error.h"

namespace quillmark {

std::optional<std::string> ReadAllBytes(std::FILE* stream) {
  std::string bytes;
  // A size beyond any memory is no size to reserve: the reads find out what is there.
  struct stat info {};
  if (::fstat(::fileno(stream), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
      static_cast<std::uintmax_t>(info.st_size) < (std::uintmax_t{1} << 40)) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, got);
  if (std::ferror(stream)) return std::nullopt;
  return bytes;
}

std::string ReadFileBytes(const std::string& name) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "rb"),
                                                             &std::fclose);
  std::optional<std::string> bytes;
  if (file) bytes = ReadAllBytes(file.get());
  if (!bytes) throw QuillmarkError("Cannot open file " + name);
  return *std::move(bytes);
}

bool WriteAllBytes(std::FILE* stream, std::string_view bytes) {
  return std::fwrite(bytes.data(), 1, bytes.size(), stream) == bytes.size() &&
         std::fflush(stream) == 0;
}

}  // namespace quillmark
