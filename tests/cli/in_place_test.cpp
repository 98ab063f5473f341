// quillmark-cli -i and -r over what a real site holds besides pages: devices, FIFOs, links
// of both kinds, other users' files, ACLs, programs writing at the same time, and the
// temporary files a killed run left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "commands/temporary_names.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

extern char** environ;

namespace quillmark {

namespace {

namespace fs = std::filesystem;

const std::string kPage = "If a Then\r\nb\r\nEnd If\r\n";
const std::string kOnce = "If a Then\r\n  b\r\nEnd If\r\n";  // one classic run, no banner

Outcome RunIn(const TempFolder& folder, const std::string& args) {
  return CliRun(Words(args)).In(folder.Path()).Run();
}

struct stat LstatOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
  return info;
}

// Devices and FIFOs, named or reached through links, are left as they are and named; the
// other files of the run go on. --save refuses such a thing at its target's name too.
TEST(CliInPlaceKinds, OnlyRegularFilesAreWritten) {
  const TempFolder folder;
  WriteBytes(folder / "page.asp", kPage);
  ASSERT_EQ(::mkfifo((folder / "fifo.asp").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo((folder / "other fifo").c_str(), 0600), 0);
  fs::create_symlink("other fifo", folder / "link.asp");
  const bool device = ::mknod((folder / "null.asp").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::string args = "--no-banner -j 1 -i fifo.asp link.asp page.asp";
  std::string expected_err =
      "quillmark-cli: fifo.asp is not a regular file; left as it is\n"
      "quillmark-cli: link.asp is not a regular file; left as it is\n";
  if (device) {
    args += " null.asp";
    expected_err += "quillmark-cli: null.asp is not a regular file; left as it is\n";
  }
  const Outcome outcome = RunIn(folder, args);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, expected_err);
  EXPECT_EQ(ReadBytes(folder / "page.asp"), kOnce);
  EXPECT_TRUE(S_ISFIFO(LstatOf(folder / "fifo.asp").st_mode));
  EXPECT_TRUE(S_ISLNK(LstatOf(folder / "link.asp").st_mode));
  if (device) {
    EXPECT_TRUE(S_ISCHR(LstatOf(folder / "null.asp").st_mode));
  }

  ASSERT_EQ(::mkfifo((folder / "beautified page.asp").c_str(), 0600), 0);
  const Outcome saved = RunIn(folder, "--save page.asp");
  EXPECT_EQ(saved.exit_code, 1);
  EXPECT_EQ(saved.err, "quillmark-cli: beautified page.asp is not a regular file; left as it is\n");
  EXPECT_TRUE(S_ISFIFO(LstatOf(folder / "beautified page.asp").st_mode));
  if (!device) GTEST_SKIP() << "mknod is not allowed here: the device rows did not run";
}

TEST(CliInPlaceKinds, AFileWithSeveralHardLinksIsLeftAlone) {
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  ASSERT_EQ(::link((folder / "a.asp").c_str(), (folder / "b.asp").c_str()), 0);
  const Outcome outcome = RunIn(folder, "-i a.asp");
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "quillmark-cli: a.asp has 2 hard links, and a new file in its place would part it "
            "from the others (--save writes the result beside it); left as it is\n");
  EXPECT_EQ(LstatOf(folder / "a.asp").st_ino, LstatOf(folder / "b.asp").st_ino);
  EXPECT_EQ(ReadBytes(folder / "b.asp"), kPage);
}

// As root the file keeps its owner, group, attributes and ACL; as an ordinary user a file
// that would change hands is refused instead of taken over.
TEST(CliInPlaceOwners, TheFileKeepsItsOwnerOrIsLeftAlone) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to act as other users";
  const TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
  const std::string page = folder / "page.asp";
  WriteBytes(page, kPage);
  ASSERT_EQ(::chown(page.c_str(), 1000, 1000), 0);
  const bool attributes = ::setxattr(page.c_str(), "user.k", "v", 1, 0) == 0;
  ASSERT_EQ(RunIn(folder, "--no-banner -i page.asp").exit_code, 0);
  EXPECT_EQ(ReadBytes(page), kOnce);
  EXPECT_EQ(LstatOf(page).st_uid, 1000u);
  EXPECT_EQ(LstatOf(page).st_gid, 1000u);
  if (attributes) {
    char value[8] = {};
    EXPECT_EQ(::getxattr(page.c_str(), "user.k", value, sizeof value), 1);
    EXPECT_EQ(std::string(value), "v");
  }

  struct Case {
    const char* name;
    unsigned uid;
    unsigned gid;
    mode_t mode;
    bool replaced;
  };
  const Case cases[] = {
      {"root's file that anyone may write", 0, 0, 0666, false},
      {"the user's own file in a group the user is not in", 1000, 0, 0666, false},
      {"the user's own file in the user's group", 1000, 1000, 0644, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteBytes(page, kPage);
    ASSERT_EQ(::chown(page.c_str(), c.uid, c.gid), 0);
    ASSERT_EQ(::chmod(page.c_str(), c.mode), 0);
    const Outcome outcome =
        CliRun(Words("--no-banner -i page.asp")).In(folder.Path()).As(1000, 1000).Run();
    EXPECT_EQ(outcome.exit_code, c.replaced ? 0 : 1);
    EXPECT_EQ(outcome.err,
              c.replaced ? ""
                         : "quillmark-cli: page.asp belongs to another user or group than this "
                           "run can give a new file; left as it is\n");
    EXPECT_EQ(ReadBytes(page), c.replaced ? kOnce : kPage);
    EXPECT_EQ(LstatOf(page).st_uid, c.uid);
    EXPECT_EQ(LstatOf(page).st_gid, c.gid);
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
  }
}

// -r walks as find does: no link below the folder is followed, to a file or to a folder,
// so nothing outside is written and nothing twice; a file named twice is beautified once.
TEST(CliRecursive, FollowsNoLinkAndTakesEachFileOnce) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  fs::create_directories(folder / "elsewhere");
  WriteBytes(folder / "site/page.asp", kPage);
  WriteBytes(folder / "elsewhere/shared.asp", kPage);
  fs::create_symlink("../elsewhere/shared.asp", folder / "site/shared.asp");
  fs::create_symlink("page.asp", folder / "site/alias.asp");
  fs::create_symlink("../../elsewhere", folder / "site/sub/linked");
  const Outcome outcome = RunIn(folder, "--no-banner -j 4 -i -r site");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(ReadBytes(folder / "site/page.asp"), kOnce) << "beautified once";
  EXPECT_EQ(ReadBytes(folder / "elsewhere/shared.asp"), kPage) << "outside the folder";
  EXPECT_TRUE(fs::is_symlink(folder / "site/alias.asp"));
  const Outcome saved = RunIn(folder, "--no-banner --save -r site");
  EXPECT_EQ(saved.exit_code, 0);
  EXPECT_EQ(EntriesOf(folder / "site"), (std::set<std::string>{"alias.asp", "beautified page.asp",
                                                               "page.asp", "shared.asp", "sub"}));
  EXPECT_EQ(EntriesOf(folder / "site/sub"), std::set<std::string>{"linked"});

  for (const char* args :
       {"-i a.asp a.asp", "-i a.asp ./a.asp link.asp", "-j 4 -i a.asp ../f/a.asp"}) {
    SCOPED_TRACE(args);
    fs::create_directories(folder / "f");
    WriteBytes(folder / "f/a.asp", kPage);
    fs::remove(folder / "f/link.asp");
    fs::create_symlink("a.asp", folder / "f/link.asp");
    const Outcome twice = CliRun(Words(std::string("--no-banner ") + args)).In(folder / "f").Run();
    EXPECT_EQ(twice.exit_code, 0);
    EXPECT_EQ(twice.err, "");
    EXPECT_EQ(ReadBytes(folder / "f/a.asp"), kOnce);
  }
}

// The program that has a page open for writing, as in the middle of a save of its own,
// keeps every byte it writes.
TEST(CliInPlaceWriters, AFileBeingWrittenIsLeftAlone) {
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  std::string text;
  while (text.size() < 63000) text += kPage;
  WriteBytes(page, text);
  const int writer = ::open(page.c_str(), O_WRONLY | O_TRUNC);
  ASSERT_GE(writer, 0);
  const std::size_t half = text.size() / 2;
  ASSERT_EQ(::write(writer, text.data(), half), static_cast<ssize_t>(half));
  const Outcome outcome = RunIn(folder, "-i page.asp");
  ASSERT_EQ(::write(writer, text.data() + half, text.size() - half),
            static_cast<ssize_t>(text.size() - half));
  ::close(writer);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "quillmark-cli: page.asp is open for writing in another program; left as it is\n");
  EXPECT_TRUE(ReadBytes(page) == text) << "the other program's bytes were lost";
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
}

// How far process `pid` has read the file `path`: the position of its first descriptor open
// on it (Linux's /proc/PID/fdinfo); -1 while it has none.
long long ReadPosition(pid_t pid, const std::string& path) {
  const std::string process = "/proc/" + std::to_string(pid);
  std::error_code ignored;
  for (const auto& fd : fs::directory_iterator(process + "/fd", ignored)) {
    std::error_code unreadable;
    if (fs::read_symlink(fd.path(), unreadable) != fs::path(path)) continue;
    std::ifstream info(process + "/fdinfo/" + fd.path().filename().string());
    std::string key;
    long long position = -1;
    if (info >> key >> position && key == "pos:") return position;
  }
  return -1;
}

// Where no lease can be had (here root without the privilege to lease another user's
// file), a change while the file is beautified still stops the rename.
TEST(CliInPlaceWriters, AChangeDuringTheRunStopsTheRename) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to run without leases";
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  std::string text;
  while (text.size() < (32u << 20)) text += kPage;
  WriteBytes(page, text);
  ASSERT_EQ(::chown(page.c_str(), 1000, 1000), 0);
  std::vector<std::string> words = {
      "/usr/bin/setpriv", "--bounding-set=-lease", "--", QUILLMARK_CLI, "-i", page};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  const std::string err = folder / "err";
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT, 0600);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // Once the run has read the page to its end, another program adds a line to it.
  bool read = false;
  for (int wait = 0; wait < 50000 && !read; ++wait) {
    read = ReadPosition(pid, page) >= static_cast<long long>(text.size());
    if (!read) ::usleep(200);
  }
  const int writer = ::open(page.c_str(), O_WRONLY | O_APPEND);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "x\r\n", 3), 3);
  ::close(writer);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(read) << "the run was not seen reading the page to its end";
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadBytes(err),
            "quillmark-cli: " + page + " changed while it was being beautified; left as it is\n");
  EXPECT_TRUE(ReadBytes(page) == text + "x\r\n") << "the added line was lost";
}

// An editor that saves by rename in the very moment between the run's last look at the file
// and its rename (widened here by a preloaded library that saves just before the rename)
// keeps its save: the names are swapped, the run sees that what came out is not the file it
// read, and puts the editor's file back.
TEST(CliInPlaceWriters, ASaveByRenameJustBeforeTheRenameIsKept) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "no library can be preloaded before the sanitizer";
  const struct {
    const char* name;
    std::vector<std::string> args;
    const char* saved;  ///< the file the editor saves, below the folder
  } cases[] = {
      {"a file named", {"-i", "page.asp"}, "page.asp"},
      {"a page below a folder", {"-i", "-r", "site"}, "site/page.asp"},
      {"through a link", {"-i", "alias.asp"}, "page.asp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directory(folder / "site");
    WriteBytes(folder / "page.asp", kPage);
    WriteBytes(folder / "site/page.asp", kPage);
    fs::create_symlink("page.asp", folder / "alias.asp");
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--no-banner");
    ::setenv("LD_PRELOAD", QUILLMARK_RENAME_RACE_SHIM, 1);
    ::setenv("QUILLMARK_TEST_SAVED_BY_RENAME", (folder / c.saved).c_str(), 1);
    const Outcome outcome = CliRun(args).In(folder.Path()).Run();
    ::unsetenv("LD_PRELOAD");
    ::unsetenv("QUILLMARK_TEST_SAVED_BY_RENAME");
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("changed while it was being beautified; left as it is\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(ReadBytes(folder / c.saved), "the editor's save\r\n") << "the save was lost";
    EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"alias.asp", "page.asp", "site"}));
    EXPECT_EQ(EntriesOf(folder / "site"), std::set<std::string>{"page.asp"});
  }
  // Without the editor the same run replaces the file.
  const TempFolder folder;
  WriteBytes(folder / "page.asp", kPage);
  ::setenv("LD_PRELOAD", QUILLMARK_RENAME_RACE_SHIM, 1);
  const Outcome outcome = CliRun({"--no-banner", "-i", "page.asp"}).In(folder.Path()).Run();
  ::unsetenv("LD_PRELOAD");
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(ReadBytes(folder / "page.asp"), kOnce);
}

// In a process namespace that shares another one's /proc, /proc tells nothing of the runs
// beside it: a live run's temporary file there must stay when another run writes into the
// folder (widened: the first run waits before its rename, its temporary name standing).
TEST(CliTemporaries, ALiveRunInAProcessNamespaceKeepsItsTemporary) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "no library can be preloaded before the sanitizer";
  if (::geteuid() != 0 || !Shell("unshare --pid --fork true 2>/dev/null")) {
    GTEST_SKIP() << "needs root and unshare to make a process namespace";
  }
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  WriteBytes(folder / "beautified a.asp", "an earlier result\r\n");
  WriteBytes(folder / "b.asp", kPage);
  const std::string cli = QUILLMARK_CLI;
  const std::string script =
      "QUILLMARK_TEST_PAUSE_BEFORE_RENAME=1500 LD_PRELOAD='" QUILLMARK_RENAME_RACE_SHIM "' '" +
      cli + "' --no-banner --save a.asp & sleep 0.5; '" + cli +
      "' --no-banner --save b.asp; wait $!; echo $? > first.status";
  ASSERT_TRUE(Shell("cd '" + folder.Path().string() + "' && unshare --pid --fork sh -c \"" +
                    script + "\""));
  EXPECT_EQ(ReadBytes(folder / "first.status"), "0\n") << "the first run's temporary was taken";
  EXPECT_EQ(ReadBytes(folder / "beautified a.asp"), kOnce);
  EXPECT_EQ(ReadBytes(folder / "beautified b.asp"), kOnce);
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"a.asp", "b.asp", "beautified a.asp",
                                                             "beautified b.asp", "first.status"}));
}

// A temporary file that a killed run left is removed by the next run that writes into its
// folder; one of a process that still runs, or of another system, stays.
TEST(CliTemporaries, ALaterRunRemovesThoseOfEndedRuns) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  fs::create_directories(folder / "site/quiet");
  WriteBytes(folder / "site/sub/page.asp", kPage);
  TemporaryMaker ended = ThisProcess();
  {
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    ended.pid = child;
  }
  TemporaryMaker elsewhere = ThisProcess();
  elsewhere.system =
      elsewhere.system == "ffffffffffffffff" ? "eeeeeeeeeeeeeeee" : "ffffffffffffffff";
  const std::string stale = TemporaryNameOf(ended);
  const std::string live = TemporaryNameOf(ThisProcess());
  const std::string foreign = TemporaryNameOf(elsewhere);
  for (const std::string& name : {stale, live, foreign})
    WriteBytes(folder / ("site/sub/" + name), "x");
  WriteBytes(folder / ("site/quiet/" + stale), "x");
  const Outcome outcome = RunIn(folder, "--no-banner --save -r site");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(EntriesOf(folder / "site/sub"),
            (std::set<std::string>{"page.asp", "beautified page.asp", live, foreign}));
  EXPECT_EQ(EntriesOf(folder / "site/quiet"), std::set<std::string>{stale})
      << "a folder the run writes nothing into is left alone";
}

// The classic rules move their own results again, and --check says so; the structured
// rules pass their own results.
TEST(CliCheck, TheToolsOwnResults) {
  const TempFolder folder;
  WriteBytes(folder / "c.asp", "<%\r\nIf a Then\r\nIf b Then\r\nx\r\nEnd If\r\nEnd If\r\n%>\r\n");
  ASSERT_EQ(RunIn(folder, "--save c.asp").exit_code, 0);
  const Outcome checked = CliRun({"--check", "beautified c.asp"}).In(folder.Path()).Run();
  EXPECT_EQ(checked.exit_code, 1);
  EXPECT_EQ(
      checked.err,
      "beautified c.asp would change\n"
      "quillmark-cli: note: the classic rules move their own results again, so --check and -l "
      "name files they have beautified too; --structured leaves its results as they are\n");
  ASSERT_EQ(RunIn(folder, "--structured --save c.asp").exit_code, 0);
  const Outcome structured =
      CliRun({"--structured", "--check", "beautified c.asp"}).In(folder.Path()).Run();
  EXPECT_EQ(structured.exit_code, 0);
  EXPECT_EQ(structured.err, "");
}

}  // namespace

}  // namespace quillmark
