// quillmark-cli with a settings file: the nearest .quillmark above each input gives its
// settings, the command line wins over it, --config and --no-config choose another or none,
// and a refused file stops the run before anything is written.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/settings_table.h"
#include "commands/banner.h"
#include "commands/batch.h"
#include "commands/result_stream.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// A page on which every setting shows: HTML around script, a margin of its own, a last line
// with another break.
const std::string kPage =
    "<html>\r\n<body>\r\n<% If a Then %>\r\n<p>x</p>\r\n<% End If %>\r\n<%\r\nIf b Then\r\n"
    "c\r\nEnd If\r\n%>\r\n<script>\r\nf();\r\n</script>\r\n</body>\r\n</html>\n";

Outcome RunIn(const fs::path& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).Input(input).Epoch(fixed_moment::kEpoch).In(folder).Run();
}

// What `format` makes of `page`, the banner at SOURCE_DATE_EPOCH 1798000000.
std::string Result(const FormatSettings& format, const std::string& page = kPage) {
  const std::optional<std::tm> moment =
      format.banner ? UtcMomentOf(fixed_moment::kEpoch) : std::optional<std::tm>();
  return BeautifyStreamed(page, format.settings, moment, format.line_breaks);
}

// The defaults with `change` made.
template <typename Change>
FormatSettings With(Change change) {
  FormatSettings format;
  change(format);
  return format;
}

TEST(CliSettingsFile, TheCommandLineWinsOverTheFileOverTheDefaults) {
  const struct {
    const char* name;
    std::optional<std::string> file;
    std::vector<std::string> args;
    FormatSettings expected;
  } cases[] = {
      {"no file: the defaults", std::nullopt, {}, FormatSettings()},
      {"the file's settings",
       "html = yes\nunit = tab1\nbanner = no\n",
       {},
       With([](FormatSettings& f) {
         f.settings.HtmlIndention = true;
         f.settings.IndentUnit = TIndentUnit::iuTab1;
         f.banner = false;
       })},
      {"the command line wins",
       "unit = tab1\nhtml = yes\nbanner = no\n",
       {"--unit", "space3", "--no-html", "--banner"},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace3; })},
      {"what the command line leaves, the file gives",
       "unit = tab2\nstructured = yes\nscript = no\n",
       {"--html"},
       With([](FormatSettings& f) {
         f.settings.IndentUnit = TIndentUnit::iuTab2;
         f.settings.rules = RuleSet::kStructured;
         f.settings.ScriptIndention = false;
         f.settings.HtmlIndention = true;
       })},
      {"--classic over structured = yes", "structured = yes\n", {"--classic"}, FormatSettings()},
      {"the line breaks", "eol = keep\n", {}, With([](FormatSettings& f) {
         f.line_breaks = LineBreakChoice::kKeep;
       })},
      {"the line breaks of the command line",
       "eol = keep\n",
       {"--eol", "lf"},
       With([](FormatSettings& f) { f.line_breaks = LineBreakChoice::kLf; })},
      {"the structured conventions",
       "structured = yes\nhtml = yes\nbody-indent = off\nblock-indent = on\nscript-indent = on\n",
       {"--block-indent", "off"},
       With([](FormatSettings& f) {
         f.settings.rules = RuleSet::kStructured;
         f.settings.HtmlIndention = true;
         f.settings.body_children = Convention::kFlat;
         f.settings.block_code = Convention::kFlat;
         f.settings.script_content = Convention::kIndent;
       })},
      {"the script content convention of the command line",
       "structured = yes\nhtml = yes\nscript-indent = on\n",
       {"--script-indent", "off"},
       With([](FormatSettings& f) {
         f.settings.rules = RuleSet::kStructured;
         f.settings.HtmlIndention = true;
         f.settings.script_content = Convention::kFlat;
       })},
      {"--no-config reads none", "unit = tab1\n", {"--no-config"}, FormatSettings()},
      {"--config reads the one given",
       "unit = tab1\n",
       {"--config", "team.conf"},
       With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace1; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    WriteBytes(folder / "page.asp", kPage);
    WriteBytes(folder / "team.conf", "# shared\nunit = space1\n");
    if (c.file) WriteBytes(folder / ".quillmark", *c.file);
    std::vector<std::string> args = c.args;
    args.push_back("page.asp");
    const Outcome outcome = RunIn(folder.Path(), args);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == Result(c.expected)) << outcome.out;
  }
}

TEST(CliSettingsFile, TheNearestFileAboveEachInput) {
  const TempFolder folder;
  for (const char* sub : {"site/admin/forms", "site/shop", "other"}) {
    fs::create_directories(folder / sub);
  }
  WriteBytes(folder / "site/.quillmark", "unit = tab1\nbanner = no\n");
  WriteBytes(folder / "site/admin/.quillmark", "# closer\nunit = space3\nbanner = no\n");
  for (const char* page : {"site/admin/forms/a.asp", "site/shop/b.asp", "other/c.asp"}) {
    WriteBytes(folder / page, kPage);
  }
  const FormatSettings tab1 = With([](FormatSettings& f) {
    f.settings.IndentUnit = TIndentUnit::iuTab1;
    f.banner = false;
  });
  const FormatSettings space3 = With([](FormatSettings& f) {
    f.settings.IndentUnit = TIndentUnit::iuSpace3;
    f.banner = false;
  });
  const struct {
    const char* name;
    const char* in;
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {"each file its nearest",
       "",
       {"site/admin/forms/a.asp", "site/shop/b.asp", "other/c.asp"},
       Result(space3) + Result(tab1) + Result(FormatSettings())},
      {"found from a folder below, the path as given",
       "site/shop",
       {"../admin/forms/a.asp", "b.asp"},
       Result(space3) + Result(tab1)},
      {"a folder under -r, each page its own", "", {"-r", "site"}, Result(space3) + Result(tab1)},
      {"standard input: from the working folder", "site/admin/forms", {"-"}, Result(space3)},
      {"standard input above every file", "", {}, Result(FormatSettings())},
      {"--config for every input",
       "",
       {"--config", "site/.quillmark", "-r", "site", "-"},
       Result(tab1) + Result(tab1) + Result(tab1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = RunIn(folder / c.in, c.args, kPage);
    EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == c.out) << outcome.out;
  }
}

// A refused settings file is a usage error that names it and its line, before any input is
// read or written.
TEST(CliSettingsFile, ARefusedFileStopsTheRun) {
  const struct {
    const char* file;
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {"html = yes\ncolour = red\n", {}, "sub/.quillmark:2: no setting is called 'colour'"},
      {"# tabs\nunit = tabs\n",
       {"--unit", "tab1"},
       "sub/.quillmark:2: unit takes space1, space2, space3, space4, space5, space6, space7, "
       "space8, "
       "tab1, tab2 or auto, not 'tabs'"},
      {"structured = true\n",
       {"--check"},
       "sub/.quillmark:1: structured takes yes or no, not 'true'"},
      {"eol keep\n",
       {"--diff"},
       "sub/.quillmark:1: a setting is written as name = value, not 'eol keep'"},
      {"html = yes\n", {"--config", "missing.conf"}, "Cannot open file missing.conf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.err);
    const TempFolder folder;
    fs::create_directory(folder / "sub");
    WriteBytes(folder / "sub/.quillmark", c.file);
    WriteBytes(folder / "first.asp", kPage);
    WriteBytes(folder / "sub/page.asp", kPage);
    for (const char* mode : {"-i", "--save", ""}) {
      SCOPED_TRACE(mode);
      std::vector<std::string> args = c.args;
      if (*mode != '\0' && c.args.empty()) args.push_back(mode);
      args.insert(args.end(), {"first.asp", "sub/page.asp"});
      const Outcome outcome = RunIn(folder.Path(), args);
      EXPECT_EQ(outcome.exit_code, 2);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "quillmark-cli: " + c.err + " (see --help)\n");
      EXPECT_EQ(ReadBytes(folder / "first.asp"), kPage);
      EXPECT_EQ(ReadBytes(folder / "sub/page.asp"), kPage);
      EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"first.asp", "sub"}));
    }
  }
  // --no-config reads it not at all.
  const TempFolder folder;
  WriteBytes(folder / ".quillmark", "colour = red\n");
  EXPECT_EQ(RunIn(folder.Path(), {"--no-config", "--no-banner"}, "x\r\n").out, "x\r\n");
  const Outcome both = RunIn(folder.Path(), {"--no-config", "--config", ".quillmark"});
  EXPECT_EQ(both.exit_code, 2);
  EXPECT_EQ(both.err, "quillmark-cli: --config excludes --no-config (see --help)\n");
  // An empty name is no file: not the nearest file instead, which it would silently be.
  const Outcome empty = RunIn(folder.Path(), {"--config", "", "--no-banner"}, "x\r\n");
  EXPECT_EQ(empty.exit_code, 2);
  EXPECT_EQ(empty.out, "");
  EXPECT_EQ(empty.err,
            "quillmark-cli: --config: takes the name of a settings file, not '' (see --help)\n");
}

}  // namespace

}  // namespace quillmark
