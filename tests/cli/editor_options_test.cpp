// quillmark-cli as an editor calls it: --lines for a selection that keeps its context,
// --stdin-filepath for the file standard input stands for, and the units an editor's
// width needs, auto among them, each run end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// `lines`, each ended by `line_break`.
std::string Text(const std::vector<std::string>& lines, const std::string& line_break = "\n") {
  std::string text;
  for (const std::string& line : lines) text += line + line_break;
  return text;
}

// A nested block whose inner lines have lost their margins, as a selection sent alone would
// come back; LF breaks, as an editor on Linux keeps them.
const std::string kNested =
    Text({"<%", "If a Then", "  If b Then", "x = 1", "y  =  2", "  End If", "End If", "%>"});

TEST(CliLines, OnlyTheLinesInRangesChange) {
  struct Case {
    const char* args;
    std::string input;
    std::string out;
  };
  const Case cases[] = {
      {"--structured --eol keep --lines 4:5", kNested,
       Text({"<%", "If a Then", "  If b Then", "    x = 1", "    y  =  2", "  End If", "End If",
             "%>"})},
      {"--structured --eol keep --lines 4:4", kNested,
       Text(
           {"<%", "If a Then", "  If b Then", "    x = 1", "y  =  2", "  End If", "End If", "%>"})},
      {"--structured --eol keep --lines 4:4 --lines 5:5", kNested,
       Text({"<%", "If a Then", "  If b Then", "    x = 1", "    y  =  2", "  End If", "End If",
             "%>"})},
      // The classic rules also collapse blanks, on the lines in range alone.
      {"--classic --eol keep --lines 5:5", kNested,
       Text({"<%", "If a Then", "  If b Then", "x = 1", "    y = 2", "  End If", "End If", "%>"})},
      // A line in range takes the result's break; the others keep theirs.
      {"--structured --lines 4:4", kNested,
       "<%\nIf a Then\n  If b Then\n    x = 1\r\ny  =  2\n  End If\nEnd If\n%>\n"},
      {"--structured --eol keep --lines 7:400", kNested, kNested},
      {"--structured --eol keep --lines 5:400", kNested,
       Text(
           {"<%", "If a Then", "  If b Then", "x = 1", "    y  =  2", "  End If", "End If", "%>"})},
      {"--structured --eol keep --lines 9:12", kNested, kNested},
      {"--structured --eol keep --lines 1:99999999999999999999999", kNested,
       Text({"<%", "If a Then", "  If b Then", "    x = 1", "    y  =  2", "  End If", "End If",
             "%>"})},
      {"--structured --lines 1:1", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    // A banner moment is set: no banner comes all the same.
    const Outcome outcome = CliRun(Words(c.args)).Input(c.input).Epoch(fixed_moment::kEpoch).Run();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(CliLines, MalformedOrReversedIsAUsageError) {
  for (const char* range :
       {"0:3", "0:0", "5:4", "3", "3:", ":3", "1:2:3", "a:b", "-1:2", "1-2", " 1:2", ""}) {
    SCOPED_TRACE(range);
    const Outcome outcome = CliRun({"--structured", "--lines", range}).Input(kNested).Run();
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              std::string("quillmark-cli: --lines takes N:M, the first and the last line counted "
                          "from 1, N at most M, not '") +
                  range + "' (see --help)\n");
  }
  // Good ranges beside a bad one do not save it.
  const Outcome outcome = CliRun({"--lines", "1:2", "--lines", "4:1"}).Input(kNested).Run();
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.out, "");
}

TEST(CliLines, CheckDiffInPlaceAndSaveTakeTheLinesAlone) {
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  const std::string moved =
      Text({"<%", "If a Then", "  If b Then", "    x = 1", "y  =  2", "  End If", "End If", "%>"});
  struct Case {
    const char* args;
    int exit_code;
    std::string out;
    std::string err;
    std::string page_after;
  };
  const Case cases[] = {
      {"--check --lines 4:4", 1, "", page + " would change\n", kNested},
      {"--check --lines 1:3", 0, "", "", kNested},
      {"--check --lines 6:8", 0, "", "", kNested},
      {"--diff --lines 4:4", 1,
       // An absolute name's root is the slash of "a/", as git labels one.
       "--- a" + page + "\n+++ b" + page +
           "\n@@ -1,7 +1,7 @@\n <%\n If a Then\n   If b Then\n-x = 1\n+    x = 1\n y  =  2\n   "
           "End If\n End If\n",
       "", kNested},
      {"--diff --lines 1:2", 0, "", "", kNested},
      {"-i --lines 4:4", 0, "", "", moved},
  };
  // No banner comes over a line in range, so an earlier banner there is a line as any other.
  const std::string stamped =
      "  <!-- Quillmark V1.0 -->\n" + Text({"<%", "If a Then", "  If b Then", "    x = 1",
                                            "    y  =  2", "  End If", "End If", "%>"});
  const struct {
    const char* args;
    int exit_code;
  } banner_cases[] = {{"--check --lines 1:1", 1}, {"--check --lines 2:9", 0}, {"--check", 0}};
  for (const auto& c : banner_cases) {
    SCOPED_TRACE(c.args);
    WriteBytes(page, stamped);
    std::vector<std::string> args = Words(std::string("--structured --eol keep ") + c.args);
    args.push_back(page);
    EXPECT_EQ(CliRun(args).Run().exit_code, c.exit_code);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    WriteBytes(page, kNested);
    std::vector<std::string> args = Words(std::string("--structured --eol keep ") + c.args);
    args.push_back(page);
    const Outcome outcome = CliRun(args).Epoch(fixed_moment::kEpoch).Run();
    EXPECT_EQ(outcome.exit_code, c.exit_code) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_EQ(ReadBytes(page), c.page_after);
  }
  WriteBytes(page, kNested);
  const Outcome saved =
      CliRun({"--structured", "--eol", "keep", "-s", "--lines", "4:4", page}).Epoch("1").Run();
  EXPECT_EQ(saved.exit_code, 0) << saved.err;
  EXPECT_EQ(ReadBytes(folder / "beautified page.asp"), moved);
  EXPECT_EQ(ReadBytes(page), kNested);
}

// A site whose settings file names tabs, and a page in it; the run starts outside the site.
struct Site {
  TempFolder folder;
  std::string page = folder / "site/pages/a.asp";
  Site() {
    fs::create_directories(folder.Path() / "site/pages");
    fs::create_directories(folder.Path() / "elsewhere");
    WriteBytes(folder / "site/.quillmark", "structured = yes\nunit = tab1\neol = keep\n");
  }
  [[nodiscard]] Outcome Run(std::vector<std::string> args, const std::string& input) const {
    return CliRun(std::move(args)).Input(input).In(folder.Path() / "elsewhere").Run();
  }
};

const std::string kUnclosed = Text({"<%", "If a Then", "x = 1", "%>"});

TEST(CliStdinFilepath, TheSettingsOfThePathsSiteAndItsName) {
  const Site site;
  const std::string path = site.page;  // never made
  const std::string tabbed = Text({"<%", "If a Then", "\tx = 1", "End If", "%>"});
  const std::string page = Text({"<%", "If a Then", "x = 1", "End If", "%>"});
  // The defaults' result, two blanks a level.
  const std::string spaced = Text({"<%", "If a Then", "  x = 1", "End If", "%>"});
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--no-banner", "--stdin-filepath", path}, page, 0, tabbed, ""},
      {{"--no-banner", "--stdin-filepath", "../site/b.asp"}, page, 0, tabbed, ""},
      // Without it the settings come from the working folder, outside the site.
      {{"--no-banner", "--eol", "keep"}, page, 0, spaced, ""},
      {{"--no-banner", "--eol", "keep", "--stdin-filepath", "../nowhere/b.asp"},
       page,
       0,
       spaced,
       ""},
      {{"--check", "--stdin-filepath", path}, page, 1, "", path + " would change\n"},
      {{"--check", "--stdin-filepath", path}, tabbed, 0, "", ""},
      {{"--diff", "--stdin-filepath", path},
       page,
       1,
       "--- a" + path + "\n+++ b" + path +
           "\n@@ -1,5 +1,5 @@\n <%\n If a Then\n-x = 1\n+\tx = "
           "1\n End If\n %>\n",
       ""},
      {{"--diff", "--eol", "keep", "--stdin-filepath", "site/my page.asp"},
       page,
       1,
       "--- a/site/my page.asp\t\n+++ b/site/my page.asp\t\n@@ -1,5 +1,5 @@\n <%\n If a "
       "Then\n-x = 1\n+  x = 1\n End If\n %>\n",
       ""},
      {{"--diff", "--eol", "keep"},
       page,
       1,
       "--- standard input\n+++ standard input\n@@ -1,5 +1,5 @@\n <%\n If a Then\n-x = 1\n+  x = "
       "1\n End If\n %>\n",
       ""},
      {{"--no-banner", "--warn", "--stdin-filepath", path},
       kUnclosed,
       0,
       Text({"<%", "If a Then", "x = 1", "%>"}),
       path + ":2:1: warning: 'If' has no 'End If'\n"},
      {{"--stdin-filepath", path},
       std::string("a\0b", 3),
       1,
       "",
       "quillmark-cli: " + path + " holds a NUL byte; only text is beautified\n"},
      // Standard input's result goes to standard output, whatever else is asked.
      {{"--no-banner", "-i", "--stdin-filepath", path}, page, 0, tabbed, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const Outcome outcome = site.Run(c.args, c.input);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_FALSE(fs::exists(path));
  }
}

TEST(CliStdinFilepath, APathThatExistsIsNeitherReadNorWritten) {
  const Site site;
  const std::string own = "<% ' the file on disk %>\n";
  WriteBytes(site.page, own);
  const std::string page = Text({"<%", "If a Then", "x = 1", "End If", "%>"});
  for (const char* mode : {"-i", "-s", "--check"}) {
    SCOPED_TRACE(mode);
    const Outcome outcome = site.Run({"--no-banner", mode, "--stdin-filepath", site.page}, page);
    EXPECT_EQ(outcome.exit_code, std::string(mode) == "--check" ? 1 : 0);
    EXPECT_EQ(ReadBytes(site.page), own);
    EXPECT_FALSE(fs::exists(site.folder / "site/pages/beautified a.asp"));
  }
}

// A page two blocks deep, without margins.
const std::string kDeep = Text({"<%", "If a Then", "If b Then", "x = 1", "End If", "End If", "%>"});

// kDeep with `step` in front of a line for each level.
std::string Deep(const std::string& step) {
  return Text({"<%", "If a Then", step + "If b Then", step + step + "x = 1", step + "End If",
               "End If", "%>"});
}

TEST(CliUnits, EveryUnitOnTheCommandLineAndInASettingsFile) {
  const struct {
    const char* unit;
    std::string step;
  } cases[] = {
      {"space1", " "},     {"space2", "  "},     {"space3", "   "},     {"space4", "    "},
      {"space5", "     "}, {"space6", "      "}, {"space7", "       "}, {"space8", "        "},
      {"tab1", "\t"},      {"tab2", "\t\t"},
  };
  const TempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    const Outcome given = CliRun({"--structured", "--no-banner", "--eol", "keep", "--unit", c.unit})
                              .Input(kDeep)
                              .Run();
    EXPECT_EQ(given.exit_code, 0) << given.err;
    EXPECT_EQ(given.out, Deep(c.step));
    WriteBytes(folder / ".quillmark",
               std::string("structured = yes\neol = keep\nunit = ") + c.unit + "\n");
    const Outcome from_file = CliRun({"--no-banner"}).Input(kDeep).In(folder.Path()).Run();
    EXPECT_EQ(from_file.exit_code, 0) << from_file.err;
    EXPECT_EQ(from_file.out, Deep(c.step));
    // The classic rules take the wider units as well.
    const Outcome classic =
        CliRun({"--no-banner", "--eol", "keep", "--unit", c.unit}).Input(kDeep).Run();
    EXPECT_EQ(classic.exit_code, 0) << classic.err;
    EXPECT_EQ(classic.out, Deep(c.step));
  }
}

// Pages that show their own unit: the structured rules' default follows it, and a second
// run keeps it.
TEST(CliUnits, AutoFollowsTheTextsOwnStep) {
  const std::string mixed_four =
      Text({"<%", "If a Then", "    If b Then", "        x = 1", "\ty = 2", "    End If",
            "    For i = 1 To 2", "        z = i", "    Next", "End If", "%>"});
  const struct {
    const char* name;
    std::string input;
    std::string out;
  } cases[] = {
      {"tabs", Deep("\t"), Deep("\t")},
      {"two tabs", Deep("\t\t"), Deep("\t\t")},
      {"two blanks", Deep("  "), Deep("  ")},
      {"three blanks", Deep("   "), Deep("   ")},
      {"four blanks", Deep("    "), Deep("    ")},
      {"six blanks", Deep("      "), Deep("      ")},
      {"no margins", kDeep, Deep("  ")},
      {"four blanks, a line moved",
       Text({"<%", "If a Then", "    If b Then", "      x = 1", "    End If", "    y = 1", "End If",
             "%>"}),
       Text({"<%", "If a Then", "    If b Then", "        x = 1", "    End If", "    y = 1",
             "End If", "%>"})},
      {"mostly four blanks, a tab among them", mixed_four,
       Text({"<%", "If a Then", "    If b Then", "        x = 1", "        y = 2", "    End If",
             "    For i = 1 To 2", "        z = i", "    Next", "End If", "%>"})},
      {"mostly tabs, blanks among them",
       Text({"<%", "If a Then", "\tIf b Then", "\t\tx = 1", "  y = 2", "\tEnd If", "\tz = 3",
             "End If", "%>"}),
       Text({"<%", "If a Then", "\tIf b Then", "\t\tx = 1", "\t\ty = 2", "\tEnd If", "\tz = 3",
             "End If", "%>"})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* unit : {"", "auto"}) {
      SCOPED_TRACE(unit);
      std::vector<std::string> args = {"--structured", "--no-banner", "--eol", "keep"};
      if (*unit != '\0') args.insert(args.end(), {"--unit", unit});
      const Outcome first = CliRun(args).Input(c.input).Run();
      EXPECT_EQ(first.exit_code, 0) << first.err;
      EXPECT_EQ(first.out, c.out);
      const Outcome second = CliRun(args).Input(first.out).Run();
      EXPECT_EQ(second.out, first.out);
      args.insert(args.end(), {"--check"});
      EXPECT_EQ(CliRun(args).Input(first.out).Run().exit_code, 0);
    }
  }
}

TEST(CliUnits, AutoIsTheStructuredRulesDefaultAlone) {
  const TempFolder folder;
  // Four blanks a level: what the structured rules keep when they follow the text.
  const std::string four = Deep("    ");
  const struct {
    const char* name;
    const char* settings_file;  ///< none when null
    std::vector<std::string> args;
    std::string input;
    std::string out;
  } cases[] = {
      {"structured on the command line", nullptr, {"--structured"}, four, four},
      {"structured in the file", "structured = yes\n", {}, four, four},
      {"a unit on the command line",
       nullptr,
       {"--structured", "--unit", "space2"},
       four,
       Deep("  ")},
      {"a unit in the file", "unit = space3\n", {"--structured"}, four, Deep("   ")},
      {"a unit in the file, structured there too",
       "unit = tab1\nstructured = yes\n",
       {},
       four,
       Deep("\t")},
      {"auto named in the file", "unit = auto\nstructured = yes\n", {}, four, four},
      {"a unit on the command line over auto in the file",
       "unit = auto\n",
       {"--structured", "--unit", "tab1"},
       four,
       Deep("\t")},
      {"the classic rules keep two blanks", nullptr, {}, kDeep, Deep("  ")},
      {"the classic rules take auto as two blanks", nullptr, {"--unit", "auto"}, kDeep, Deep("  ")},
      {"classic on the command line over structured in the file",
       "structured = yes\n",
       {"--classic"},
       kDeep,
       Deep("  ")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(folder / ".quillmark");
    if (c.settings_file != nullptr) WriteBytes(folder / ".quillmark", c.settings_file);
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--no-banner", "--eol", "keep"});
    const Outcome outcome = CliRun(args).Input(c.input).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
  }
}

}  // namespace

}  // namespace quillmark
