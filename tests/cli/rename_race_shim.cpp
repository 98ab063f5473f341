// Preloaded into quillmark-cli by a test: just before the run's first rename onto the file
// named in QUILLMARK_TEST_SAVED_BY_RENAME, another program saves that file as editors do,
// by writing a new file beside it and renaming it over the name. So the moment between the
// run's last look at the file and its rename is as wide as a test needs. With
// QUILLMARK_TEST_PAUSE_BEFORE_RENAME (milliseconds), each rename waits that long first, so
// that a temporary name stands while another run looks at the folder.
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void PauseIfAsked() {
  if (const char* pause = std::getenv("QUILLMARK_TEST_PAUSE_BEFORE_RENAME")) {
    ::usleep(static_cast<useconds_t>(std::atoi(pause)) * 1000);
  }
}

void EditorSavesBefore(const char* renamed_to) {
  PauseIfAsked();
  static bool saved = false;
  const char* target = std::getenv("QUILLMARK_TEST_SAVED_BY_RENAME");
  if (saved || target == nullptr || renamed_to == nullptr) return;
  const char* base = std::strrchr(target, '/');
  base = base == nullptr ? target : base + 1;
  const char* to_base = std::strrchr(renamed_to, '/');
  to_base = to_base == nullptr ? renamed_to : to_base + 1;
  if (std::strcmp(base, to_base) != 0) return;
  saved = true;
  const std::string side = std::string(target) + "~";
  const int fd = ::open(side.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char kSave[] = "the editor's save\r\n";
  const bool written =
      ::write(fd, kSave, sizeof kSave - 1) == static_cast<ssize_t>(sizeof kSave - 1);
  ::close(fd);
  if (written) static_cast<void>(std::rename(side.c_str(), target));
}

}  // namespace

extern "C" int renameat(int from_folder, const char* from, int to_folder, const char* to) {
  EditorSavesBefore(to);
  using Real = int (*)(int, const char*, int, const char*);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat"));
  return real(from_folder, from, to_folder, to);
}

extern "C" int renameat2(int from_folder, const char* from, int to_folder, const char* to,
                         unsigned int flags) {
  EditorSavesBefore(to);
  using Real = int (*)(int, const char*, int, const char*, unsigned int);
  static const auto real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "renameat2"));
  return real(from_folder, from, to_folder, to, flags);
}
