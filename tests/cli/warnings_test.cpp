// quillmark-cli --warn and --fail-on-warning end to end: the unmatched constructs of each
// file as FILE:LINE:COLUMN: warning: lines on standard error, in the order of the files,
// the result and the exit status as without them unless a warning is to fail the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

Outcome RunIn(const TempFolder& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).In(folder.Path()).Input(input).Epoch("1798000000").Run();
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

TEST(CliWarnings, AFileThatFailsWarnsOfNothing) {
  const TempFolder folder;
  WriteBytes((folder.Path() / "a.asp").string(), std::string("Next\r\n\0", 7));
  const Outcome outcome = RunIn(folder, {"--structured", "--warn", "a.asp"});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "quillmark-cli: a.asp holds a NUL byte; only text is beautified\n");
}

}  // namespace

}  // namespace quillmark
