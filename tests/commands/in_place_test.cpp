// A file beautified in its own place: it stays the kind of file it was, with its owner,
// group, bits, attributes and ACLs; a file that is not the program's alone to replace (a
// device, a FIFO, one of several hard links, one another program writes) is left as it was.
#include "commands/in_place.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#ifndef _WIN32
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/batch.h"
#include "commands/result_stream.h"
#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

TEST(BeautifyInPlace, TheResultTakesTheFilesPlace) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  WriteBytes(source, "If a Then\nb\nEnd If\n");
#ifndef _WIN32  // permission bits
  ASSERT_EQ(::chmod(source.c_str(), 0751), 0);
#endif
  for (const RuleSet rules : {RuleSet::kClassic, RuleSet::kStructured}) {
    TBeautifySettings settings;
    settings.rules = rules;
    WriteBytes(source, "If a Then\nb\nEnd If\n");
    const std::string expected =
        BeautifyStreamed(ReadBytes(source), settings, std::nullopt, LineBreakChoice::kKeep);
    EXPECT_TRUE(BeautifyInPlace(source, settings, std::nullopt, LineBreakChoice::kKeep));
    EXPECT_EQ(ReadBytes(source), expected);
    EXPECT_EQ(ReadBytes(source), "If a Then\n  b\nEnd If\n");
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(source.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);
#endif
  }
  // A result equal to the file leaves the file alone.
  WriteBytes(source, "x\r\n");
  EXPECT_FALSE(BeautifyInPlace(source, TBeautifySettings{}, std::nullopt, LineBreakChoice::kCrLf));
  EXPECT_EQ(ReadBytes(source), "x\r\n");
  EXPECT_EQ(ErrorOf([&] {
              static_cast<void>(BeautifyInPlace(folder / "missing.asp", TBeautifySettings{},
                                                std::nullopt, LineBreakChoice::kCrLf));
            }),
            "Cannot open file " + folder / "missing.asp");
}

TEST(BeautifyInPlace, AFileTheResultCannotHoldWholeStaysAsItWas) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  // The text behind a NUL would never reach a result.
  const std::string bytes("If a Then\r\nb\0lost\r\nEnd If\r\n", 27);
  for (const RuleSet rules : {RuleSet::kClassic, RuleSet::kStructured}) {
    WriteBytes(source, bytes);
    TBeautifySettings settings;
    settings.rules = rules;
    const std::string error = ErrorOf([&] {
      static_cast<void>(BeautifyInPlace(source, settings, std::nullopt, LineBreakChoice::kCrLf));
    });
    EXPECT_NE(error.find(source), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(source), bytes);
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
  }
}

#ifndef _WIN32  // symbolic links
TEST(BeautifyInPlace, ThroughALinkTheFileItNames) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  const std::string real = folder / "real/page.asp";
  WriteBytes(real, "If a Then\r\nb\r\n");
  std::filesystem::create_symlink("real/page.asp", folder / "link.asp");
  EXPECT_TRUE(BeautifyInPlace(folder / "link.asp", TBeautifySettings{}, std::nullopt,
                              LineBreakChoice::kCrLf));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.asp"));
  EXPECT_EQ(ReadBytes(real), "If a Then\r\n  b\r\n");
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"link.asp", "real"}));
  EXPECT_EQ(EntriesOf(folder / "real"), std::set<std::string>{"page.asp"});
}
#endif

#ifndef _WIN32
const std::string kPage = "If a Then\r\nb\r\nEnd If\r\n";

std::string InPlaceError(const std::string& name) {
  return ErrorOf([&] {
    static_cast<void>(
        BeautifyInPlace(name, TBeautifySettings{}, std::nullopt, LineBreakChoice::kCrLf));
  });
}

struct stat StatOf(const std::string& name) {
  struct stat info {};
  EXPECT_EQ(::lstat(name.c_str(), &info), 0) << name;
  return info;
}

// Devices, FIFOs and folders are never replaced by a regular file, named directly or
// through a link, and a FIFO is not even waited on.
TEST(BeautifyInPlace, OnlyARegularFileIsReplaced) {
  TempFolder folder;
  ASSERT_EQ(::mkfifo((folder / "fifo.asp").c_str(), 0600), 0);
  std::filesystem::create_directory(folder / "folder.asp");
  const bool device = ::mknod((folder / "null.asp").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  std::filesystem::create_symlink("fifo.asp", folder / "link to fifo.asp");
  std::filesystem::create_symlink("link to fifo.asp", folder / "link to link.asp");
  struct Case {
    const char* name;
    mode_t kind;
  };
  std::vector<Case> cases = {{"fifo.asp", S_IFIFO},
                             {"folder.asp", S_IFDIR},
                             {"link to fifo.asp", S_IFIFO},
                             {"link to link.asp", S_IFIFO}};
  if (device) cases.push_back({"null.asp", S_IFCHR});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = folder / c.name;
    EXPECT_EQ(InPlaceError(name), name + " is not a regular file; left as it is");
    struct stat info {};
    ASSERT_EQ(::stat(name.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & S_IFMT, c.kind);
  }
  std::set<std::string> entries = {"fifo.asp", "folder.asp", "link to fifo.asp",
                                   "link to link.asp"};
  if (device) entries.insert("null.asp");
  EXPECT_EQ(EntriesOf(folder.Path()), entries);
  if (!device) GTEST_SKIP() << "mknod is not allowed here: the device row did not run";
}

// A new file would stand under one of the names only; the others would keep the old text.
TEST(BeautifyInPlace, AFileWithSeveralHardLinksIsLeftAlone) {
  TempFolder folder;
  const std::string a = folder / "a.asp";
  WriteBytes(a, kPage);
  ASSERT_EQ(::link(a.c_str(), (folder / "b.asp").c_str()), 0);
  EXPECT_EQ(InPlaceError(a), a + " has 2 hard links, and a new file in its place would part it "
                                 "from the others (--save writes the result beside it); left as "
                                 "it is");
  EXPECT_EQ(StatOf(a).st_ino, StatOf(folder / "b.asp").st_ino);
  EXPECT_EQ(ReadBytes(a), kPage);
}

// The file keeps its owner, its group and its set-id bits, which a change of owner clears.
TEST(BeautifyInPlace, RootKeepsTheOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another owner needs root";
  TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kPage);
  ASSERT_EQ(::chown(page.c_str(), 1000, 1001), 0);
  ASSERT_EQ(::chmod(page.c_str(), 02755), 0);
  EXPECT_EQ(InPlaceError(page), "");
  EXPECT_EQ(ReadBytes(page), "If a Then\r\n  b\r\nEnd If\r\n");
  const struct stat after = StatOf(page);
  EXPECT_EQ(after.st_uid, 1000u);
  EXPECT_EQ(after.st_gid, 1001u);
  EXPECT_EQ(after.st_mode & 07777, 02755u);
}

// An ACL as the kernel keeps it in system.posix_acl_access: a version, then entries of a
// tag, permissions and an id, sorted by tag and id.
std::string Acl(const std::vector<std::array<std::uint32_t, 3>>& entries) {
  std::string bytes;
  auto put = [&](std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(2, 4);
  for (const auto& [tag, permissions, id] : entries) {
    put(tag, 2);
    put(permissions, 2);
    put(id, 4);
  }
  return bytes;
}
constexpr std::uint32_t kUserObj = 0x01, kUser = 0x02, kGroupObj = 0x04, kMask = 0x10,
                        kOther = 0x20, kNoId = 0xFFFFFFFF;

std::optional<std::string> Attribute(const std::string& name, const char* attribute) {
  char value[4096];
  const ssize_t size = ::getxattr(name.c_str(), attribute, value, sizeof value);
  if (size < 0) return std::nullopt;
  return std::string(value, static_cast<std::size_t>(size));
}

// Every user's access stays as it was: the ACL entry of another user, the group's own bits
// under the mask, and any other attribute, copied to the new file before it takes the name.
TEST(BeautifyInPlace, ExtendedAttributesAndAclsAreKept) {
  TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kPage);
  ASSERT_EQ(::chmod(page.c_str(), 0644), 0);
  const std::string acl = Acl({{kUserObj, 6, kNoId},
                               {kUser, 6, 1001},
                               {kGroupObj, 4, kNoId},
                               {kMask, 6, kNoId},
                               {kOther, 4, kNoId}});
  if (::setxattr(page.c_str(), "user.k", "v", 1, 0) != 0 ||
      ::setxattr(page.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no user attributes or ACLs";
  }
  const mode_t mode = StatOf(page).st_mode & 07777;
  EXPECT_EQ(mode, 0664u) << "the mask shows as the group's bits";
  EXPECT_EQ(InPlaceError(page), "");
  EXPECT_EQ(ReadBytes(page), "If a Then\r\n  b\r\nEnd If\r\n");
  EXPECT_EQ(Attribute(page, "user.k"), "v");
  EXPECT_EQ(Attribute(page, "system.posix_acl_access"), acl);
  EXPECT_EQ(StatOf(page).st_mode & 07777, mode);
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
}

#ifdef __linux__
// The flags chattr gives a file (no dump, no access times) are the file's too: the new file
// takes them, and the flags the old one lacks stay off.
TEST(BeautifyInPlace, InodeFlagsAreKept) {
  const struct {
    const char* name;
    int flags;
  } cases[] = {
      {"no dump", FS_NODUMP_FL},
      {"no access times", FS_NOATIME_FL},
      {"both", FS_NODUMP_FL | FS_NOATIME_FL},
      {"none", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const std::string page = folder / "page.asp";
    WriteBytes(page, kPage);
    {
      const int fd = ::open(page.c_str(), O_RDONLY);
      ASSERT_GE(fd, 0);
      int flags = 0;
      const bool kept = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                        (flags = (flags & ~(FS_NODUMP_FL | FS_NOATIME_FL)) | c.flags,
                         ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
      ::close(fd);
      if (!kept) GTEST_SKIP() << "this file system keeps no inode flags";
    }
    EXPECT_EQ(InPlaceError(page), "");
    EXPECT_EQ(ReadBytes(page), "If a Then\r\n  b\r\nEnd If\r\n");
    const int fd = ::open(page.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    EXPECT_EQ(::ioctl(fd, FS_IOC_GETFLAGS, &flags), 0);
    ::close(fd);
    EXPECT_EQ(flags & (FS_NODUMP_FL | FS_NOATIME_FL), c.flags);
  }
}
#endif

// A folder's default ACL would give the new file entries the old one did not have.
TEST(BeautifyInPlace, AFolderDefaultAclAddsNothing) {
  TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kPage);
  ASSERT_EQ(::chmod(page.c_str(), 0640), 0);
  const std::string inherited = Acl({{kUserObj, 7, kNoId},
                                     {kUser, 7, 1001},
                                     {kGroupObj, 5, kNoId},
                                     {kMask, 7, kNoId},
                                     {kOther, 5, kNoId}});
  if (::setxattr(folder.Path().c_str(), "system.posix_acl_default", inherited.data(),
                 inherited.size(), 0) != 0) {
    GTEST_SKIP() << "this file system keeps no ACLs";
  }
  EXPECT_EQ(InPlaceError(page), "");
  EXPECT_EQ(ReadBytes(page), "If a Then\r\n  b\r\nEnd If\r\n");
  EXPECT_EQ(Attribute(page, "system.posix_acl_access"), std::nullopt);
  EXPECT_EQ(StatOf(page).st_mode & 07777, 0640u);
}

// Whether this file system lets a read lease be taken on `path`, which nobody has open for
// writing: where it does, the in-place runs below must take one.
bool LeasesWork(const std::string& path) {
  const int probe = ::open(path.c_str(), O_RDONLY);
  if (probe < 0) return false;
  const bool leased = ::fcntl(probe, F_SETLEASE, F_RDLCK) == 0;
  ::close(probe);
  return leased;
}

// Another program that has the file open for writing is not overtaken: what it writes
// later lands in the file that stays.
TEST(BeautifyInPlace, AFileOpenForWritingElsewhereIsLeftAlone) {
  TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kPage);
  const int writer = ::open(page.c_str(), O_WRONLY);
  ASSERT_GE(writer, 0);
  const std::string error = InPlaceError(page);
  ASSERT_EQ(::write(writer, "'", 1), 1);
  ::close(writer);
  if (!LeasesWork(page)) GTEST_SKIP() << "this file system allows no leases";
  EXPECT_EQ(error, page + " is open for writing in another program; left as it is");
  EXPECT_EQ(ReadBytes(page), "'" + kPage.substr(1));
}

// A program that opens the file for writing while it is being beautified breaks the
// lease: the file is not replaced, and the program's bytes land in it.
TEST(BeautifyInPlace, AFileOpenedForWritingMeanwhileIsLeftAlone) {
  TempFolder folder;
  const std::string page = folder / "page.asp";
  std::string big;
  while (big.size() < (48u << 20)) big += "If a Then\r\nb\r\nEnd If\r\n";
  WriteBytes(page, big);
  if (!LeasesWork(page)) GTEST_SKIP() << "this file system allows no leases";
  const ino_t inode = StatOf(page).st_ino;
  std::string error;
  using Clock = std::chrono::steady_clock;
  Clock::time_point run_ended;
  std::thread run([&] {
    error = InPlaceError(page);
    run_ended = Clock::now();
  });
  // The lease shows in /proc/locks by the file's inode once it is taken.
  bool leased = false;
  for (int wait = 0; wait < 20000 && !leased; ++wait) {
    std::ifstream locks("/proc/locks");
    std::string line;
    while (std::getline(locks, line)) {
      if (line.find("LEASE") != std::string::npos &&
          line.find(":" + std::to_string(inode) + " ") != std::string::npos) {
        leased = true;
      }
    }
    if (!leased) ::usleep(100);
  }
  Clock::time_point asked, opened;
  if (leased) {
    // The run lets go of the lease as soon as the writer asks, long before it has
    // beautified the 48 MB; the writer does not wait for it.
    asked = Clock::now();
    const int writer = ::open(page.c_str(), O_WRONLY | O_APPEND);
    opened = Clock::now();
    EXPECT_GE(writer, 0);
    EXPECT_EQ(::write(writer, "'", 1), 1);
    ::close(writer);
  }
  run.join();
  ASSERT_TRUE(leased) << "leases work here, yet the run's never showed in /proc/locks";
  EXPECT_EQ(error, page + " was opened for writing while it was being beautified; left as it is");
  EXPECT_EQ(ReadBytes(page), big + "'");
  EXPECT_LT(opened - asked, run_ended - opened) << "the writer waited for the run";
}
#endif

}  // namespace

}  // namespace quillmark
