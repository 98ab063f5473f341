// quillmark-cli -r where another user moves things while it runs: every page is opened from
// the folder that was walked, through no link, so a folder swapped for a link after the walk
// leads no write and no read outside; and an old target another user made beforehand gives
// the result nothing of its own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "commands/page_beneath.h"
#include "engine/error.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

const std::string kPage = "If a Then\r\nb\r\nEnd If\r\n";
const std::string kResult = "If a Then\r\n  b\r\nEnd If\r\n";

// Runs quillmark-cli with `args` in `folder`, its standard input a FIFO; once the run reads
// it (the walk is over by then), `meanwhile` runs, and then the input ends.
Outcome RunAndMeanwhile(const TempFolder& folder, const std::vector<std::string>& args,
                        void (*meanwhile)(const TempFolder& folder)) {
  const std::string fifo = folder / "input";
  static_cast<void>(::unlink(fifo.c_str()));
  if (::mkfifo(fifo.c_str(), 0600) != 0) return {};
  Outcome outcome;
  std::thread run([&] { outcome = CliRun(args).In(folder.Path()).StdinFrom(fifo).Run(); });
  const int input = ::open(fifo.c_str(), O_WRONLY);
  // More than a pipe holds: the write returns only once the run has begun to read.
  const std::string lines(1 << 20, '\n');
  for (std::size_t at = 0; input >= 0 && at < lines.size();) {
    const ssize_t wrote = ::write(input, lines.data() + at, lines.size() - at);
    if (wrote <= 0) break;
    at += static_cast<std::size_t>(wrote);
  }
  meanwhile(folder);
  if (input >= 0) ::close(input);
  run.join();
  return outcome;
}

void SwapSubForALinkOutside(const TempFolder& folder) {
  fs::rename(folder / "site/sub", folder / "site/walked");
  fs::create_directory_symlink("../outside", folder / "site/sub");
}

TEST(CliWalkBeneath, AFolderSwappedForALinkAfterTheWalkLeadsNowhere) {
  for (const char* mode : {"-i", "--save", "--check", "--diff", "--no-banner"}) {
    SCOPED_TRACE(mode);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub");
    fs::create_directories(folder / "outside");
    WriteBytes(folder / "site/page.asp", kPage);
    WriteBytes(folder / "site/sub/page.asp", kPage);
    WriteBytes(folder / "outside/page.asp",
               "<% If secret Then %>\r\nroot's own\r\n<% End If %>\r\n");
    const Outcome outcome = RunAndMeanwhile(
        folder, {"--no-banner", "-j", "1", mode, "-", "-r", "site"}, SwapSubForALinkOutside);
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_NE(outcome.err.find("quillmark-cli: Cannot open file site/sub/page.asp\n"),
              std::string::npos)
        << outcome.err;
    EXPECT_EQ(outcome.out.find("root's own"), std::string::npos) << "a page outside was read";
    EXPECT_EQ(ReadBytes(folder / "outside/page.asp"),
              "<% If secret Then %>\r\nroot's own\r\n<% End If %>\r\n");
    EXPECT_EQ(EntriesOf(folder / "outside"), std::set<std::string>{"page.asp"});
  }
}

// A page below the root, opened from it: a link on the way, or as the page, is refused, and
// so is a way up.
TEST(PageBeneath, FollowsNoLinkAndNeverLeavesTheRoot) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  fs::create_directories(folder / "outside");
  WriteBytes(folder / "site/sub/page.asp", kPage);
  WriteBytes(folder / "outside/page.asp", kPage);
  fs::create_directory_symlink("../outside", folder / "site/linked");
  fs::create_symlink("../../outside/page.asp", folder / "site/sub/link.asp");
  const auto root = OpenWalkRoot(folder / "site");
  const struct {
    const char* below;
    bool opens;
  } cases[] = {
      {"sub/page.asp", true},         {"./sub/page.asp", true},
      {"linked/page.asp", false},     {"sub/link.asp", false},
      {"../outside/page.asp", false}, {"sub/../../outside/page.asp", false},
  };
  for (const auto& c : cases) {
    for (const bool stepwise : {false, true}) {
      SCOPED_TRACE(std::string(c.below) + (stepwise ? ", one step at a time" : ""));
      try {
        const SourceFile page = stepwise ? PageBeneathStepwise(root, c.below, c.below)
                                         : PageBeneath(root, c.below, c.below);
        const int fd = page.Open(O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd >= 0, c.opens);
        if (fd >= 0) ::close(fd);
      } catch (const QuillmarkError& error) {
        EXPECT_FALSE(c.opens) << error.what();
        EXPECT_EQ(std::string(error.what()), "Cannot open file " + std::string(c.below));
      }
    }
  }
}

// Another user's "beautified NAME", left open to everyone, is replaced by a result that has
// the source's bits, not its own: root's private page stays private.
TEST(CliWalkBeneath, AnotherUsersOldTargetPassesNothingOn) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
  const TempFolder folder;
  WriteBytes(folder / "page.asp", kPage);
  ASSERT_EQ(::chmod((folder / "page.asp").c_str(), 0600), 0);
  const std::string target = folder / "beautified page.asp";
  WriteBytes(target, "made by another user\r\n");
  ASSERT_EQ(::chown(target.c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod(target.c_str(), 0666), 0);
  const Outcome outcome = CliRun({"--no-banner", "--save", "page.asp"}).In(folder.Path()).Run();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_EQ(ReadBytes(target), kResult);
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
}

// A folder below that cannot be entered or read, and a page deeper than the longest path the
// system takes, are failed jobs named in their places; the rest of the folder goes on.
TEST(CliWalkBeneath, WhatCannotBeReadIsAFailedJobNotASilentGap) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv: root enters any folder";
  const TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  for (const char* sub : {"site/listed/sub", "site/unlisted", "site/deep"}) {
    fs::create_directories(folder / sub);
  }
  WriteBytes(folder / "site/a.asp", kPage);
  WriteBytes(folder / "site/listed/b.asp", kPage);
  WriteBytes(folder / "site/unlisted/c.asp", kPage);
  // Folders below "deep" until the path is longer than the system takes whole.
  std::string deep = "site/deep";
  int at = ::open((folder / deep).c_str(), O_RDONLY | O_DIRECTORY);
  const std::string step(200, 'd');
  while (deep.size() < 4200 && at >= 0) {
    ASSERT_EQ(::mkdirat(at, step.c_str(), 0755), 0);
    const int next = ::openat(at, step.c_str(), O_RDONLY | O_DIRECTORY);
    ::close(at);
    at = next;
    deep += "/" + step;
  }
  ASSERT_GE(at, 0);
  const int page = ::openat(at, "z.asp", O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(page, 0);
  ASSERT_EQ(::write(page, kPage.data(), kPage.size()), static_cast<ssize_t>(kPage.size()));
  ::close(page);
  ::close(at);
  ASSERT_EQ(::chmod((folder / "site/listed").c_str(), 0444), 0);    // listed, not entered
  ASSERT_EQ(::chmod((folder / "site/unlisted").c_str(), 0311), 0);  // entered, not listed
  const Outcome outcome =
      CliRun({"--check", "--structured", "-r", "site"}).In(folder.Path()).As(1000, 1000).Run();
  EXPECT_EQ(outcome.exit_code, 1);
  for (const std::string& failed : {std::string("site/listed/b.asp"),
                                    std::string("site/listed/sub"), std::string("site/unlisted")}) {
    EXPECT_NE(outcome.err.find("quillmark-cli: Cannot open file " + failed + "\n"),
              std::string::npos)
        << failed << " in " << outcome.err;
  }
  // The deep page, or the folder where the path grew too long, is named.
  EXPECT_NE(outcome.err.find("quillmark-cli: Cannot open file site/deep/" + step),
            std::string::npos)
      << outcome.err.substr(0, 300);
  EXPECT_NE(outcome.err.find("site/a.asp would change\n"), std::string::npos) << outcome.err;
  ASSERT_EQ(::chmod((folder / "site/listed").c_str(), 0755), 0);
  ASSERT_EQ(::chmod((folder / "site/unlisted").c_str(), 0755), 0);
}

}  // namespace

}  // namespace quillmark
