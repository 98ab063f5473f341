// Talking to a running quillmark-lsp.
#include "tests/lsp/lsp_support.h"

#include <algorithm>
#include <cerrno>
#include <stdexcept>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "lsp/positions.h"

extern char** environ;

namespace quillmark {

using nlohmann::json;

LspProcess::LspProcess(std::vector<std::string> args, std::string folder) {
  int in[2];
  int out[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) {
    throw std::runtime_error("no pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  if (!folder.empty()) posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  std::vector<std::string> argv_strings{QUILLMARK_LSP};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_strings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  if (posix_spawn(&pid_, QUILLMARK_LSP, &actions, nullptr, argv.data(), environ) != 0) {
    throw std::runtime_error("quillmark-lsp did not start");
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(out[1]);
  to_ = in[1];
  from_ = out[0];
  ::signal(SIGPIPE, SIG_IGN);
}

LspProcess::~LspProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (to_ >= 0) ::close(to_);
  if (from_ >= 0) ::close(from_);
}

void LspProcess::SendBytes(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t put = ::write(to_, bytes.data(), bytes.size());
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) throw std::runtime_error("quillmark-lsp takes no more input");
    bytes.remove_prefix(static_cast<std::size_t>(put));
  }
}

void LspProcess::Send(const json& message) { SendBytes(Framed(message.dump())); }

void LspProcess::Request(int id, std::string_view method, json params) {
  Send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", std::move(params)}});
}

void LspProcess::Notify(std::string_view method, json params) {
  Send({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

std::optional<json> LspProcess::Next(std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  while (true) {
    if (std::optional<Frame> frame = frames_.Next()) return json::parse(frame->body);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd ready{from_, POLLIN, 0};
    if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
    char chunk[65536];
    const ssize_t got = ::read(from_, chunk, sizeof chunk);
    if (got <= 0) return std::nullopt;
    frames_.Feed(std::string_view(chunk, static_cast<std::size_t>(got)));
  }
}

std::optional<json> LspProcess::NextFor(const json& id, std::string_view method) {
  while (std::optional<json> message = Next()) {
    const bool answer = !id.is_null() && message->contains("id") && (*message)["id"] == id &&
                        !message->contains("method");
    const bool notification = id.is_null() && message->value("method", "") == method;
    if (answer || notification) return message;
    skipped.push_back(*std::move(message));
  }
  return std::nullopt;
}

std::string LspProcess::RawOutput() {
  std::string bytes;
  char chunk[4096];
  ssize_t got = 0;
  while ((got = ::read(from_, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

int LspProcess::Finish() {
  ::close(to_);
  to_ = -1;
  int status = 0;
  ::waitpid(pid_, &status, 0);
  pid_ = -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

json LspProcess::Initialize(json capabilities) {
  Request(1, "initialize", {{"processId", nullptr}, {"capabilities", std::move(capabilities)}});
  std::optional<json> answer = NextFor(1);
  Notify("initialized", json::object());
  return answer ? (*answer)["result"] : json();
}

std::string FileUri(const std::string& path) { return "file://" + path; }

std::string Applied(std::string text, const json& edits) {
  std::vector<json> sorted(edits.begin(), edits.end());
  // From the last to the first, so that each edit's positions still hold.
  std::sort(sorted.begin(), sorted.end(), [](const json& a, const json& b) {
    const json& x = a["range"]["start"];
    const json& y = b["range"]["start"];
    return std::make_pair(x["line"].get<int>(), x["character"].get<int>()) >
           std::make_pair(y["line"].get<int>(), y["character"].get<int>());
  });
  for (const json& edit : sorted) {
    const std::vector<std::size_t> starts = LineStarts(text);
    auto offset = [&](const json& at) {
      return *OffsetOf(text, starts,
                       {at["line"].get<std::size_t>(), at["character"].get<std::size_t>()},
                       PositionEncoding::kUtf8);
    };
    const std::size_t from = offset(edit["range"]["start"]);
    const std::size_t to = offset(edit["range"]["end"]);
    text.replace(from, to - from, edit["newText"].get<std::string>());
  }
  return text;
}

}  // namespace quillmark
