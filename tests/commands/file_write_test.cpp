// Saving files so that a failure never leaves a half-written file.
#include "commands/file_write.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <csignal>
#include <string>

#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

#ifndef _WIN32  // permission bits
mode_t ModeOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}
#endif

// Sets the umask for one test and puts the old one back.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(static_cast<mode_t>(::umask(mask))) {}
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

// Both ways of making the temporary file, the unnamed one where this file system has it.
const TemporaryKind kKinds[] = {TemporaryKind::kUnnamedFirst, TemporaryKind::kNamed};

TEST(WriteFileAtomically, WritesNewAndReplacesOldFiles) {
  for (const TemporaryKind kind : kKinds) {
    SCOPED_TRACE(kind == TemporaryKind::kNamed ? "named" : "unnamed first");
    TempFolder folder;
    const UmaskScope umask(027);
    const std::string name = folder / "beautified a.asp";
    const std::string bytes = AllByteValues() + std::string(300000, '\n');
    WriteFileAtomically(name, bytes, 0666, kind);
    EXPECT_EQ(ReadBytes(name), bytes);
#ifndef _WIN32  // no permission bits there
    EXPECT_EQ(ModeOf(name), 0640u) << "0666 less the umask";
    ASSERT_EQ(::chmod(name.c_str(), 0604), 0);
#endif
    WriteFileAtomically(name, "second", 0666, kind);
    EXPECT_EQ(ReadBytes(name), "second");
#ifndef _WIN32
    EXPECT_EQ(ModeOf(name), 0604u) << "the old file's bits";
#endif

    WriteFileAtomically(name, "", 0600, kind);
    EXPECT_EQ(ReadBytes(name), "");
#ifndef _WIN32
    EXPECT_EQ(ModeOf(name), 0604u) << "an old file keeps its bits whatever is asked for a new one";
#endif
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"beautified a.asp"});
  }
}

#ifndef _WIN32  // permission bits
TEST(WriteFileAtomically, NewFilesTakeTheBitsAskedForLessTheUmask) {
  struct Case {
    unsigned asked;
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {
      {0600, 022, 0600}, {0644, 077, 0600}, {0640, 022, 0640},
      {0755, 022, 0755}, {0666, 002, 0664}, {04755, 022, 0755},  // no set-user-ID bit from a source
  };
  for (const TemporaryKind kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.asked) + " under " + std::to_string(c.umask));
      TempFolder folder;
      const UmaskScope umask(c.umask);
      WriteFileAtomically(folder / "new.asp", "x", c.asked, kind);
      EXPECT_EQ(ModeOf(folder / "new.asp"), c.expected);
    }
  }
  // A file made from a source keeps its bits, and its owner may always write it.
  struct Source {
    unsigned mode;
    unsigned made;
  };
  const Source sources[] = {{0640, 0640}, {0444, 0644}, {0400, 0600}, {0555, 0755}, {0000, 0200}};
  TempFolder folder;
  WriteBytes(folder / "private.asp", "x");
  for (const Source& source : sources) {
    SCOPED_TRACE(std::to_string(source.mode));
    ASSERT_EQ(::chmod((folder / "private.asp").c_str(), source.mode), 0);
    EXPECT_EQ(PermissionsOf(folder / "private.asp"), source.made);
  }
  EXPECT_EQ(PermissionsOf(folder / "missing.asp"), 0666u);
}

// A save under way when a terminating signal comes: the handler removes its named temporary
// file and ends the process with 128 + the signal's number. Run in a child process, which
// the signal ends.
TEST(WriteFileAtomically, ATerminatingSignalRemovesTheNamedTemporaryFile) {
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempFolder folder;
    const std::string target = folder / "big.asp";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // As a user's shell gives them, whatever this program was started with (a background
      // job ignores INT, and an ignored signal stays ignored).
      for (const int terminating : {SIGINT, SIGTERM, SIGHUP}) std::signal(terminating, SIG_DFL);
      RemoveTemporariesOnSignals();
      // The signal comes while the temporary file stands under its name, half written: raised
      // here rather than timed from another thread, which a busy machine can make too late.
      ReplacingFile file(target, 0666, TemporaryKind::kNamed);
      file.Write("the first piece of a result");
      bool named = false;
      for (const std::string& entry : EntriesOf(folder.Path())) {
        named = named || entry.starts_with(kTemporaryPrefix);
      }
      if (!named) ::_exit(97);
      std::raise(signal);
      ::_exit(98);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    EXPECT_TRUE(EntriesOf(folder.Path()).empty());
  }
}
#endif

TEST(WriteFileAtomically, FailuresLeaveEverythingAsItWas) {
  TempFolder folder;
  WriteBytes(folder / "plain", "a regular file");
  std::filesystem::create_directory(folder / "folder.asp");
  WriteBytes(folder / "folder.asp/inside", "kept");
  struct Case {
    const char* name;
    std::string target;
  };
  const Case cases[] = {
      {"folder part is a regular file", folder / "plain/beautified a.asp"},
      {"folder part is missing", folder / "missing/beautified a.asp"},
      {"target is a folder", folder / "folder.asp"},
  };
  for (const TemporaryKind kind : kKinds) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(c.target, "new bytes", 0666, kind); }),
                "Cannot create file " + c.target);
      EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"plain", "folder.asp"}));
      EXPECT_EQ(ReadBytes(folder / "plain"), "a regular file");
      EXPECT_EQ(EntriesOf(folder / "folder.asp"), std::set<std::string>{"inside"});
    }
  }
}

#ifndef _WIN32  // permission bits
TEST(WriteFileAtomically, ReadOnlyTargetIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "permission bits do not stop root";
  TempFolder folder;
  const std::string target = folder / "beautified a.asp";
  WriteBytes(target, "old target");
  ASSERT_EQ(::chmod(target.c_str(), 0444), 0);
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(target, "new bytes"); }),
            "Cannot create file " + target);
  EXPECT_EQ(ReadBytes(target), "old target");
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"beautified a.asp"});
}
#endif

TEST(WriteFileAtomically, ImmutableTargetOrFolder) {
  TempFolder folder;
  const std::string target = folder / "beautified a.asp";
  WriteBytes(target, "old target");
  {
    const Immutable frozen(target);
    if (!frozen.Held()) GTEST_SKIP() << "the file system refuses chattr +i";
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(target, "new bytes"); }),
              "Cannot create file " + target);
    EXPECT_EQ(ReadBytes(target), "old target");
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"beautified a.asp"});
  }
  std::filesystem::create_directory(folder / "sub");
  const std::string inside = folder / "sub/beautified b.asp";
  WriteBytes(inside, "old target");
  const Immutable frozen_folder(folder / "sub");
  ASSERT_TRUE(frozen_folder.Held());
  EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(inside, "new bytes"); }),
            "Cannot create file " + inside);
  EXPECT_EQ(ReadBytes(inside), "old target");
  EXPECT_EQ(EntriesOf(folder / "sub"), std::set<std::string>{"beautified b.asp"});
}

}  // namespace

}  // namespace quillmark
