// Temporary file names that carry their maker, and the removal of those whose maker is gone.
#include "commands/temporary_names.h"

#ifndef _WIN32
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#endif

namespace quillmark {

#ifndef _WIN32
namespace {

std::string FileText(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) return {};
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// True when /proc/self is this very process: in a process namespace that shares another
// one's /proc it is some other process, or none, and what /proc says of processes is about
// processes this one cannot tell apart.
bool ProcIsOurs() {
  char link[32] = {};
  const ssize_t size = ::readlink("/proc/self", link, sizeof link - 1);
  return size > 0 && std::string_view(link, static_cast<std::size_t>(size)) ==
                         std::to_string(static_cast<long long>(::getpid()));
}

// When this system started, in seconds since 1970; 0 when it does not say.
long long BootTime();

// The boot of the machine and the process namespace: within them a process id and a start
// time name one process. Hashed to a fixed width, since only equality counts. A container
// that hides the boot's id still shows when the system started, which names the boot as
// well. All zero, which no later run takes for its own, when /proc is not this process's.
std::string ThisSystem() {
  std::string boot = FileText("/proc/sys/kernel/random/boot_id");
  if (boot.empty() && BootTime() > 0) boot = "btime " + std::to_string(BootTime());
  struct stat space {};
  if (boot.empty() || !ProcIsOurs() || ::stat("/proc/self/ns/pid", &space) != 0) {
    return std::string(16, '0');
  }
  std::uint64_t hash = 14695981039346656037ULL;  // FNV-1a
  const std::string key =
      boot + ':' + std::to_string(space.st_dev) + ':' + std::to_string(space.st_ino);
  for (const char c : key) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ULL;
  }
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4)
    text[static_cast<std::size_t>(i)] = "0123456789abcdef"[hash & 15];
  if (text == std::string(16, '0')) text[15] = '1';
  return text;
}

// The start time of a process from its stat line: the 22nd field, counted after the name,
// which may hold blanks and parentheses of its own.
std::optional<unsigned long long> StartTimeOf(const std::string& stat_line) {
  const std::size_t name_end = stat_line.rfind(')');
  if (name_end == std::string::npos) return std::nullopt;
  std::size_t at = name_end + 1;
  for (int field = 3; field <= 22; ++field) {
    at = stat_line.find_first_not_of(' ', at);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = std::min(stat_line.find(' ', at), stat_line.size());
    if (field == 22) {
      unsigned long long start = 0;
      const auto [stop, error] =
          std::from_chars(stat_line.data() + at, stat_line.data() + end, start);
      if (error != std::errc() || stop != stat_line.data() + end) return std::nullopt;
      return start;
    }
    at = end;
  }
  return std::nullopt;
}

// When this system started, in seconds since 1970; 0 when it does not say.
long long BootTime() {
  const std::string stat = FileText("/proc/stat");
  const std::size_t at = stat.find("\nbtime ");
  if (at == std::string::npos) return 0;
  long long seconds = 0;
  const char* begin = stat.data() + at + 7;
  std::from_chars(begin, stat.data() + stat.size(), seconds);
  return seconds;
}

bool AllDigits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& number) {
  if (!AllDigits(text) || text.size() > 19) return false;
  return std::from_chars(text.data(), text.data() + text.size(), number).ec == std::errc();
}

// The maker of a temporary file is gone for certain: it ran here, and no process runs under
// its id that started when it did.
bool MakerIsGone(const TemporaryMaker& maker) {
  if (maker.system != ThisProcess().system || maker.system == std::string(16, '0')) return false;
  // Liveness cannot be told where /proc shows another namespace's processes.
  if (!ProcIsOurs()) return false;
  if (maker.pid <= 0) return false;
  if (const std::optional<TemporaryMaker> running = RunningProcess(maker.pid)) {
    return running->start != maker.start;
  }
  // Unreadable is not gone: /proc may hide other users' processes.
  return ::kill(static_cast<pid_t>(maker.pid), 0) != 0 && errno == ESRCH;
}

}  // namespace

const TemporaryMaker& ThisProcess() {
  static const TemporaryMaker self = [] {
    TemporaryMaker maker;
    maker.system = ThisSystem();
    maker.pid = static_cast<long long>(::getpid());
    maker.start = StartTimeOf(FileText("/proc/self/stat")).value_or(0);
    return maker;
  }();
  return self;
}

std::optional<TemporaryMaker> RunningProcess(long long pid) {
  const std::optional<unsigned long long> start =
      StartTimeOf(FileText("/proc/" + std::to_string(pid) + "/stat"));
  if (!start) return std::nullopt;
  return TemporaryMaker{ThisProcess().system, pid, *start};
}

std::string TemporaryNameOf(const TemporaryMaker& maker) {
  static std::atomic<unsigned long> counter{0};
  thread_local std::mt19937_64 generator{std::random_device{}()};
  std::string name(kTemporaryPrefix);
  name += maker.system;
  name += '-' + std::to_string(maker.pid);
  name += '-' + std::to_string(maker.start);
  name += '-' + std::to_string(counter.fetch_add(1));
  name += '-' + std::to_string(generator() % 1000000000ULL);
  name += ".tmp";
  return name;
}

std::optional<TemporaryMaker> MakerOf(std::string_view file_name) {
  if (!file_name.starts_with(kTemporaryPrefix) || !file_name.ends_with(".tmp")) {
    return std::nullopt;
  }
  file_name.remove_prefix(kTemporaryPrefix.size());
  file_name.remove_suffix(4);
  std::string_view parts[5];
  for (int i = 0; i < 5; ++i) {
    const std::size_t dash = file_name.find('-');
    if ((dash == std::string_view::npos) != (i == 4)) return std::nullopt;
    parts[i] = file_name.substr(0, dash);
    file_name.remove_prefix(i == 4 ? file_name.size() : dash + 1);
  }
  TemporaryMaker maker;
  maker.system = std::string(parts[0]);
  if (maker.system.size() != 16 ||
      maker.system.find_first_not_of("0123456789abcdef") != std::string::npos) {
    return std::nullopt;
  }
  unsigned long long ignored = 0;
  if (!ParseNumber(parts[1], maker.pid) || !ParseNumber(parts[2], maker.start) ||
      !ParseNumber(parts[3], ignored) || !ParseNumber(parts[4], ignored)) {
    return std::nullopt;
  }
  return maker;
}

void RemoveStaleTemporariesOnce(int folder) {
  struct stat self {};
  if (::fstat(folder, &self) != 0) return;
  {
    static std::mutex mutex;
    static std::set<std::pair<dev_t, ino_t>> seen;
    const std::lock_guard lock(mutex);
    if (!seen.emplace(self.st_dev, self.st_ino).second) return;
  }
  RemoveStaleTemporaries(folder);
}

void RemoveStaleTemporaries(int folder) {
  const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (listing < 0) return;
  DIR* entries = ::fdopendir(listing);
  if (entries == nullptr) {
    ::close(listing);
    return;
  }
  static const long long boot_time = BootTime();
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view name(entry->d_name);
    if (!name.starts_with(kTemporaryPrefix) || !name.ends_with(".tmp")) continue;
    struct stat info {};
    if (::fstatat(folder, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(info.st_mode)) {
      continue;
    }
    // Only a name of the exact form this program gives now, of a file this user owns: any
    // other (a user's own ".quillmark-2019-01-01.tmp", another user's file) is not ours to
    // remove.
    const std::optional<TemporaryMaker> maker = MakerOf(name);
    if (!maker || info.st_uid != ::geteuid()) continue;
    const bool gone = MakerIsGone(*maker);
    // A file last written before this system started has no maker left on it, whatever
    // system the name says made it.
    const bool before_boot = boot_time > 0 && info.st_mtime < boot_time;
    if (gone || before_boot) static_cast<void>(::unlinkat(folder, entry->d_name, 0));
  }
  ::closedir(entries);
}
#endif

}  // namespace quillmark
