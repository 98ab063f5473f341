// quillmark-cli as an editor's formatter and a CI check: the rule set, --check, --in-place
// and --eol, each run end to end on files of a private folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "commands/beautify_bytes.h"
#include "engine/progress.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

// Runs quillmark-cli with `args` and `input` on standard input, SOURCE_DATE_EPOCH at
// 1798000000.
Outcome RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  return CliRun(args).Input(input).Epoch(fixed_moment::kEpoch).Run();
}

// What --check says once after the names when the classic rules found files to change.
const std::string kClassicNote =
    "quillmark-cli: note: the classic rules move their own results again, so --check and -l "
    "name files they have beautified too; --structured leaves its results as they are\n";

// The page that options which exclude each other must leave alone.
const std::string kRefusedPage = "If a Then\r\nb\r\n";

// Options that exclude each other: one line of usage error, exit code 2, and the folder and
// its page (kRefusedPage) left as they were.
void ExpectRefusedLeavingPage(const std::vector<std::string>& args, const TempFolder& folder,
                              const std::string& page) {
  const Outcome outcome = RunCli(args);
  EXPECT_EQ(outcome.exit_code, 2);
  EXPECT_EQ(outcome.out, "");
  EXPECT_TRUE(outcome.err.starts_with("quillmark-cli: ")) << outcome.err;
  EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
  EXPECT_EQ(ReadBytes(page), kRefusedPage);
}

// What the commands layer makes of `bytes` with `rules`, no banner: the bytes the command
// line must print for it, in the unit each rule set takes when none is named.
std::string Beautified(const std::string& bytes, RuleSet rules, bool html = false) {
  TBeautifySettings settings;
  settings.rules = rules;
  settings.IndentUnit = rules == RuleSet::kStructured ? TIndentUnit::iuAuto : TIndentUnit::iuSpace2;
  settings.HtmlIndention = html;
  SilentProgress progress;
  return BeautifyStaged(bytes, settings, progress, std::nullopt);
}

// A page on which the two rule sets differ once both exist: one-line Ifs, a Select, HTML
// around script, blanks and tabs inside lines, margins of its own.
const std::string kPage =
    "<html>\r\n<body>\r\n<% If signed Then %>\r\n<p>Hello  there</p>\r\n<% End If %>\r\n<%\r\n"
    "If a Then b = 1\r\nSelect Case c\r\nCase 1\r\n\t\tx = \"a  b\"\r\nCase Else\r\n  y = 2\r\n"
    "End Select\r\nif z then\r\nw\r\nendif\r\n%>\r\n</body>\r\n</html>\r\n";

TEST(CliRuleSet, OptionsChooseTheRules) {
  const struct {
    std::vector<std::string> args;
    RuleSet rules;
    bool html;
  } cases[] = {
      {{"--no-banner"}, RuleSet::kClassic, false},
      {{"--no-banner", "--classic"}, RuleSet::kClassic, false},
      {{"--no-banner", "--structured"}, RuleSet::kStructured, false},
      {{"--no-banner", "--structured", "--html"}, RuleSet::kStructured, true},
      {{"--no-banner", "--structured", "--classic"}, RuleSet::kClassic, false},  // the last counts
      {{"--no-banner", "--classic", "--structured"}, RuleSet::kStructured, false},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& word : c.args) args += word + " ";
    SCOPED_TRACE(args);
    const Outcome outcome = RunCli(c.args, kPage);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == Beautified(kPage, c.rules, c.html)) << outcome.out;
  }
  // The default stays what it always was.
  EXPECT_EQ(RunCli({"--no-banner", "--classic"}, kPage).out, RunCli({"--no-banner"}, kPage).out);
}

// The banner for SOURCE_DATE_EPOCH=1798000000 in the C locale, without its line break.
const std::string kBanner =
    "<!--'Code beautified 12/23/26 04:26:40 by Quillmark V1.5  (c) 2026 Orven, "
    "https://orven.example/quillmark-->";

// The permission bits of `name`.
unsigned ModeOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0;
  return static_cast<unsigned>(info.st_mode & 07777);
}

// Files of a folder and their bytes, to show that a run left them as they were.
std::map<std::string, std::string> Contents(const std::filesystem::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) contents[entry.path().string()] = ReadBytes(entry.path().string());
  }
  return contents;
}

TEST(CliCheck, NamesTheFilesThatWouldChangeAndWritesNothing) {
  const TempFolder folder;
  const std::string stable = folder / "stable.asp";
  const std::string old_banner = folder / "old banner.asp";
  const std::string changes = folder / "changes.asp";
  const std::string lf = folder / "lf.asp";
  const std::string missing = folder / "missing.asp";
  std::filesystem::create_directory(folder / "site");
  const std::string inner = folder / "site/inner.asp";
  WriteBytes(stable, "x = 1\r\ny\r\n");
  WriteBytes(old_banner, "<!--'Code beautified by Quillmark V1.0  (c) Orven-->\r\nx\r\n");
  WriteBytes(changes, "If a Then\r\nb\r\nEnd If\r\n");
  WriteBytes(lf, "x\ny\n");
  WriteBytes(inner, "For i = 1 To 2\r\nx\r\nNext\r\n");
  const auto before = Contents(folder.Path());
  const struct {
    std::vector<std::string> args;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"--check", stable, old_banner}, 0, ""},
      {{"--check", "--no-banner", stable}, 0, ""},
      {{"--check", stable, changes, lf},
       1,
       changes + " would change\n" + lf + " would change\n" + kClassicNote},
      {{"--check", "-j", "1", lf, stable}, 1, lf + " would change\n" + kClassicNote},
      {{"--check", "--eol", "keep", lf, stable}, 0, ""},
      {{"--check", "--eol", "lf", lf, stable}, 1, stable + " would change\n" + kClassicNote},
      {{"--check", "--structured", changes}, 1, changes + " would change\n"},
      {{"--check", missing, stable}, 1, "quillmark-cli: Cannot open file " + missing + "\n"},
      {{"--check", "-r", (folder / "site")}, 1, inner + " would change\n" + kClassicNote},
      {{"--check", (folder / "site")},
       1,
       "quillmark-cli: " + (folder / "site") +
           " is a folder; give -r to beautify the pages "
           "below it\n"},
  };
  for (const auto& c : cases) {
    std::string args;
    for (const std::string& word : c.args) args += word + " ";
    SCOPED_TRACE(args);
    const Outcome outcome = RunCli(c.args);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(Contents(folder.Path()) == before) << "a file was written";
  }
  // Under the structured rules a file would change exactly when its result differs from it.
  for (const std::string& name : {stable, changes}) {
    SCOPED_TRACE(name);
    const bool differs = Beautified(ReadBytes(name), RuleSet::kStructured) != ReadBytes(name);
    const Outcome outcome = RunCli({"--check", "--structured", name});
    EXPECT_EQ(outcome.exit_code, differs ? 1 : 0);
    EXPECT_EQ(outcome.err, differs ? name + " would change\n" : "");
  }
  EXPECT_TRUE(Contents(folder.Path()) == before) << "a file was written";
}

TEST(CliCheck, StandardInputIsCheckedAsAFile) {
  const struct {
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string err;
  } cases[] = {
      {{"--check"}, "x = 1\r\ny\r\n", 0, ""},
      {{"--check", "-"}, "x = 1\r\ny\r\n", 0, ""},
      {{"--check"}, "<!-- Quillmark V1.0 -->\r\nx\r\n", 0, ""},
      {{"--check"},
       "If a Then\r\nb\r\nEnd If\r\n",
       1,
       "standard input would change\n" + kClassicNote},
      {{"--check"}, "x\ny\n", 1, "standard input would change\n" + kClassicNote},
      {{"--check", "--eol", "keep"}, "x\ny\n", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    const Outcome outcome = RunCli(c.args, c.input);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, c.err);
  }
}

TEST(CliCheck, CheckAndDiffExcludeSavingReplacingAndEachOther) {
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kRefusedPage);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--check", "--save", page},
                                               {"--check", "-i", page},
                                               {"-i", "--check", page},
                                               {"-s", "--check", page},
                                               {"--diff", "--save", page},
                                               {"-i", "--diff", page},
                                               {"--diff", "--check", page},
                                               {"--check", "--diff", page}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    ExpectRefusedLeavingPage(args, folder, page);
  }
}

TEST(CliInPlace, EachResultReplacesItsFileWithItsPermissionBits) {
  const TempFolder folder;
  const std::string first = folder / "first.asp";
  const std::string second = folder / "second.htm";
  WriteBytes(first, "If a Then\r\nb\r\nEnd If\r\n");
  WriteBytes(second, "<%\nFor i = 1 To 2\nx\nNext\n%>");
  ASSERT_EQ(::chmod(first.c_str(), 0600), 0);
  ASSERT_EQ(::chmod(second.c_str(), 0754), 0);
  for (const char* flag : {"-i", "--in-place"}) {
    SCOPED_TRACE(flag);
    WriteBytes(first, "If a Then\r\nb\r\nEnd If\r\n");
    WriteBytes(second, "<%\nFor i = 1 To 2\nx\nNext\n%>");
    const Outcome outcome = RunCli({flag, first, second});
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_EQ(ReadBytes(first), kBanner + "\r\nIf a Then\r\n  b\r\nEnd If\r\n");
    EXPECT_EQ(ReadBytes(second), kBanner + "\r\n<%\r\nFor i = 1 To 2\r\n  x\r\nNext\r\n%>\r\n");
    EXPECT_EQ(ModeOf(first), 0600u);
    EXPECT_EQ(ModeOf(second), 0754u);
    EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"first.asp", "second.htm"}));
  }
  // A second run replaces the banner the first one left, and keeps the bits again.
  const Outcome again = RunCli({"-i", first});
  EXPECT_EQ(again.exit_code, 0);
  const std::string twice = ReadBytes(first);
  EXPECT_TRUE(twice.starts_with(kBanner + "\r\nIf a Then\r\n")) << twice;
  EXPECT_EQ(twice.find("Quillmark V", kBanner.size()), std::string::npos) << twice;
  EXPECT_EQ(ModeOf(first), 0600u);
}

TEST(CliInPlace, FoldersMissingFilesAndStandardInput) {
  const TempFolder folder;
  std::filesystem::create_directories(folder / "site/deep");
  const std::string page = folder / "site/deep/page.asp";
  const std::string missing = folder / "missing.asp";
  WriteBytes(page, "If a Then\r\nb\r\n");
  const Outcome outcome = RunCli({"--no-banner", "-i", missing, "-r", (folder / "site")});
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "quillmark-cli: Cannot open file " + missing + "\n");
  EXPECT_EQ(ReadBytes(page), "If a Then\r\n  b\r\n");
  EXPECT_EQ(EntriesOf(folder / "site/deep"), std::set<std::string>{"page.asp"});
  // Standard input has no file to replace: its result goes to standard output.
  const Outcome piped = RunCli({"--no-banner", "-i"}, "If a Then\nb\n");
  EXPECT_EQ(piped.exit_code, 0);
  EXPECT_EQ(piped.out, "If a Then\r\n  b\r\n");
  EXPECT_EQ(piped.err, "");
}

TEST(CliInPlace, RefusedTogetherWithSave) {
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  WriteBytes(page, kRefusedPage);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"-i", "--save", page},
                                               {"--save", "-i", page},
                                               {"-s", "--in-place", page},
                                               {"-si", page}}) {
    SCOPED_TRACE(args[0] + " " + args[1]);
    ExpectRefusedLeavingPage(args, folder, page);
  }
}

TEST(CliInPlace, StructuredReplacesOnlyWhenOnlyMarginsChanged) {
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  const std::string bytes = "<%\r\nIf a Then\r\nb = 1\r\nEnd If\r\n%>\r\n";
  WriteBytes(page, bytes);
  const Outcome replaced = RunCli({"--structured", "--no-banner", "-i", page});
  EXPECT_EQ(replaced.exit_code, 0);
  EXPECT_EQ(replaced.out + replaced.err, "");
  EXPECT_EQ(ReadBytes(page), Beautified(bytes, RuleSet::kStructured));

  // What -i leaves, banner and all, passes --check with the same settings: the flow of an
  // editor that formats on save and a CI step that checks.
  for (const char* eol : {"keep", "lf", "crlf"}) {
    SCOPED_TRACE(eol);
    WriteBytes(page, kPage);
    ASSERT_EQ(RunCli({"--structured", "--html", "--eol", eol, "-i", page}).exit_code, 0);
    const std::string replaced_bytes = ReadBytes(page);
    EXPECT_TRUE(replaced_bytes.starts_with(kBanner)) << replaced_bytes;
    const Outcome checked = RunCli({"--structured", "--html", "--eol", eol, "--check", page});
    EXPECT_EQ(checked.exit_code, 0);
    EXPECT_EQ(checked.out + checked.err, "");
    EXPECT_EQ(ReadBytes(page), replaced_bytes);
  }

  // The text behind a NUL would never reach a result, so such a file is never replaced.
  const std::string with_nul("<%\r\nIf a Then\r\nb\0 kept\r\nEnd If\r\n%>\r\n", 36);
  WriteBytes(page, with_nul);
  const Outcome refused = RunCli({"--structured", "-i", page});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_TRUE(refused.err.starts_with("quillmark-cli: ")) << refused.err;
  EXPECT_NE(refused.err.find(page), std::string::npos) << refused.err;
  EXPECT_EQ(ReadBytes(page), with_nul);
  EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
}

// The result of the test page in each break style, to standard output, saved and in place.
TEST(CliLineBreaks, CrLfLfOrEachLinesOwn) {
  const std::vector<std::string> result_lines = {"If a Then", "  b", "End If"};
  auto joined = [&](const std::vector<std::string>& breaks) {
    std::string text;
    for (std::size_t i = 0; i < result_lines.size(); ++i) text += result_lines[i] + breaks[i];
    return text;
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> own_breaks;
  } inputs[] = {
      {"LF", "If a Then\nb\nEnd If\n", {"\n", "\n", "\n"}},
      {"CR LF", "If a Then\r\nb\r\nEnd If\r\n", {"\r\n", "\r\n", "\r\n"}},
      {"lone CR, none at the end", "If a Then\rb\rEnd If", {"\r", "\r", ""}},
      {"mixed, LF first", "If a Then\nb\r\nEnd If\r", {"\n", "\r\n", "\r"}},
  };
  const struct {
    std::vector<std::string> args;
    const char* line_break;  // nullptr: each line's own
  } choices[] = {
      {{}, "\r\n"},
      {{"--eol", "crlf"}, "\r\n"},
      {{"--eol", "lf"}, "\n"},
      {{"--eol=keep"}, nullptr},
  };
  const TempFolder folder;
  const std::string page = folder / "page.asp";
  for (const auto& input : inputs) {
    for (const auto& choice : choices) {
      const std::string expected =
          choice.line_break ? joined({choice.line_break, choice.line_break, choice.line_break})
                            : joined(input.own_breaks);
      std::vector<std::string> args = {"--no-banner"};
      args.insert(args.end(), choice.args.begin(), choice.args.end());
      SCOPED_TRACE(std::string(input.name) + " " + (choice.args.empty() ? "" : choice.args.back()));
      const Outcome printed = RunCli(args, input.bytes);
      EXPECT_EQ(printed.exit_code, 0);
      EXPECT_EQ(printed.out, expected);
      WriteBytes(page, input.bytes);
      std::vector<std::string> save = args;
      save.insert(save.end(), {"--save", page});
      EXPECT_EQ(RunCli(save).exit_code, 0);
      EXPECT_EQ(ReadBytes(folder / "beautified page.asp"), expected);
      std::vector<std::string> in_place = args;
      in_place.insert(in_place.end(), {"-i", page});
      EXPECT_EQ(RunCli(in_place).exit_code, 0);
      EXPECT_EQ(ReadBytes(page), expected);
    }
  }
  // A CR LF after a lone CR stays a CR LF, under both rule sets.
  const std::string page_text = "<%\r\r\nIf a Then\r\nb\r\nEnd If\r\n%>\r\n";
  for (const char* rules : {"--classic", "--structured"}) {
    SCOPED_TRACE(rules);
    EXPECT_EQ(RunCli({rules, "--no-banner", "--eol", "keep"}, page_text).out,
              "<%\r\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n");
  }
  // The banner line ends as the first line does, with CR LF where the text has no break; a
  // last line without a break stays without.
  EXPECT_EQ(RunCli({"--eol", "keep"}, "x").out, kBanner + "\r\nx");
  EXPECT_EQ(RunCli({"--eol", "keep"}, "").out, kBanner + "\r\n");
  EXPECT_EQ(RunCli({"--eol", "lf"}, "x").out, kBanner + "\nx\n");
  EXPECT_EQ(RunCli({"--eol", "keep"}, "x\ny").out, kBanner + "\nx\ny");
  EXPECT_EQ(RunCli({"--eol", "keep"}, "\xEF\xBB\xBFx\ry").out, "\xEF\xBB\xBF" + kBanner + "\rx\ry");
  for (const char* bad : {"cr", "LF", "", "auto"}) {
    SCOPED_TRACE(bad);
    const Outcome outcome = RunCli({"--eol", bad}, "x");
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("quillmark-cli: ")) << outcome.err;
  }
}

}  // namespace

}  // namespace quillmark
