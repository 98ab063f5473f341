// safe_rewrite: the least a program must do to write a result over each of its files
// safely, the floor of --in-place: reads the file, writes its bytes to a new file beside
// it, gives that the file's permission bits, flushes it to the disk and renames it over
// the file. The bytes stay as they are: only the cost of the file handling is measured.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

namespace quillmark {

namespace {

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t put = ::write(fd, data, size);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    data += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

bool ReadAll(int fd, std::size_t size, std::string& bytes) {
  bytes.resize(size);
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) break;
    have += static_cast<std::size_t>(got);
  }
  bytes.resize(have);
  return true;
}

bool Rewrite(const std::string& path, std::string& bytes) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  const bool read =
      ::fstat(fd, &info) == 0 && ReadAll(fd, static_cast<std::size_t>(info.st_size), bytes);
  ::close(fd);
  if (!read) return false;
  const std::string temporary = path + ".rewrite";
  const int out = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (out < 0) return false;
  const bool written = WriteAll(out, bytes.data(), bytes.size()) &&
                       ::fchmod(out, info.st_mode & 07777) == 0 && ::fsync(out) == 0;
  if (::close(out) != 0 || !written || ::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: safe_rewrite FILE...\n", stderr);
    return 2;
  }
  std::string bytes;
  for (int i = 1; i < argc; ++i) {
    if (!Rewrite(argv[i], bytes)) {
      std::fprintf(stderr, "safe_rewrite: cannot rewrite %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
