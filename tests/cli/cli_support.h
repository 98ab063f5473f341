// Running the built quillmark-cli with given arguments, input and environment, and catching
// how it ended.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark {

/// How one run of quillmark-cli ended, and what it wrote.
struct Outcome {
  int exit_code = -1;  ///< -1 when the program did not exit by itself
  int signal = 0;      ///< the signal that ended it, if one did
  std::string out;     ///< standard output, unless `CliRun::StdoutTo` sent it elsewhere
  std::string err;
  /// The most memory the program held at once (resident), or what this process held when it
  /// started the program, if that was more.
  std::size_t peak_bytes = 0;
};

/// One run of quillmark-cli: its arguments, then what it gets besides them, then `Run`.
/// The program runs in the C locale, its streams through files of a private folder,
/// spawned directly rather than through a shell, so that a crash shows as the signal it was
/// and no argument needs quoting.
class CliRun {
 public:
  explicit CliRun(std::vector<std::string> args) : args_(std::move(args)) {}

  /// The program run instead of quillmark-cli, a build of it with other internal limits.
  CliRun& Program(std::string path) {
    program_ = std::move(path);
    return *this;
  }
  /// The bytes on standard input; none unless given.
  CliRun& Input(std::string bytes) {
    input_ = std::move(bytes);
    return *this;
  }
  /// SOURCE_DATE_EPOCH, as given (an empty value too); unset unless given.
  CliRun& Epoch(std::string seconds) {
    epoch_ = std::move(seconds);
    return *this;
  }
  /// The working folder; the test's own unless given.
  CliRun& In(std::filesystem::path folder) {
    folder_ = std::move(folder);
    return *this;
  }
  /// A file read as standard input instead of the input bytes.
  CliRun& StdinFrom(std::string path) {
    stdin_path_ = std::move(path);
    return *this;
  }
  /// Where standard output goes instead of `Outcome::out`.
  CliRun& StdoutTo(std::string path) {
    stdout_path_ = std::move(path);
    return *this;
  }

  /// Standard descriptor `fd` (0, 1 or 2) closed in the program instead of opened on a file.
  CliRun& Closed(int fd) {
    closed_.push_back(fd);
    return *this;
  }
  /// Resource limits for the program as prlimit(1) takes them ("--as=200000000"); the
  /// program is started through prlimit, which takes its place.
  CliRun& Limits(std::vector<std::string> options) {
    limits_ = std::move(options);
    return *this;
  }

  /// The program runs as the user `uid` and the group `gid` alone, without root's
  /// privileges, started through setpriv(1), which takes its place.
  CliRun& As(unsigned uid, unsigned gid) {
    user_ = {uid, gid};
    return *this;
  }

  [[nodiscard]] Outcome Run() const;

 private:
  std::vector<std::string> args_;
  std::string program_ = QUILLMARK_CLI;
  std::string input_;
  std::optional<std::string> epoch_;
  std::filesystem::path folder_;
  std::string stdin_path_;
  std::string stdout_path_;
  std::vector<int> closed_;
  std::vector<std::string> limits_;
  std::optional<std::pair<unsigned, unsigned>> user_;
};

/// True when this test runs as root and setpriv(1) is there to run a program as another
/// user.
[[nodiscard]] bool CanRunAsAnotherUser();

/// True when this build runs under AddressSanitizer, whose shadow memory ignores
/// address-space limits.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderAddressSanitizer = true;
#else
inline constexpr bool kUnderAddressSanitizer = false;
#endif

/// True when prlimit(1) is there to start a program under limits.
[[nodiscard]] bool CanLimit();

/// The blank-separated words of `text`, for arguments written as one line.
[[nodiscard]] std::vector<std::string> Words(std::string_view text);

}  // namespace quillmark
