// linesplit: the cheapest program that does the CLI's line handling: reads a file with
// read(), cuts it at LF and writes every line followed by CR LF to standard output.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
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

}  // namespace

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: linesplit FILE\n", stderr);
    return 2;
  }
  const int fd = ::open(argv[1], O_RDONLY);
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) {
    std::fprintf(stderr, "linesplit: cannot open %s\n", argv[1]);
    return 1;
  }
  std::string bytes(static_cast<std::size_t>(info.st_size), '\0');
  std::size_t have = 0;
  while (have < bytes.size()) {
    const ssize_t got = ::read(fd, bytes.data() + have, bytes.size() - have);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    have += static_cast<std::size_t>(got);
  }
  ::close(fd);
  bytes.resize(have);

  std::string out;
  out.reserve(bytes.size() + bytes.size() / 8 + 2);
  std::size_t from = 0;
  while (from < bytes.size()) {
    const void* lf = std::memchr(bytes.data() + from, '\n', bytes.size() - from);
    std::size_t stop =
        lf ? static_cast<std::size_t>(static_cast<const char*>(lf) - bytes.data()) : bytes.size();
    const std::size_t next = stop + 1;
    if (stop > from && bytes[stop - 1] == '\r') --stop;  // CR LF input keeps one break
    out.append(bytes, from, stop - from);
    out.append("\r\n");
    from = next;
  }
  if (!WriteAll(STDOUT_FILENO, out.data(), out.size())) {
    std::fputs("linesplit: write error\n", stderr);
    return 1;
  }
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
