// Temporary file names that say which process made them, and the removal of those whose
// maker is gone, which a kill that no handler sees leaves behind.
#include "commands/temporary_names.h"

#ifndef _WIN32
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

TEST(TemporaryNameOf, SaysItsMakerAndIsNeverTheSameTwice) {
  const TemporaryMaker& self = ThisProcess();
  EXPECT_EQ(self.pid, static_cast<long long>(::getpid()));
  EXPECT_EQ(self.system.size(), 16u);
  const std::optional<TemporaryMaker> running = RunningProcess(self.pid);
  ASSERT_TRUE(running.has_value());
  EXPECT_EQ(running->start, self.start);
  const std::string first = TemporaryNameOf(self);
  const std::string second = TemporaryNameOf(self);
  EXPECT_NE(first, second);
  EXPECT_TRUE(first.starts_with(kTemporaryPrefix) && first.ends_with(".tmp")) << first;
  const std::optional<TemporaryMaker> maker = MakerOf(first);
  ASSERT_TRUE(maker.has_value()) << first;
  EXPECT_EQ(maker->system, self.system);
  EXPECT_EQ(maker->pid, self.pid);
  EXPECT_EQ(maker->start, self.start);
  for (const char* other :
       {".quillmark-1-2-3.tmp", ".quillmark-notes.tmp", "page.asp",
        ".quillmark-0123456789abcdef-1-2-3-4.txt", ".quillmark-0123456789ABCDEF-1-2-3-4.tmp",
        ".quillmark-0123456789abcdef-1-2-3.tmp", ".quillmark-0123456789abcdef-1-x-3-4.tmp"}) {
    SCOPED_TRACE(other);
    EXPECT_FALSE(MakerOf(other).has_value());
  }
}

// A process id that is free now: a child's, once it has ended and been reaped.
long long EndedProcess() {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  int status = 0;
  ::waitpid(child, &status, 0);
  return child;
}

void Touch(const std::string& name, bool before_boot) {
  WriteBytes(name, "a part of a page");
  if (!before_boot) return;
  const timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

// Only what is certainly stale goes: a file whose maker ran here and is gone, or one last
// written before the system started. Files of a process that runs, of another system or of
// another kind stay.
TEST(RemoveStaleTemporaries, OnlyThoseWhoseMakerIsGone) {
  const TemporaryMaker& self = ThisProcess();
  TemporaryMaker ended = self;
  ended.pid = EndedProcess();
  TemporaryMaker reused = self;  // this process's id, with another start time
  reused.start = self.start + 1;
  TemporaryMaker elsewhere = self;
  elsewhere.system = self.system == "ffffffffffffffff" ? "eeeeeeeeeeeeeeee" : "ffffffffffffffff";
  elsewhere.pid = EndedProcess();
  struct Case {
    const char* name;
    std::string file_name;
    bool before_boot;
    bool removed;
    bool another_users = false;  ///< owned by uid 1000 (made only as root)
  };
  const Case cases[] = {
      {"a maker that ended", TemporaryNameOf(ended), false, true},
      {"a maker whose id another process has now", TemporaryNameOf(reused), false, true},
      {"this process", TemporaryNameOf(self), false, false},
      {"another system's, recent", TemporaryNameOf(elsewhere), false, false},
      {"another system's, from before the boot", TemporaryNameOf(elsewhere), true, true},
      {"of another form, recent", ".quillmark-12-3-456.tmp", false, false},
      {"of another form, from before the boot", ".quillmark-12-3-457.tmp", true, false},
      {"a user's own dated file from before the boot", ".quillmark-2019-01-01.tmp", true, false},
      {"a user's own file", ".quillmark-notes.tmp", true, false},
      {"another user's, its maker ended", TemporaryNameOf(ended), false, false, true},
      {"another user's, from before the boot", TemporaryNameOf(elsewhere), true, false, true},
      {"a page", "page.asp", true, false},
  };
  const TempFolder folder;
  std::set<std::string> kept;
  for (const Case& c : cases) {
    if (c.another_users && ::geteuid() != 0) continue;  // only root gives a file away
    Touch(folder / c.file_name, c.before_boot);
    if (c.another_users) {
      ASSERT_EQ(::chown((folder / c.file_name).c_str(), 1000, 1000), 0);
    }
    if (!c.removed) kept.insert(c.file_name);
  }
  // A folder and a link under a stale name are no temporary files.
  const std::string folder_name = TemporaryNameOf(ended);
  std::filesystem::create_directory(folder / folder_name);
  const std::string link_name = TemporaryNameOf(ended);
  std::filesystem::create_symlink("page.asp", folder / link_name);
  kept.insert(folder_name);
  kept.insert(link_name);

  const int fd = ::open(folder.Path().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  RemoveStaleTemporaries(fd);
  ::close(fd);
  const std::set<std::string> left = EntriesOf(folder.Path());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.another_users && ::geteuid() != 0) continue;
    EXPECT_EQ(left.count(c.file_name) == 0, c.removed);
  }
  EXPECT_EQ(left, kept);
}

}  // namespace

}  // namespace quillmark
#endif
