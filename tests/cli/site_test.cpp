// quillmark-cli on a site as its authors keep it: files left out of -r by .quillmarkignore and
// --exclude, the .editorconfig beneath .quillmark and the command line, and -l listing what
// would change.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/settings_table.h"
#include "commands/batch.h"
#include "commands/result_stream.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// A page the classic rules always change: its If body has no margin.
const std::string kPage = "If a Then\nb\nEnd If\n";

// A page they leave as it is.
const std::string kDone = "<% x %>\r\n";

// Said once by -l, as by --check, when the classic rules would change a file.
const std::string kClassicNote =
    "quillmark-cli: note: the classic rules move their own results again, so --check and -l "
    "name files they have beautified too; --structured leaves its results as they are\n";

Outcome RunIn(const fs::path& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).Input(input).Epoch(fixed_moment::kEpoch).In(folder).Run();
}

// What `format` makes of `page` without a banner.
std::string Result(const FormatSettings& format, const std::string& page = kPage) {
  return BeautifyStreamed(page, format.settings, std::nullopt, format.line_breaks);
}

template <typename Change>
FormatSettings With(Change change) {
  FormatSettings format;
  change(format);
  return format;
}

// Every -r below lists with -l, which names each page it takes (they all would change).
TEST(CliSite, IgnoreFilesAndExcludeLeavePagesOut) {
  const struct {
    const char* name;
    std::optional<std::string> ignore;      // site/.quillmarkignore
    std::optional<std::string> sub_ignore;  // site/sub/.quillmarkignore
    std::vector<std::string> args;
    std::string listed;
  } cases[] = {
      {"nothing left out",
       std::nullopt,
       std::nullopt,
       {"-r", "site"},
       "site/a.asp\nsite/lib.min.html\nsite/sub/b.asp\nsite/sub/draft.asp\n"
       "site/vendor/jq/x.htm\n"},
      {"a folder and a name",
       "vendor/\n*.min.html\n",
       std::nullopt,
       {"-r", "site"},
       "site/a.asp\nsite/sub/b.asp\nsite/sub/draft.asp\n"},
      {"a nearer ignore file adds to the one above and wins over it",
       "vendor/\n*.asp\n",
       "!b.asp\n",
       {"-r", "site"},
       "site/lib.min.html\nsite/sub/b.asp\n"},
      {"found above the folder -r walks",
       "sub/draft.asp\n",
       std::nullopt,
       {"-r", "site/sub"},
       "site/sub/b.asp\n"},
      {"--exclude, from the folder -r walks",
       std::nullopt,
       std::nullopt,
       {"-r", "site", "--exclude", "vendor", "--exclude", "/sub/d*"},
       "site/a.asp\nsite/lib.min.html\nsite/sub/b.asp\n"},
      {"--exclude beside the ignore file",
       "vendor/\n",
       std::nullopt,
       {"-r", "site", "--exclude=*.min.html"},
       "site/a.asp\nsite/sub/b.asp\nsite/sub/draft.asp\n"},
      {"a negation takes one back",
       "*.asp\n!b.asp\n",
       std::nullopt,
       {"-r", "site", "--exclude", "vendor/"},
       "site/lib.min.html\nsite/sub/b.asp\n"},
      {"a later --exclude takes one back",
       std::nullopt,
       std::nullopt,
       {"-r", "site/", "--exclude", "*.asp", "--exclude", "!b.asp", "--exclude", "vendor/"},
       "site/lib.min.html\nsite/sub/b.asp\n"},
      {"a file named directly is taken",
       "vendor/\n*.min.html\n",
       std::nullopt,
       {"--exclude", "*.asp", "site/a.asp", "site/vendor/jq/x.htm", "-r", "site"},
       "site/a.asp\nsite/vendor/jq/x.htm\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub");
    fs::create_directories(folder / "site/vendor/jq");
    for (const char* page : {"site/a.asp", "site/lib.min.html", "site/sub/b.asp",
                             "site/sub/draft.asp", "site/vendor/jq/x.htm"}) {
      WriteBytes(folder / page, kPage);
    }
    // Git's own ignore file is not read.
    WriteBytes(folder / "site/.gitignore", "*.asp\nvendor/\n");
    if (c.ignore) WriteBytes(folder / "site/.quillmarkignore", *c.ignore);
    if (c.sub_ignore) WriteBytes(folder / "site/sub/.quillmarkignore", *c.sub_ignore);
    std::vector<std::string> args = {"-l"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = RunIn(folder.Path(), args);
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_EQ(outcome.err, kClassicNote);
    EXPECT_EQ(outcome.out, c.listed);
  }
}

// A site whose .quillmark says root = yes takes no ignore file from above it.
TEST(CliSite, IgnoreFilesEndAtTheSitesTop) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  WriteBytes(folder / ".quillmarkignore", "site/a.asp\nsite/sub/\n");
  WriteBytes(folder / "site/a.asp", kPage);
  WriteBytes(folder / "site/sub/b.asp", kPage);
  const struct {
    const char* name;
    std::optional<std::string> quillmark;  // site/.quillmark
    std::string listed;
  } cases[] = {
      {"no settings file", std::nullopt, ""},
      {"one that goes on up", "banner = no\n", ""},
      {"the top of the site", "root = yes\n", "site/a.asp\nsite/sub/b.asp\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.quillmark) WriteBytes(folder / "site/.quillmark", *c.quillmark);
    for (const char* walked : {"site", "site/sub"}) {
      SCOPED_TRACE(walked);
      const Outcome outcome = RunIn(folder.Path(), {"-l", "-r", walked});
      std::string expected;
      if (std::string_view(walked) == "site") {
        expected = c.listed;
      } else if (!c.listed.empty()) {
        expected = "site/sub/b.asp\n";
      }
      EXPECT_EQ(outcome.err, expected.empty() ? "" : kClassicNote);
      EXPECT_EQ(outcome.out, expected);
      EXPECT_EQ(outcome.exit_code, expected.empty() ? 0 : 1);
    }
  }
}

TEST(CliSite, TheCommandLineOverQuillmarkOverEditorConfigOverTheDefaults) {
  const FormatSettings tab1_lf = With([](FormatSettings& f) {
    f.settings.IndentUnit = TIndentUnit::iuTab1;
    f.line_breaks = LineBreakChoice::kLf;
  });
  const struct {
    const char* name;
    std::optional<std::string> editorconfig;
    std::optional<std::string> quillmark;
    std::vector<std::string> args;
    FormatSettings expected;
  } cases[] = {
      {"the defaults", std::nullopt, std::nullopt, {}, FormatSettings()},
      {"tabs and LF", "[*]\nindent_style = tab\nend_of_line = lf\n", std::nullopt, {}, tab1_lf},
      {"a section's pattern minds the letter case",
       "[*.ASP]\nindent_style = tab\n",
       std::nullopt,
       {},
       FormatSettings()},
      {"names and values in any case",
       "[*.asp]\nIndent_Style = TAB\nEnd_Of_Line = LF\n",
       std::nullopt,
       {},
       tab1_lf},
      {"the section that matches",
       "[*.html]\nindent_style = tab\n[*.{asp,inc}]\nend_of_line = lf\n",
       std::nullopt,
       {},
       With([](FormatSettings& f) { f.line_breaks = LineBreakChoice::kLf; })},
      {"four spaces",
       "[*]\nindent_style = space\nindent_size = 4\n",
       std::nullopt,
       {},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace4; })},
      {"eight spaces", "[*]\nindent_size = 8\n", std::nullopt, {}, With([](FormatSettings& f) {
         f.settings.IndentUnit = TIndentUnit::iuSpace8;
       })},
      {"a unit named for the structured rules, which would follow the text's",
       "[*]\nindent_style = tab\n",
       "structured = yes\n",
       {},
       With([](FormatSettings& f) {
         f.settings.rules = RuleSet::kStructured;
         f.settings.IndentUnit = TIndentUnit::iuTab1;
       })},
      {"three spaces",
       "[*]\nindent_style = space\nindent_size = 3\n",
       std::nullopt,
       {},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace3; })},
      {"a size alone is spaces",
       "[*]\nindent_size = 1\n",
       std::nullopt,
       {},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace1; })},
      {"two tabs a level",
       "[*]\nindent_style = tab\nindent_size = 8\ntab_width = 4\n",
       std::nullopt,
       {},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuTab2; })},
      {"CR LF", "[*]\nend_of_line = crlf\n", "eol = keep\n", {"--eol", "crlf"}, FormatSettings()},
      {"no unit for a size there is none of, no CR",
       "[*]\nindent_size = 99\nend_of_line = cr\n",
       std::nullopt,
       {},
       FormatSettings()},
      {"unset",
       "[*]\nindent_style = tab\n[page.asp]\nindent_style = unset\n",
       std::nullopt,
       {},
       FormatSettings()},
      {".quillmark wins",
       "[*]\nindent_style = tab\nend_of_line = lf\n",
       "unit = space3\n",
       {},
       With([](FormatSettings& f) {
         f.settings.IndentUnit = TIndentUnit::iuSpace3;
         f.line_breaks = LineBreakChoice::kLf;
       })},
      {"the command line wins",
       "[*]\nindent_style = tab\nend_of_line = lf\n",
       "unit = space3\n",
       {"--unit", "tab2", "--eol", "keep"},
       With([](FormatSettings& f) {
         f.settings.IndentUnit = TIndentUnit::iuTab2;
         f.line_breaks = LineBreakChoice::kKeep;
       })},
      {"--no-config keeps the .editorconfig",
       "[*]\nindent_style = tab\nend_of_line = lf\n",
       "unit = space3\n",
       {"--no-config"},
       tab1_lf},
      {"--no-editorconfig",
       "[*]\nindent_style = tab\nend_of_line = lf\n",
       "unit = space3\n",
       {"--no-editorconfig"},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace3; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub");
    WriteBytes(folder / "site/sub/page.asp", kPage);
    if (c.editorconfig)
      WriteBytes(folder / "site/.editorconfig", "root = true\n" + *c.editorconfig);
    if (c.quillmark) WriteBytes(folder / "site/sub/.quillmark", *c.quillmark);
    std::vector<std::string> args = {"--no-banner"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    args.push_back("site/sub/page.asp");
    const Outcome outcome = RunIn(folder.Path(), args);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == Result(c.expected)) << outcome.out;
  }
}

// The library's own search: every .editorconfig above the file, nearer ones winning, up to
// one that says root = true.
TEST(CliSite, NearerEditorConfigsWinAndRootEndsTheSearch) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  WriteBytes(folder / "site/sub/page.asp", kPage);
  WriteBytes(folder / ".editorconfig", "root = true\n[*]\nend_of_line = lf\nindent_size = 3\n");
  WriteBytes(folder / "site/sub/.editorconfig", "[*.asp]\nindent_size = 1\n");
  const auto result = [&] {
    return RunIn(folder.Path(), {"--no-banner", "site/sub/page.asp"}).out;
  };
  EXPECT_EQ(result(), Result(With([](FormatSettings& f) {
              f.settings.IndentUnit = TIndentUnit::iuSpace1;
              f.line_breaks = LineBreakChoice::kLf;
            })));
  WriteBytes(folder / "site/.editorconfig", "root = true\n");
  EXPECT_EQ(result(),
            Result(With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace1; })));
}

TEST(CliSite, EditorConfigForFilesAndWhatStandardInputStandsFor) {
  const TempFolder folder;
  WriteBytes(folder / ".editorconfig", "root = true\n[*.asp]\nindent_style = tab\n");
  WriteBytes(folder / "page.asp", kPage);
  const FormatSettings tab1 =
      With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuTab1; });
  EXPECT_EQ(RunIn(folder.Path(), {"--no-banner", "page.asp"}).out, Result(tab1));
  // Standard input has no name for a section to match, unless it stands for a file.
  EXPECT_EQ(RunIn(folder.Path(), {"--no-banner"}, kPage).out, Result(FormatSettings()));
  EXPECT_EQ(RunIn(folder.Path(), {"--no-banner", "--stdin-filepath", "new/page.asp"}, kPage).out,
            Result(tab1));
  EXPECT_EQ(RunIn(folder.Path(), {"--no-banner", "--stdin-filepath", "page.htm"}, kPage).out,
            Result(FormatSettings()));
  // A file the library cannot read stops the run, before anything is written.
  WriteBytes(folder / ".editorconfig", "root = true\n[*.asp\nindent_style = tab\n");
  for (const char* mode : {"", "-i", "-l"}) {
    SCOPED_TRACE(mode);
    std::vector<std::string> args = {"page.asp"};
    if (*mode != '\0') args.insert(args.begin(), mode);
    const Outcome outcome = RunIn(folder.Path(), args);
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err,
              "quillmark-cli: .editorconfig:2: this line is not EditorConfig (see --help)\n");
    EXPECT_EQ(ReadBytes(folder / "page.asp"), kPage);
  }
  EXPECT_EQ(RunIn(folder.Path(), {"--no-banner", "--no-editorconfig", "page.asp"}).out,
            Result(FormatSettings()));
}

TEST(CliSite, ListDifferentNamesOnStandardOutputAndExitsAsCheck) {
  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string input;
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"none would change", {"-l", "done.asp", "done2.asp"}, "", 0, "", ""},
      {"one of them",
       {"--list-different", "done.asp", "page.asp"},
       "",
       1,
       "page.asp\n",
       kClassicNote},
      {"in the order given, once each",
       {"-l", "sub/page.asp", "page.asp", "done.asp", "./page.asp"},
       "",
       1,
       "sub/page.asp\npage.asp\n",
       kClassicNote},
      {"a folder under -r", {"-l", "-r", "sub"}, "", 1, "sub/page.asp\n", kClassicNote},
      {"standard input", {"-l"}, kPage, 1, "standard input\n", kClassicNote},
      {"standard input as it should be", {"-l", "-"}, kDone, 0, "", ""},
      {"a file that cannot be read",
       {"-l", "missing.asp", "done.asp"},
       "",
       1,
       "",
       "quillmark-cli: Cannot open file missing.asp\n"},
      {"with the structured rules",
       {"-l", "--structured", "done.asp", "page.asp"},
       "",
       1,
       "page.asp\n",
       ""},
      {"the line breaks count",
       {"-l", "--eol", "lf", "done.asp"},
       "",
       1,
       "done.asp\n",
       kClassicNote},
      {"with --check",
       {"-l", "--check", "page.asp"},
       "",
       2,
       "",
       "quillmark-cli: --check excludes --list-different (see --help)\n"},
      {"with --diff",
       {"-l", "--diff", "page.asp"},
       "",
       2,
       "",
       "quillmark-cli: --diff excludes --list-different (see --help)\n"},
      {"with -i",
       {"-l", "-i", "page.asp"},
       "",
       2,
       "",
       "quillmark-cli: --in-place excludes --list-different (see --help)\n"},
      {"with --save",
       {"--save", "-l", "page.asp"},
       "",
       2,
       "",
       "quillmark-cli: --save excludes --list-different (see --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directory(folder / "sub");
    WriteBytes(folder / "page.asp", kPage);
    WriteBytes(folder / "sub/page.asp", kPage);
    WriteBytes(folder / "done.asp", kDone);
    WriteBytes(folder / "done2.asp", kDone);
    const Outcome outcome = RunIn(folder.Path(), c.args, c.input);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err, c.err);
    // Nothing written anywhere.
    EXPECT_EQ(EntriesOf(folder.Path()),
              (std::set<std::string>{"done.asp", "done2.asp", "page.asp", "sub"}));
    EXPECT_EQ(ReadBytes(folder / "page.asp"), kPage);
  }
}

// A name that holds a line break or another control byte is listed quoted, so that the list
// stays one name a line.
TEST(CliSite, ListDifferentQuotesNamesThatWouldBreakTheList) {
  const struct {
    const char* name;
    std::string file;
    std::string listed;
  } cases[] = {
      {"a plain name with a blank", "old page.asp", "site/old page.asp\n"},
      {"a line break", "a\nb.asp", "\"site/a\\nb.asp\"\n"},
      {"a tab", "a\tb.asp", "\"site/a\\tb.asp\"\n"},
      {"an escape byte", "a\x1B[2Jb.asp", "\"site/a\\033[2Jb.asp\"\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directory(folder / "site");
    WriteBytes(folder.Path() / "site" / c.file, kPage);
    const Outcome outcome = RunIn(folder.Path(), {"-l", "-r", "site"});
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, c.listed);
    EXPECT_EQ(outcome.err, kClassicNote);
  }
}

// The README's pipe: what -l lists, -i re-indents, and then -l lists nothing.
TEST(CliSite, ListDifferentFeedsInPlace) {
  const TempFolder folder;
  fs::create_directories(folder / "site/sub");
  const std::string indented = "<%\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n";
  WriteBytes(folder / "site/a.asp", "<%\r\nIf a Then\r\nb\r\nEnd If\r\n%>\r\n");
  WriteBytes(folder / "site/sub/b.asp", indented);
  const std::string cli = QUILLMARK_CLI;
  ASSERT_TRUE(Shell("cd '" + folder.Path().string() + "' && '" + cli +
                    "' -l --structured -r site | xargs '" + cli + "' --structured -i"));
  // Re-indented, under its banner; the page that needed nothing was not touched.
  EXPECT_TRUE(ReadBytes(folder / "site/a.asp").ends_with("-->\r\n" + indented));
  EXPECT_EQ(ReadBytes(folder / "site/sub/b.asp"), indented);
  const Outcome after = RunIn(folder.Path(), {"-l", "--structured", "-r", "site"});
  EXPECT_EQ(after.exit_code, 0);
  EXPECT_EQ(after.out, "");
}

}  // namespace

}  // namespace quillmark
