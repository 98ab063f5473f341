// Saving files so that a failure never leaves a half-written file.
#include "commands/file_io.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <string>

#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// Sets the umask for one test and puts the old one back.
class UmaskScope {
 public:
  explicit UmaskScope(mode_t mask) : old_(::umask(mask)) {}
  UmaskScope(const UmaskScope&) = delete;
  UmaskScope& operator=(const UmaskScope&) = delete;
  ~UmaskScope() { ::umask(old_); }

 private:
  mode_t old_;
};

TEST(WriteFileAtomically, WritesNewAndReplacesOldFiles) {
  TempFolder folder;
  const UmaskScope umask(027);
  const std::string name = folder / "beautified a.asp";
  const std::string bytes = AllByteValues() + std::string(300000, '\n');
  WriteFileAtomically(name, bytes);
  EXPECT_EQ(ReadBytes(name), bytes);
#ifndef _WIN32  // no permission bits there
  EXPECT_EQ(ModeOf(name), 0640u) << "0666 less the umask";
  ASSERT_EQ(::chmod(name.c_str(), 0604), 0);
#endif
  WriteFileAtomically(name, "second");
  EXPECT_EQ(ReadBytes(name), "second");
#ifndef _WIN32
  EXPECT_EQ(ModeOf(name), 0604u) << "the old file's bits";
#endif

  WriteFileAtomically(name, "");
  EXPECT_EQ(ReadBytes(name), "");
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"beautified a.asp"});
}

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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ErrorOf([&] { WriteFileAtomically(c.target, "new bytes"); }),
              "Cannot create file " + c.target);
    EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"plain", "folder.asp"}));
    EXPECT_EQ(ReadBytes(folder / "plain"), "a regular file");
    EXPECT_EQ(EntriesOf(folder / "folder.asp"), std::set<std::string>{"inside"});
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
