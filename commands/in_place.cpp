// In-place beautification: the file read through one descriptor that stays open, leased
// where the system allows it, and replaced only while it is still the file that was read.
#include "commands/in_place.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string_view>

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#endif

#include "commands/batch.h"
#include "commands/beautify_bytes.h"
#include "commands/file_write.h"
#include "commands/owned_descriptor.h"
#include "commands/parallel_read.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

namespace {

[[noreturn]] void LeftAsItIs(const std::string& shown, const std::string& why) {
  throw QuillmarkError(shown + why + "; left as it is");
}

// Renaming over a link would put a plain file in its place; the file it names is meant.
std::string ResolvedName(const std::string& source) {
  std::error_code no_link;
  if (!std::filesystem::is_symlink(source, no_link)) return source;
  std::error_code unresolved;
  const std::filesystem::path resolved = std::filesystem::canonical(source, unresolved);
  if (unresolved) throw QuillmarkError("Cannot open file " + source);
  return resolved.string();
}

// What the result of `bytes` is, and whether it may replace them; empty when nothing
// would change.
std::optional<std::string> ResultFor(const std::string& source, const std::string& bytes,
                                     const TBeautifySettings& settings,
                                     const std::optional<std::tm>& banner_moment,
                                     LineBreakChoice line_breaks,
                                     std::vector<UnmatchedConstruct>* unmatched,
                                     std::span<const LineRange> lines) {
  if (std::string refusal = RefusalOf(source, bytes); !refusal.empty()) {
    throw QuillmarkError(refusal);
  }
  // Given ranges, the whole result is made without banner and held to the promise below;
  // the lines taken from it are then its own or the file's.
  const std::string whole = BeautifyStreamed(
      bytes, settings, lines.empty() ? banner_moment : std::nullopt, line_breaks, unmatched);
  if (TraitsOf(settings.rules).changes_only_margins && whole != bytes) {
    // The rules promise to change margins, trailing blanks and line breaks only; a result
    // that breaks the promise is a fault of the program, and the user's file must not pay
    // for it.
    const std::string fault = MarginsOnlyFault(bytes, whole, line_breaks);
    if (!fault.empty()) throw QuillmarkError(source + " not replaced: " + fault);
  }
  std::string result = lines.empty() ? whole : TakeLines(bytes, whole, lines);
  if (result == bytes) return std::nullopt;
  return result;
}

#ifndef _WIN32
#ifdef F_SETLEASE
// Another program's open for writing breaks the lease and waits until it is let go: the
// run lets go at once, so that program never waits for it, and the lease no longer held
// refuses the file at the end. The signal names the descriptor (F_SETSIG); fcntl is safe in
// a handler.
void LetTheLeaseGo(int, siginfo_t* info, void*) {
  if (info != nullptr) static_cast<void>(::fcntl(info->si_fd, F_SETLEASE, F_UNLCK));
}

// A lease is broken by the signal SIGIO, whose default would end the program; a program
// that embeds this and handles SIGIO itself keeps its handler, and its writers wait.
void HandleLeaseBreakSignal() {
  static std::once_flag once;
  std::call_once(once, [] {
    struct sigaction old {};
    if (::sigaction(SIGIO, nullptr, &old) != 0) return;
    const bool ours_to_set = (old.sa_flags & SA_SIGINFO) == 0 &&
                             (old.sa_handler == SIG_DFL || old.sa_handler == SIG_IGN);
    if (!ours_to_set) return;
    struct sigaction handle {};
    handle.sa_sigaction = &LetTheLeaseGo;
    handle.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handle.sa_mask);
    static_cast<void>(::sigaction(SIGIO, &handle, nullptr));
  });
}
#endif

// A read lease on `fd`: true when held. A file another program holds open for writing is
// refused; where leases are not allowed (a network file system, another user's file
// without the privilege) the run goes on without.
bool TakeReadLease(int fd, const std::string& shown) {
#ifdef F_SETLEASE
  HandleLeaseBreakSignal();
  // The break's signal tells which descriptor it is for.
  if (::fcntl(fd, F_SETSIG, SIGIO) != 0) return false;
  if (::fcntl(fd, F_SETLEASE, F_RDLCK) == 0) return true;
  if (errno == EAGAIN) LeftAsItIs(shown, " is open for writing in another program");
#else
  static_cast<void>(fd);
  static_cast<void>(shown);
#endif
  return false;
}

#endif

}  // namespace

bool BeautifyInPlace(const SourceFile& page, const TBeautifySettings& settings,
                     const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                     std::vector<UnmatchedConstruct>* unmatched, std::span<const LineRange> lines) {
  const std::string& source = page.Name();
  const bool in_folder = page.Folder() >= 0;
  const std::string target = in_folder ? page.InFolder() : ResolvedName(source);
#ifdef _WIN32
  std::error_code kind_error;
  if (std::filesystem::exists(target, kind_error) &&
      !std::filesystem::is_regular_file(target, kind_error)) {
    LeftAsItIs(source, " is not a regular file");
  }
  const std::string bytes = ReadFileBytes(target);
  const std::optional<std::string> result =
      ResultFor(source, bytes, settings, banner_moment, line_breaks, unmatched, lines);
  if (!result) return false;
  WriteFileAtomically(target, *result);
  return true;
#else
  // Told before it is opened, so that a device is never opened and a FIFO never waited on.
  struct stat before {};
  const int looked = in_folder
                         ? ::fstatat(page.Folder(), target.c_str(), &before, AT_SYMLINK_NOFOLLOW)
                         : ::stat(target.c_str(), &before);
  if (looked != 0) throw QuillmarkError("Cannot open file " + source);
  if (!S_ISREG(before.st_mode)) LeftAsItIs(source, " is not a regular file");
  OwnedDescriptor file;
  file.fd = in_folder ? page.Open(O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                      : ::open(target.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0 || ::fstat(file.fd, &before) != 0) {
    throw QuillmarkError("Cannot open file " + source);
  }
  if (!S_ISREG(before.st_mode)) LeftAsItIs(source, " is not a regular file");
  if (before.st_nlink > 1) {
    LeftAsItIs(source, " has " + std::to_string(before.st_nlink) +
                           " hard links, and a new file in its place would part it from the "
                           "others (--save writes the result beside it)");
  }
  // Another user's file would become this user's: refused before any work, as the new
  // file's owner could not be set back.
  if (::geteuid() != 0 && before.st_uid != ::geteuid()) {
    LeftAsItIs(source, " belongs to another user or group than this run can give a new file");
  }
  ReplacedFile replaced;
  replaced.descriptor = file.fd;
  replaced.shown = source;
  replaced.leased = TakeReadLease(file.fd, source);
  // Taken after the lease: from here on, a writer either breaks the lease or shows in
  // these.
  if (::fstat(file.fd, &before) != 0) throw QuillmarkError("Cannot open file " + source);
  replaced.device = static_cast<unsigned long long>(before.st_dev);
  replaced.inode = static_cast<unsigned long long>(before.st_ino);
  replaced.size = static_cast<unsigned long long>(before.st_size);
  replaced.modified_seconds = static_cast<long long>(before.st_mtim.tv_sec);
  replaced.modified_nanoseconds = static_cast<long long>(before.st_mtim.tv_nsec);
  const std::string bytes = ReadOnFrom(file.fd, source);
  const std::optional<std::string> result =
      ResultFor(source, bytes, settings, banner_moment, line_breaks, unmatched, lines);
  if (!result) return false;
  std::unique_ptr<ReplacingFile> replacing =
      in_folder ? std::make_unique<ReplacingFile>(page.Folder(), target, replaced)
                : std::make_unique<ReplacingFile>(target, replaced);
  replacing->Write(*result);
  replacing->Commit();
  return true;
#endif
}

}  // namespace quillmark
