// Reading, cancelling and waiting: the loop around the server's handlers.
#include "lsp/server_loop.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <string>
#include <utility>

#include <poll.h>
#include <unistd.h>

#include "lsp/message_frames.h"

namespace quillmark {

namespace {

using json = nlohmann::ordered_json;
using Clock = LanguageServer::Clock;

constexpr std::size_t kReadSize = std::size_t{1} << 20;

// A frame read and not yet handled: a message, or why the bytes were none.
struct Pending {
  Frame::Kind kind = Frame::Kind::kMessage;
  bool parsed = true;
  json message;
};

// The method a message names; empty when it names none, or names it by anything but a
// string (json::value would throw then, and nothing here may throw on what a client sends).
std::string MethodOf(const json& message) {
  if (!message.is_object()) return {};
  const auto method = message.find("method");
  return method != message.end() && method->is_string() ? method->get<std::string>() : "";
}

bool IsCancelOf(const Pending& pending, const json& id) {
  if (!pending.parsed || !pending.message.is_object()) return false;
  const auto method = pending.message.find("method");
  if (method == pending.message.end() || *method != "$/cancelRequest") return false;
  const auto params = pending.message.find("params");
  if (params == pending.message.end() || !params->is_object()) return false;
  const auto cancelled = params->find("id");
  return cancelled != params->end() && *cancelled == id;
}

// True for a change of the document that the formatting request `request` is about: edits
// made for the text before it would land in the wrong places of the text after it.
bool IsChangeFor(const Pending& pending, const json& request) {
  if (!pending.parsed || !pending.message.is_object()) return false;
  if (MethodOf(pending.message) != "textDocument/didChange") return false;
  const std::string method = MethodOf(request);
  if (method != "textDocument/formatting" && method != "textDocument/rangeFormatting") {
    return false;
  }
  const json* changed = &pending.message;
  const json* asked = &request;
  for (const char* key : {"params", "textDocument", "uri"}) {
    if (!changed->is_object() || !asked->is_object() || !changed->contains(key) ||
        !asked->contains(key)) {
      return false;
    }
    changed = &(*changed)[key];
    asked = &(*asked)[key];
  }
  return *changed == *asked;
}

class Loop {
 public:
  Loop(int in, int out, Clock::duration delay)
      : in_(in), out_(out), server_([this](const json& message) { Write(message); }, delay) {}

  int Run() {
    while (!server_.Exited() && !broken_) {
      if (pending_.empty()) {
        if (!ReadMore(Timeout())) break;
      } else {
        // What is there already is read before a request is done, so that a cancel sent
        // right after it is seen in time.
        while (ReadMore(0) && readable_) {
        }
        HandleFront();
      }
      server_.SendDueDiagnostics(Clock::now());
      if (at_end_ && pending_.empty()) break;
    }
    return server_.Exited() ? server_.ExitCode() : 1;
  }

 private:
  // How long to wait for the client: until the next diagnostics are due, or for ever.
  int Timeout() const {
    const auto next = server_.NextDiagnostics();
    if (!next) return -1;
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - Clock::now());
    return static_cast<int>(std::clamp<long long>(wait.count(), 0, 1 << 30));
  }

  // Waits up to `timeout` ms for bytes and takes the frames they complete. False at the
  // end of the input.
  bool ReadMore(int timeout) {
    readable_ = false;
    if (at_end_) return false;
    pollfd wanted{in_, POLLIN, 0};
    const int ready = ::poll(&wanted, 1, timeout);
    if (ready < 0) return errno == EINTR;
    if (ready == 0) return true;
    buffer_.resize(kReadSize);
    const ssize_t got = ::read(in_, buffer_.data(), buffer_.size());
    if (got < 0) return errno == EINTR || errno == EAGAIN;
    if (got == 0) {
      at_end_ = true;
      return false;
    }
    readable_ = true;
    frames_.Feed(std::string_view(buffer_.data(), static_cast<std::size_t>(got)));
    while (std::optional<Frame> frame = frames_.Next()) {
      Pending pending{frame->kind, true, {}};
      if (frame->kind == Frame::Kind::kMessage) {
        pending.message = json::parse(frame->body, nullptr, false);
        pending.parsed = !pending.message.is_discarded();
      }
      pending_.push_back(std::move(pending));
    }
    return true;
  }

  void HandleFront() {
    Pending front = std::move(pending_.front());
    pending_.pop_front();
    switch (front.kind) {
      case Frame::Kind::kTooLarge:
        server_.Refuse(
            nullptr, ErrorCode::kInvalidRequest,
            "a message of more than " + std::to_string(kLargestMessage >> 20) + " MiB is not read");
        return;
      case Frame::Kind::kNoLength:
        server_.Refuse(nullptr, ErrorCode::kParseError, "a header without Content-Length");
        return;
      case Frame::Kind::kMessage:
        break;
    }
    if (!front.parsed) {
      server_.Refuse(nullptr, ErrorCode::kParseError, "the message is no JSON");
      return;
    }
    const json& message = front.message;
    if (message.is_object() && message.contains("id") && message.contains("method")) {
      const json& id = message["id"];
      const auto cancel = std::find_if(pending_.begin(), pending_.end(),
                                       [&](const Pending& p) { return IsCancelOf(p, id); });
      if (cancel != pending_.end()) {
        pending_.erase(cancel);
        server_.Refuse(id, ErrorCode::kRequestCancelled, "cancelled");
        return;
      }
      if (std::any_of(pending_.begin(), pending_.end(),
                      [&](const Pending& p) { return IsChangeFor(p, message); })) {
        server_.Refuse(id, ErrorCode::kContentModified, "the document changed since");
        return;
      }
    }
    if (MethodOf(message) == "$/cancelRequest") return;
    server_.Handle(message);
  }

  void Write(const json& message) {
    const std::string bytes = Framed(message.dump(-1, ' ', false, json::error_handler_t::replace));
    std::size_t written = 0;
    while (!broken_ && written < bytes.size()) {
      const ssize_t put = ::write(out_, bytes.data() + written, bytes.size() - written);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) {
        broken_ = true;
        break;
      }
      written += static_cast<std::size_t>(put);
    }
  }

  int in_;
  int out_;
  LanguageServer server_;
  FrameReader frames_;
  std::deque<Pending> pending_;
  std::string buffer_;
  bool at_end_ = false;
  bool readable_ = false;
  bool broken_ = false;
};

}  // namespace

int ServeLanguageClient(int in, int out, Clock::duration delay) {
  return Loop(in, out, delay).Run();
}

}  // namespace quillmark
