// quillmark-cli as an editor's formatter and a CI check: the rule set, --check, --in-place
// and --eol, each run end to end on files of a private folder.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <string>
#include <vector>

#include "commands/beautify_bytes.h"
#include "engine/progress.h"
#include "tests/commands/temp_folder.h"

extern char** environ;

namespace quillmark {

namespace {

struct Outcome {
  int exit_code = -1;  ///< -1 when the program did not exit by itself
  std::string out;
  std::string err;
};

// Runs quillmark-cli with `args` and `input` on standard input, in the C locale, with
// SOURCE_DATE_EPOCH at 1798000000; standard output and error are caught in files.
Outcome RunCli(const std::vector<std::string>& args, const std::string& input = "") {
  const TempFolder io;
  const std::string in = io / "in";
  const std::string out = io / "out";
  const std::string err = io / "err";
  WriteBytes(in, input);
  std::vector<std::string> environment = {"LC_ALL=C", "SOURCE_DATE_EPOCH=1798000000"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (!entry.starts_with("LC_ALL=") && !entry.starts_with("SOURCE_DATE_EPOCH=")) {
      environment.push_back(entry);
    }
  }
  std::vector<std::string> words = {QUILLMARK_CLI};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QUILLMARK_CLI, &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  if (spawned != 0) return outcome;
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  outcome.out = ReadBytes(out);
  outcome.err = ReadBytes(err);
  return outcome;
}

// What the commands layer makes of `bytes` with `rules`, no banner: the bytes the command
// line must print for it.
std::string Beautified(const std::string& bytes, RuleSet rules, bool html = false) {
  TBeautifySettings settings;
  settings.rules = rules;
  settings.HtmlIndention = html;
  SilentProgress progress;
  return BeautifyBytes(bytes, settings, progress, std::nullopt);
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

}  // namespace

}  // namespace quillmark
