// quillmark-cli --warn and --fail-on-warning end to end: the unmatched constructs of each
// file as FILE:LINE:COLUMN: warning: lines on standard error, in the order of the files,
// the result and the exit status as without them unless a warning is to fail the run.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

Outcome RunIn(const TempFolder& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).In(folder.Path()).Input(input).Epoch(fixed_moment::kEpoch).Run();
}

const std::string kBroken = "<div>\r\n<% If a Then %>\r\n<script>\r\n{\r\n</script>\r\n";
const std::string kWhole = "<% If a Then %>\r\n<p>x</p>\r\n<% End If %>\r\n";

const std::string kClassicNote =
    "quillmark-cli: note: --warn reports the unmatched constructs of the structured rules; "
    "files beautified by the classic rules were not checked (give --structured)\n";

TEST(CliWarnings, EachFileInOrderAsCompilersWriteThem) {
  const TempFolder folder;
  WriteBytes((folder.Path() / "a.asp").string(), kBroken);
  WriteBytes((folder.Path() / "b.asp").string(), kWhole);
  WriteBytes((folder.Path() / "c.asp").string(), "Next\r\n");
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"script only",
       {"--structured", "--warn", "a.asp", "b.asp", "c.asp"},
       "a.asp:2:4: warning: 'If' has no 'End If'\n"
       "c.asp:1:1: warning: 'Next' has no 'For'\n"},
      {"with html, many threads",
       {"--structured", "--html", "--warn", "-j", "4", "a.asp", "b.asp", "c.asp"},
       "a.asp:1:1: warning: '<div>' has no '</div>'\n"
       "a.asp:2:4: warning: 'If' has no 'End If'\n"
       "a.asp:4:1: warning: '{' has no '}'\n"
       "c.asp:1:1: warning: 'Next' has no 'For'\n"},
      {"under --check, which names a changed file first",
       {"--structured", "--check", "--warn", "c.asp"},
       "c.asp:1:1: warning: 'Next' has no 'For'\n"},
      {"--no-warn after --warn", {"--structured", "--warn", "--no-warn", "a.asp"}, ""},
      {"none without --warn", {"--structured", "--html", "a.asp"}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome warned = RunIn(folder, c.args);
    EXPECT_EQ(warned.err, c.err);
    std::vector<std::string> plain;
    for (const std::string& arg : c.args) {
      if (arg != "--warn" && arg != "--no-warn") plain.push_back(arg);
    }
    const Outcome quiet = RunIn(folder, plain);
    EXPECT_EQ(warned.out, quiet.out) << "a warning changed the result";
    EXPECT_EQ(warned.exit_code, quiet.exit_code) << "a warning changed the exit status";
  }
}

TEST(CliWarnings, StandardInputIsNamedSo) {
  const TempFolder folder;
  const Outcome outcome = RunIn(folder, {"--structured", "--warn", "--no-banner"}, "End If\n");
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, "End If\r\n");
  EXPECT_EQ(outcome.err, "standard input:1:1: warning: 'End If' has no 'If'\n");
}

// The faults a scan sees where they stand come out as the unmatched constructs do, in the
// order of the text, and a prose text beside the pages gives none.
TEST(CliWarnings, FaultsWhereTheyStandAndProseSaysNothing) {
  const TempFolder folder;
  const Outcome page =
      RunIn(folder, {"--structured", "--html", "--warn", "--no-banner"},
            "<p>\n<% If a Then\n<% End If %>\n<script>\nf();\n<script src=\"b.js\"></script>\n");
  EXPECT_EQ(page.exit_code, 0);
  EXPECT_EQ(page.err,
            "standard input:3:1: warning: '<%' inside '<% %>': a '%>' is missing before it\n"
            "standard input:6:1: warning: '<script>' inside '<script>': a '</script>' is missing "
            "before it\n");
  const Outcome prose = RunIn(folder, {"--structured", "--warn", "--no-banner"},
                              "# Notes\nWith this site you get pages.\nWhile it runs, ask.\n");
  EXPECT_EQ(prose.err, "");
}

TEST(CliWarnings, FailOnWarningFailsOnlyWhenOneIsGiven) {
  const TempFolder folder;
  WriteBytes((folder.Path() / "a.asp").string(), kBroken);
  WriteBytes((folder.Path() / "b.asp").string(), kWhole);
  const Outcome broken = RunIn(folder, {"--structured", "--fail-on-warning", "a.asp", "b.asp"});
  EXPECT_EQ(broken.exit_code, 1);
  EXPECT_EQ(broken.err, "a.asp:2:4: warning: 'If' has no 'End If'\n");
  const Outcome whole = RunIn(folder, {"--structured", "--fail-on-warning", "b.asp"});
  EXPECT_EQ(whole.exit_code, 0);
  EXPECT_EQ(whole.err, "");
}

TEST(CliWarnings, TheClassicRulesCheckNothingAndSaySoOnce) {
  const TempFolder folder;
  WriteBytes((folder.Path() / "a.asp").string(), kBroken);
  WriteBytes((folder.Path() / "b.asp").string(), kBroken);
  const Outcome outcome = RunIn(folder, {"--warn", "a.asp", "b.asp"});
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err, kClassicNote);
  const Outcome failing = RunIn(folder, {"--fail-on-warning", "a.asp"});
  EXPECT_EQ(failing.exit_code, 0) << "nothing was checked, so nothing failed";
  EXPECT_EQ(failing.err, kClassicNote);
}

TEST(CliWarnings, ASettingsFileAsksForThemPerFolder) {
  const TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "site");
  WriteBytes((folder.Path() / "site" / ".quillmark").string(),
             "structured = yes\nfail-on-warning = yes\n");
  WriteBytes((folder.Path() / "site" / "a.asp").string(), "Next\r\n");
  WriteBytes((folder.Path() / "b.asp").string(), "Next\r\n");
  const Outcome outcome = RunIn(folder, {"--structured", "site/a.asp", "b.asp"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "site/a.asp:1:1: warning: 'Next' has no 'For'\n");
  const Outcome overridden = RunIn(folder, {"--no-config", "--structured", "site/a.asp"});
  EXPECT_EQ(overridden.exit_code, 0);
  EXPECT_EQ(overridden.err, "");
}

// A site's settings file may ask to fail on warnings; the command line still switches that
// off, so that an editor's formatter or a hook that gives --no-warn gets its result and 0.
TEST(CliWarnings, TheCommandLineSwitchesASitesFailingOff) {
  const TempFolder folder;
  WriteBytes((folder.Path() / ".quillmark").string(), "structured = yes\nfail-on-warning = yes\n");
  WriteBytes((folder.Path() / "a.asp").string(), "Next\r\n");
  const std::string warning = "a.asp:1:1: warning: 'Next' has no 'For'\n";
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{}, 1, warning},
      {{"--no-warn"}, 0, ""},
      {{"--no-fail-on-warning"}, 0, ""},
      {{"--no-fail-on-warning", "--warn"}, 0, warning},
      {{"--no-fail-on-warning", "--no-warn"}, 0, ""},
      {{"--no-warn", "--fail-on-warning"}, 1, warning},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = c.args;
    SCOPED_TRACE(testing::PrintToString(args));
    args.push_back("a.asp");
    const Outcome outcome = RunIn(folder, args);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.err, c.err);
  }
}

// Every way a result is given hands back the same warnings from its own run, counted in the
// file as it was read: also --in-place, which puts a banner in front of its first line.
TEST(CliWarnings, EveryWayOfGivingTheResultWarnsAlike) {
  const std::string expected =
      "a.asp:1:1: warning: '<div>' has no '</div>'\n"
      "a.asp:2:4: warning: 'If' has no 'End If'\n"
      "a.asp:4:1: warning: '{' has no '}'\n";
  const struct {
    const char* name;
    std::vector<std::string> args;
  } ways[] = {
      {"standard output", {}},        {"many threads", {"-j", "4"}}, {"--save", {"--save"}},
      {"--in-place", {"--in-place"}}, {"--check", {"--check"}},      {"--diff", {"--diff"}},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    const TempFolder folder;
    WriteBytes((folder.Path() / "a.asp").string(), kBroken);
    std::vector<std::string> args = {"--structured", "--html", "--warn"};
    args.insert(args.end(), way.args.begin(), way.args.end());
    args.push_back("a.asp");
    const Outcome file = RunIn(folder, args);
    EXPECT_EQ(file.err.substr(0, expected.size()), expected);
    args.back() = "-";
    const Outcome piped = RunIn(folder, args, kBroken);
    std::string shown = expected;
    for (std::size_t at = 0; (at = shown.find("a.asp", at)) != std::string::npos;) {
      shown.replace(at, 5, "standard input");
    }
    EXPECT_EQ(piped.err.substr(0, shown.size()), shown);
  }
}

// A file that can be read once (a FIFO, or standard input named /dev/stdin, as <(...)
// names a pipe) warns of the very bytes that were beautified: nothing is read a second time,
// so no warning is lost and the run does not wait for more input after its result.
TEST(CliWarnings, AFileReadOnceWarnsFromWhatWasRead) {
  const std::string warning = "page.asp:1:1: warning: 'Next' has no 'For'\n";
  for (const char* way : {"", "--check", "--diff"}) {
    SCOPED_TRACE(way);
    const TempFolder folder;
    const std::string fifo = (folder.Path() / "page.asp").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::atomic<bool> ended{false};
    std::thread writer([&] {
      // Opened for writing once the run opens it for reading; one text, then its end.
      const int fd = ::open(fifo.c_str(), O_WRONLY);
      if (fd < 0) return;
      static_cast<void>(::write(fd, "Next\r\n", 6));
      ::close(fd);
      // A run that opens the FIFO again waits for a writer: after a while it gets an empty
      // one, so that the fault shows as a failure rather than a test that never ends.
      for (int wait = 0; wait < 100 && !ended; ++wait) ::usleep(100000);
      while (!ended) {
        const int again = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (again >= 0) ::close(again);
        ::usleep(100000);
      }
    });
    std::vector<std::string> args = {"--structured", "--fail-on-warning", "--no-banner"};
    if (*way != '\0') args.push_back(way);
    args.push_back("page.asp");
    const Outcome outcome = CliRun(args).In(folder.Path()).Epoch("1798000000").Run();
    ended = true;
    writer.join();
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err.substr(outcome.err.find("page.asp:1:1")), warning) << outcome.err;
  }
  // Standard input named as a file.
  const TempFolder folder;
  const Outcome piped = CliRun({"--structured", "--fail-on-warning", "--no-banner", "/dev/stdin"})
                            .In(folder.Path())
                            .Input("Next\r\n")
                            .Run();
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.out, "Next\r\n");
  EXPECT_EQ(piped.err, "/dev/stdin:1:1: warning: 'Next' has no 'For'\n");
}

TEST(CliWarnings, AFileThatFailsWarnsOfNothing) {
  const TempFolder folder;
  WriteBytes((folder.Path() / "a.asp").string(), std::string("Next\r\n\0", 7));
  const Outcome outcome = RunIn(folder, {"--structured", "--warn", "a.asp"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "quillmark-cli: a.asp holds a NUL byte; only text is beautified\n");
}

}  // namespace

}  // namespace quillmark
