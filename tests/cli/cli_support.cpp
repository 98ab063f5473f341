// The command-line test harness.
#include "tests/cli/cli_support.h"

#include <fcntl.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "tests/commands/temp_folder.h"

extern char** environ;

namespace quillmark {

namespace {

constexpr const char* kPrlimit = "/usr/bin/prlimit";
constexpr const char* kSetpriv = "/usr/bin/setpriv";

}  // namespace

Outcome CliRun::Run() const {
  const TempFolder io;
  const std::string in = stdin_path_.empty() ? io / "in" : stdin_path_;
  if (stdin_path_.empty()) WriteBytes(in, input_);
  const std::string out = stdout_path_.empty() ? io / "out" : stdout_path_;
  const std::string err = io / "err";

  std::vector<std::string> environment = {"LC_ALL=C"};
  for (char** variable = environ; *variable != nullptr; ++variable) {
    const std::string entry = *variable;
    if (!entry.starts_with("LC_ALL=") && !entry.starts_with("SOURCE_DATE_EPOCH=")) {
      environment.push_back(entry);
    }
  }
  if (epoch_) environment.push_back("SOURCE_DATE_EPOCH=" + *epoch_);

  std::vector<std::string> words;
  if (user_) {
    words.insert(words.end(), {kSetpriv, "--reuid=" + std::to_string(user_->first),
                               "--regid=" + std::to_string(user_->second), "--clear-groups",
                               "--inh-caps=-all", "--"});
  }
  if (!limits_.empty()) {
    words.push_back(kPrlimit);
    words.insert(words.end(), limits_.begin(), limits_.end());
    words.push_back("--");
  }
  words.push_back(program_);
  words.insert(words.end(), args_.begin(), args_.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!folder_.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder_.c_str());
  const auto is_closed = [&](int fd) {
    return std::find(closed_.begin(), closed_.end(), fd) != closed_.end();
  };
  posix_spawn_file_actions_addopen(&actions, 0, in.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  for (int fd = 0; fd <= 2; ++fd) {
    if (is_closed(fd)) posix_spawn_file_actions_addclose(&actions, fd);
  }
  // The program starts as a copy of this process (a vfork) and inherits the peak of its
  // memory: that peak is brought down to what this process holds now, as little as it can.
  malloc_trim(0);
  if (std::FILE* refs = std::fopen("/proc/self/clear_refs", "w")) {
    std::fputs("5", refs);
    std::fclose(refs);
  }
  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, words.front().c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  Outcome outcome;
  if (spawned != 0) {
    outcome.err = "cannot start " + program_;
    return outcome;
  }
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  outcome.peak_bytes = static_cast<std::size_t>(usage.ru_maxrss) * 1024;
  if (WIFEXITED(status)) outcome.exit_code = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  if (stdout_path_.empty() && !is_closed(1)) outcome.out = ReadBytes(out);
  if (!is_closed(2)) outcome.err = ReadBytes(err);
  return outcome;
}

bool CanLimit() { return ::access(kPrlimit, X_OK) == 0; }

bool CanRunAsAnotherUser() { return ::geteuid() == 0 && ::access(kSetpriv, X_OK) == 0; }

std::vector<std::string> Words(std::string_view text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while ((at = text.find_first_not_of(' ', at)) != std::string_view::npos) {
    const std::size_t end = std::min(text.find(' ', at), text.size());
    words.emplace_back(text.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace quillmark
