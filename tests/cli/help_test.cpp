// The help reads as a hand-written usage text, and says what the parser takes: every option
// once, nothing of the option library's own making.
#include <gtest/gtest.h>

#if defined(__linux__)
#include <sched.h>
#endif

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"

namespace quillmark {

namespace {

// Every option of quillmark-cli, with a value where it takes one.
struct Option {
  const char* name;
  const char* value;  ///< "" for a flag
};
const Option kOptions[] = {
    {"--html", ""},
    {"--no-html", ""},
    {"--script", ""},
    {"--no-script", ""},
    {"--classic", ""},
    {"--structured", ""},
    {"--unit", "tab1"},
    {"--no-banner", ""},
    {"--banner", ""},
    {"--eol", "lf"},
    {"-s", ""},
    {"--save", ""},
    {"-i", ""},
    {"--in-place", ""},
    {"--check", ""},
    {"--diff", ""},
    {"-r", ""},
    {"--recursive", ""},
    {"--ext", "asp,inc"},
    {"-j", "3"},
    {"--jobs", "3"},
    {"-h", ""},
    {"--help", ""},
    {"--version", ""},
    {"--config", "team.conf"},
    {"--no-config", ""},
    {"--body-indent", "off"},
    {"--block-indent", "on"},
    {"--script-indent", "off"},
    {"--html-indent", "on"},
    {"--warn", ""},
    {"--no-warn", ""},
    {"--fail-on-warning", ""},
    {"--no-fail-on-warning", ""},
    {"-l", ""},
    {"--list-different", ""},
    {"--exclude", "vendor/"},
    {"--no-editorconfig", ""},
    {"--lines", "2:4"},
    {"--stdin-filepath", "site/a.asp"},
};

CliParse Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "quillmark-cli");
  std::vector<const char*> argv;
  for (const std::string& word : words) argv.push_back(word.c_str());
  return ParseCommandLine(static_cast<int>(argv.size()), argv.data());
}

// The lines of the help that describe an option: those whose first word begins with "-".
std::vector<std::string> OptionLines(std::string_view help) {
  std::vector<std::string> lines;
  while (!help.empty()) {
    const std::size_t end = std::min(help.find('\n'), help.size());
    const std::string_view line = help.substr(0, end);
    const std::size_t first = line.find_first_not_of(' ');
    if (first != std::string_view::npos && line[first] == '-') lines.emplace_back(line);
    help.remove_prefix(std::min(end + 1, help.size()));
  }
  return lines;
}

// The option names at the start of an option line: "-s, --save" gives both.
std::vector<std::string> NamesOf(const std::string& line) {
  std::vector<std::string> names;
  std::size_t at = line.find_first_not_of(' ');
  while (at < line.size() && line[at] == '-') {
    std::size_t end = line.find_first_of(" ,", at);
    if (end == std::string::npos) end = line.size();
    names.push_back(line.substr(at, end - at));
    at = line.find_first_not_of(", ", end);
    if (at != std::string::npos && line[at] != '-') break;
  }
  return names;
}

TEST(CliHelp, EveryOptionOnceWithItsMeaning) {
  const std::string help(UsageText());
  const std::vector<std::string> lines = OptionLines(help);
  for (const Option& option : kOptions) {
    SCOPED_TRACE(option.name);
    int described = 0;
    for (const std::string& line : lines) {
      for (const std::string& name : NamesOf(line)) described += name == option.name;
    }
    EXPECT_EQ(described, 1);
    std::vector<std::string> words = {option.name};
    if (*option.value != '\0') words.emplace_back(option.value);
    const CliParse parse = Parse(words);
    EXPECT_EQ(parse.exit_code, 0) << parse.message;
  }
  // Nothing stale: every option the help names is one the parser takes.
  for (const std::string& line : lines) {
    for (const std::string& name : NamesOf(line)) {
      SCOPED_TRACE(name);
      bool known = false;
      for (const Option& option : kOptions) known = known || name == option.name;
      EXPECT_TRUE(known);
    }
  }
}

TEST(CliHelp, ReadsAsAHandWrittenText) {
  const std::string help(UsageText());
  EXPECT_TRUE(help.starts_with("Usage: quillmark-cli [OPTION]... [FILE]...\n"));
  for (const char* artefact : {"{", "}", "TEXT", "UINT", "BOOLEAN", "Excludes", "[Option",
                               "OPTIONS:", "POSITIONALS", "FILE TEXT"}) {
    SCOPED_TRACE(artefact);
    EXPECT_EQ(help.find(artefact), std::string::npos);
  }
  for (const char* default_said :
       {"(default: off)", "(default: on)", "(default: space2)", "(default: crlf)",
        "(default: the number of cores it may run on)", "(default: asp,asa,inc,htm,html,vbs)"}) {
    EXPECT_NE(help.find(default_said), std::string::npos) << default_said;
  }
  const CliParse parse = Parse({"--help"});
  EXPECT_FALSE(parse.run);
  EXPECT_EQ(parse.exit_code, 0);
  EXPECT_EQ(parse.message, help);
}

// A terminal of 80 columns shows every line of the help whole.
TEST(CliHelp, FitsEightyColumns) {
  const std::string help(UsageText());
  std::size_t from = 0;
  while (from < help.size()) {
    const std::size_t end = help.find('\n', from);
    ASSERT_NE(end, std::string::npos) << "the help ends with a line break";
    const std::string_view line = std::string_view(help).substr(from, end - from);
    EXPECT_LE(line.size(), 80u) << line;
    EXPECT_EQ(line.find('\t'), std::string_view::npos) << line;
    from = end + 1;
  }
}

TEST(CliHelp, ExtensionsAreCommaSeparated) {
  struct Case {
    const char* list;
    std::vector<std::string> extensions;
  };
  const Case cases[] = {
      {"asp", {".asp"}},
      {".ASP,inc", {".ASP", ".inc"}},
      {"asp,asa,inc,htm,html,vbs", {".asp", ".asa", ".inc", ".htm", ".html", ".vbs"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    const CliParse parse = Parse({"--ext", c.list});
    EXPECT_TRUE(parse.run) << parse.message;
    EXPECT_EQ(parse.options.extensions, c.extensions);
  }
  EXPECT_EQ(Parse({}).options.extensions,
            (std::vector<std::string>{".asp", ".asa", ".inc", ".htm", ".html", ".vbs"}));
  for (const char* bad : {"", ",", "asp,", ",asp", "asp,,inc", "."}) {
    SCOPED_TRACE(bad);
    const CliParse parse = Parse({"--ext", bad});
    EXPECT_EQ(parse.exit_code, 2);
    EXPECT_EQ(parse.message, std::string("quillmark-cli: --ext takes extensions separated by "
                                         "commas, not '") +
                                 bad + "' (see --help)\n");
  }
}

// The manual page tells of every option, written as roff writes a dash.
TEST(CliHelp, TheManualPageNamesEveryOption) {
  std::ifstream in(QUILLMARK_MAN_PAGE);
  ASSERT_TRUE(in) << QUILLMARK_MAN_PAGE;
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_TRUE(page.find(".TH QUILLMARK-CLI 1") != std::string::npos);
  for (const Option& option : kOptions) {
    std::string roff;
    for (const char c : std::string_view(option.name)) roff += c == '-' ? "\\-" : std::string(1, c);
    EXPECT_NE(page.find(roff), std::string::npos) << option.name;
  }
  for (const char* unit : {"space1", "space2", "space3", "space4", "space8", "tab1", "tab2", "auto",
                           "SOURCE_DATE_EPOCH"}) {
    EXPECT_NE(page.find(unit), std::string::npos) << unit;
  }
}

#if defined(__linux__)
// The default --jobs is the number of cores the process may run on, as a CPU mask narrows
// them, not the machine's: under a mask of one core and of two, and under the mask it has.
TEST(CliJobs, TheDefaultIsTheCoresItMayRunOn) {
  cpu_set_t own;
  ASSERT_EQ(sched_getaffinity(0, sizeof(own), &own), 0);
  EXPECT_EQ(Parse({"a.asp"}).options.jobs, static_cast<unsigned>(CPU_COUNT(&own)));
  std::vector<std::size_t> cores;
  for (std::size_t cpu = 0; cpu < std::size_t{CPU_SETSIZE} && cores.size() < 2; ++cpu) {
    if (CPU_ISSET(cpu, &own)) cores.push_back(cpu);
  }
  cpu_set_t narrowed;
  CPU_ZERO(&narrowed);
  for (const std::size_t cpu : cores) {
    CPU_SET(cpu, &narrowed);
    ASSERT_EQ(sched_setaffinity(0, sizeof(narrowed), &narrowed), 0);
    EXPECT_EQ(Parse({"a.asp"}).options.jobs, static_cast<unsigned>(CPU_COUNT(&narrowed)));
    EXPECT_EQ(Parse({"-j", "7", "a.asp"}).options.jobs, 7u);
  }
  ASSERT_EQ(sched_setaffinity(0, sizeof(own), &own), 0);
}
#endif

}  // namespace

}  // namespace quillmark
