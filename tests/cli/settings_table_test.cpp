// The table of settings: each value the command line gives lands in the field it names, and
// the help and the manual page name every value.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cli/options.h"
#include "cli/settings_table.h"

namespace quillmark {

namespace {

CliParse Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "quillmark-cli");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The fields of a FormatSettings that the table sets, side by side for a comparison.
struct Fields {
  bool html;
  bool script;
  RuleSet rules;
  TIndentUnit unit;
  bool banner;
  LineBreakChoice line_breaks;
  bool warn;
  bool fail_on_warning;
  bool operator==(const Fields&) const = default;
};

Fields FieldsOf(const FormatSettings& format) {
  return {format.settings.HtmlIndention,
          format.settings.ScriptIndention,
          format.settings.rules,
          format.settings.IndentUnit,
          format.banner,
          format.line_breaks,
          format.warn,
          format.fail_on_warning};
}

const Fields kDefaults = {
    false, true, RuleSet::kClassic, TIndentUnit::iuSpace2, true, LineBreakChoice::kCrLf,
    false, false};

// `kDefaults` with `change` made.
template <typename Change>
Fields DefaultsWith(Change change) {
  Fields fields = kDefaults;
  change(fields);
  return fields;
}

TEST(CliSettings, EachOptionSetsItsField) {
  const struct {
    const char* args;
    Fields expected;
  } cases[] = {
      {"", kDefaults},
      {"--html", DefaultsWith([](Fields& f) { f.html = true; })},
      {"--html --no-html", kDefaults},
      {"--no-script", DefaultsWith([](Fields& f) { f.script = false; })},
      {"--structured", DefaultsWith([](Fields& f) {
         f.rules = RuleSet::kStructured;
         f.unit = TIndentUnit::iuAuto;
       })},
      {"--structured --classic", kDefaults},
      {"--structured --unit space2", DefaultsWith([](Fields& f) {
         f.rules = RuleSet::kStructured;
         f.unit = TIndentUnit::iuSpace2;
       })},
      {"--unit tab1 --structured", DefaultsWith([](Fields& f) {
         f.rules = RuleSet::kStructured;
         f.unit = TIndentUnit::iuTab1;
       })},
      {"--unit space1", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace1; })},
      {"--unit space3", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace3; })},
      {"--unit space4", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace4; })},
      {"--unit space5", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace5; })},
      {"--unit space6", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace6; })},
      {"--unit space7", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace7; })},
      {"--unit space8", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuSpace8; })},
      {"--unit auto", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuAuto; })},
      {"--unit=tab1", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuTab1; })},
      {"--unit tab2", DefaultsWith([](Fields& f) { f.unit = TIndentUnit::iuTab2; })},
      {"--no-banner", DefaultsWith([](Fields& f) { f.banner = false; })},
      {"--eol lf", DefaultsWith([](Fields& f) { f.line_breaks = LineBreakChoice::kLf; })},
      {"--eol keep", DefaultsWith([](Fields& f) { f.line_breaks = LineBreakChoice::kKeep; })},
      {"--eol crlf", kDefaults},
      {"--warn", DefaultsWith([](Fields& f) { f.warn = true; })},
      {"--warn --no-warn", kDefaults},
      {"--fail-on-warning", DefaultsWith([](Fields& f) { f.fail_on_warning = true; })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    std::vector<std::string> words;
    for (std::string_view rest = c.args; !rest.empty();) {
      const std::size_t end = std::min(rest.find(' '), rest.size());
      words.emplace_back(rest.substr(0, end));
      rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    const CliParse parse = Parse(words);
    ASSERT_TRUE(parse.run) << parse.message;
    EXPECT_TRUE(FieldsOf(parse.options.format) == c.expected);
  }
}

std::string Contents(const char* path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(CliSettings, TheHelpAndTheManualPageNameEveryValue) {
  const std::string help(UsageText());
  const std::string page = Contents(QUILLMARK_MAN_PAGE);
  ASSERT_FALSE(page.empty());
  for (const Setting& setting : Settings()) {
    if (!setting.flags.empty()) continue;
    SCOPED_TRACE(setting.name);
    EXPECT_NE(help.find("--" + std::string(setting.name) + " "), std::string::npos);
    for (const std::string_view value : setting.values) {
      EXPECT_NE(help.find(value), std::string::npos) << value;
      EXPECT_NE(page.find(value), std::string::npos) << value;
      const CliParse parse = Parse({"--" + std::string(setting.name), std::string(value)});
      EXPECT_TRUE(parse.run) << parse.message;
    }
    const CliParse refused = Parse({"--" + std::string(setting.name), "bogus"});
    EXPECT_EQ(refused.exit_code, 2);
    EXPECT_EQ(refused.message, "quillmark-cli: --" + std::string(setting.name) + ": bogus not in " +
                                   ValueSet(setting) + " (see --help)\n");
  }
}

// Whatever a settings file turns on, the command line can turn off: each flag has both
// forms, and the off form wins over a file that says yes.
TEST(CliSettings, EveryFlagHasItsNoForm) {
  for (const Setting& setting : Settings()) {
    if (setting.flags.empty()) continue;
    SCOPED_TRACE(setting.name);
    const std::string flags(setting.flags);
    const std::size_t off = flags.find(",!--");
    ASSERT_NE(off, std::string::npos) << flags;
    const std::string off_flag = flags.substr(off + 2);
    const CliParse parse = Parse({off_flag});
    ASSERT_TRUE(parse.run) << parse.message;
    const SettingValue yes{&setting, 1};
    const FormatSettings on = Applied(FormatSettings(), std::span(&yes, 1));
    const FormatSettings switched_off = Applied(on, parse.options.given);
    EXPECT_EQ(switched_off.warn, FormatSettings().warn);
    EXPECT_EQ(switched_off.fail_on_warning, FormatSettings().fail_on_warning);
    EXPECT_EQ(switched_off.banner, on.banner && setting.name != "banner");
    EXPECT_EQ(switched_off.settings.HtmlIndention, false);
    EXPECT_EQ(switched_off.settings.ScriptIndention,
              on.settings.ScriptIndention && setting.name != "script");
    EXPECT_EQ(switched_off.settings.rules, RuleSet::kClassic);
  }
}

// Adding a row to the table needs its name in what tells of the settings file.
TEST(CliSettings, TheSettingsFileIsToldOfEverySetting) {
  const std::string help(UsageText());
  const std::size_t help_from = help.find("Settings file:");
  ASSERT_NE(help_from, std::string::npos);
  const std::string help_part = help.substr(help_from, help.find("\n\n", help_from) - help_from);
  const std::string page = Contents(QUILLMARK_MAN_PAGE);
  const std::size_t page_from = page.find(".SH SETTINGS FILE");
  ASSERT_NE(page_from, std::string::npos);
  const std::string page_part =
      page.substr(page_from, page.find(".SH ", page_from + 1) - page_from);
  for (const Setting& setting : Settings()) {
    SCOPED_TRACE(setting.name);
    std::string roff;
    for (const char c : setting.name) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(help_part.find(" " + std::string(setting.name)), std::string::npos);
    EXPECT_NE(page_part.find("\\fB" + roff + "\\fR"), std::string::npos);
  }
}

}  // namespace

}  // namespace quillmark
