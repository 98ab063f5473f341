// quillmark-cli --diff: what would change, shown as a unified diff on standard output, the
// files in order, nothing written, the exit status of --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "commands/result_check.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// Runs quillmark-cli inside `folder` with `args` and `input` on standard input.
Outcome RunIn(const fs::path& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).Input(input).Epoch(fixed_moment::kEpoch).In(folder).Run();
}

// Every file below `folder` and its bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[entry.path().string()] = ReadBytes(entry.path().string());
  }
  return contents;
}

const std::string kOldBanner = "<!--'Code beautified by Quillmark V1.0  (c) Orven-->";

// The pages of the folder the cases run in.
const std::map<std::string, std::string> kPages = {
    {"if.asp", "If a Then\r\nb\r\nEnd If\r\n"},
    {"stable.asp", "x = 1\r\ny\r\n"},
    {"old banner.asp", kOldBanner + "\r\nFor i = 1 To 2\r\nx\r\nNext\r\n"},
    {"stable banner.asp", kOldBanner + "\r\nx\r\n"},
    {"lf.asp", "If a Then\nb\nEnd If"},
    {"site/inner.inc", "Do\r\nx\r\nLoop\r\n"},
};

const std::string kIfDiff =
    "--- a/if.asp\n+++ b/if.asp\n@@ -1,3 +1,3 @@\n If a Then\r\n-b\r\n+  b\r\n End If\r\n";
const std::string kOldBannerDiff =
    "--- a/old banner.asp\t\n+++ b/old banner.asp\t\n@@ -1,4 +1,4 @@\n " + kOldBanner +
    "\r\n For i = 1 To 2\r\n-x\r\n+  x\r\n Next\r\n";

TEST(CliDiff, ShowsWhatWouldChangeFileByFile) {
  const TempFolder folder;
  fs::create_directory(folder / "site");
  for (const auto& [name, bytes] : kPages) WriteBytes(folder / name, bytes);
  const auto before = Contents(folder.Path());
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"a file that would change", {"--diff", "if.asp"}, "", 1, kIfDiff, ""},
      {"a file that would not", {"--diff", "stable.asp"}, "", 0, "", ""},
      {"the files in order, those that change",
       {"--diff", "old banner.asp", "stable.asp", "if.asp"},
       "",
       1,
       kOldBannerDiff + kIfDiff,
       ""},
      {"in order on one thread too",
       {"--diff", "-j", "1", "if.asp", "old banner.asp"},
       "",
       1,
       kIfDiff + kOldBannerDiff,
       ""},
      {"an earlier banner is no change", {"--diff", "stable banner.asp"}, "", 0, "", ""},
      {"no banner asked for: the same", {"--diff", "--no-banner", "if.asp"}, "", 1, kIfDiff, ""},
      {"line breaks count",
       {"--diff", "lf.asp"},
       "",
       1,
       "--- a/lf.asp\n+++ b/lf.asp\n@@ -1,3 +1,3 @@\n-If a Then\n-b\n-End If\n"
       "\\ No newline at end of file\n+If a Then\r\n+  b\r\n+End If\r\n",
       ""},
      {"kept line breaks",
       {"--diff", "--eol", "keep", "lf.asp"},
       "",
       1,
       "--- a/lf.asp\n+++ b/lf.asp\n@@ -1,3 +1,3 @@\n If a Then\n-b\n+  b\n End If\n"
       "\\ No newline at end of file\n",
       ""},
      {"a folder with -r",
       {"--diff", "-r", "site"},
       "",
       1,
       "--- a/site/inner.inc\n+++ b/site/inner.inc\n@@ -1,3 +1,3 @@\n Do\r\n-x\r\n+  x\r\n "
       "Loop\r\n",
       ""},
      {"standard input",
       {"--diff"},
       "If a Then\r\nb\r\n",
       1,
       "--- standard input\n+++ standard input\n@@ -1,2 +1,2 @@\n If a Then\r\n-b\r\n+  b\r\n",
       ""},
      {"standard input among files", {"--diff", "stable.asp", "-"}, "x\r\n", 0, "", ""},
      {"a file that cannot be read: the others go on",
       {"--diff", "missing.asp", "if.asp"},
       "",
       1,
       kIfDiff,
       "quillmark-cli: Cannot open file missing.asp\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunIn(folder.Path(), c.args, c.input);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(Contents(folder.Path()) == before) << "a file was written";
  }
}

// The banner as --check treats it: a SOURCE_DATE_EPOCH that would stop a run with a banner
// is no concern of a run that stamps none.
TEST(CliDiff, NeedsNoMomentForABanner) {
  const Outcome outcome = CliRun({"--diff"}).Input("x\r\n").Epoch("soon").Run();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out + outcome.err, "");
}

// The diff, applied by patch, makes each file what --check holds its result to: shown
// without their breaks, the lines match a file's own where its breaks are LF, as kept.
TEST(CliDiff, PatchAppliesItWhereTheBreaksAreLf) {
  const TempFolder folder;
  fs::create_directory(folder / "site");
  const std::map<std::string, std::string> pages = {
      {"if.asp", "<html>\n<body>\n<% If a Then\nb\nEnd If %>\n</body>\n</html>"},
      {"old banner.asp", kOldBanner + "\nFor i = 1 To 2\nx\nNext\n"},
      {"site/inner.inc", "Do\n   x\nLoop\n"},
  };
  for (const char* rules : {"--classic", "--structured"}) {
    SCOPED_TRACE(rules);
    const std::vector<std::string> args = {rules, "--html", "--eol", "keep"};
    std::map<std::string, std::string> expected;
    for (const auto& [name, bytes] : pages) {
      WriteBytes(folder / name, bytes);
      std::vector<std::string> one = args;
      one.insert(one.end(), {"--no-banner", name});
      expected[folder / name] = ComparedResult(bytes, RunIn(folder.Path(), one).out);
    }
    std::vector<std::string> diff_args = args;
    diff_args.insert(diff_args.end(), {"--diff", "-r", "."});
    const Outcome diff = RunIn(folder.Path(), diff_args);
    ASSERT_EQ(diff.exit_code, 1) << diff.err;
    WriteBytes(folder / "changes.diff", diff.out);
    ASSERT_TRUE(Shell("cd '" + folder.Path().string() + "' && patch -s -p1 < changes.diff"));
    fs::remove(folder / "changes.diff");
    EXPECT_TRUE(Contents(folder.Path()) == expected);
  }
  // A second run of the structured rules changes nothing: the patched files pass --check.
  EXPECT_EQ(RunIn(folder.Path(), Words("--structured --html --eol keep --check -r .")).exit_code,
            0);
}

// Each line with its own break bytes, each name quoted where it must be: applied by patch and
// by git apply, the diff of `-r .` gives every file its result byte for byte, whatever its
// breaks (CR LF, LF, mixed, a lone CR inside a line) and whatever its name holds (a blank,
// a tab, a line break that would otherwise end the header and start another).
TEST(CliDiff, PatchAndGitApplyGiveEveryByteBack) {
  const std::map<std::string, std::string> pages = {
      {"site/crlf.asp", "<html>\r\n<body>\r\n<% If a Then\r\nb\r\nEnd If %>\r\n</body>\r\n"},
      {"site/lf.asp", "If a Then\nb\nEnd If"},
      {"site/mixed.asp", "If a Then\r\nb\nc\rEnd If\r\n"},
      {"site/lone cr.asp", "If a\rThen\nb\r\nEnd If\n"},
      {"site/tab\tname.asp", "If a Then\nb\nEnd If\n"},
      {"site/line\n@@ -1 +1 @@\n-Do\n+Hacked\n.asp", "Do\r\nx\r\nLoop\r\n"},
  };
  for (const char* eol : {"keep", "crlf", "lf"}) {
    SCOPED_TRACE(eol);
    const TempFolder folder;
    std::map<std::string, std::string> expected;
    for (const char* tree : {"patched", "applied"})
      fs::create_directories(folder.Path() / tree / "site");
    for (const auto& [name, bytes] : pages) {
      WriteBytes(folder / ("patched/" + name), bytes);
      WriteBytes(folder / ("applied/" + name), bytes);
      const Outcome one =
          RunIn(folder / "patched", {"--structured", "--html", "--eol", eol, "--no-banner", name});
      ASSERT_EQ(one.exit_code, 0) << one.err;
      expected[name] = ComparedResult(bytes, one.out);
    }
    const Outcome diff =
        RunIn(folder / "patched", {"--structured", "--html", "--eol", eol, "--diff", "-r", "."});
    ASSERT_EQ(diff.exit_code, 1) << diff.err;
    EXPECT_EQ(diff.out.find("/./"), std::string::npos);
    WriteBytes(folder / "changes.diff", diff.out);
    ASSERT_TRUE(Shell("cd '" + folder / "patched" + "' && patch -s -p1 < ../changes.diff"));
    ASSERT_TRUE(Shell("cd '" + folder / "applied" + "' && git apply ../changes.diff 2>/dev/null"));
    for (const char* tree : {"patched", "applied"}) {
      SCOPED_TRACE(tree);
      std::map<std::string, std::string> got;
      for (const auto& [name, bytes] : Contents(folder / tree)) {
        got[fs::path(name).lexically_relative(folder.Path() / tree).string()] = bytes;
      }
      EXPECT_TRUE(got == expected);
    }
  }
}

// A long file whose every line would change gives its diff within a small address space.
TEST(CliDiff, ALongFileChangedThroughout) {
  if (kUnderAddressSanitizer || !CanLimit()) GTEST_SKIP() << "no address-space limit here";
  const TempFolder folder;
  std::string page = "<%\r\nIf a Then\r\n";
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i) page += "x = " + std::to_string(i) + "\r\n";
  WriteBytes(folder / "deep.asp", page + "End If\r\n%>\r\n");
  // 300 MB: ample for the program and two copies of the text, far too little for a table
  // of a bit per pair of lines (1.25 GB).
  const Outcome outcome =
      CliRun({"--diff", "-j", "1", "deep.asp"}).In(folder.Path()).Limits({"--as=300000000"}).Run();
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_TRUE(
      outcome.out.starts_with("--- a/deep.asp\n+++ b/deep.asp\n@@ -1,100004 +1,100004 @@\n"
                              " <%\r\n If a Then\r\n-x = 0\r\n-x = 1\r\n"))
      << outcome.out.substr(0, 200);
}

}  // namespace

}  // namespace quillmark
