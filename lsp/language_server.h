// The protocol's requests and notifications, each answered from the open documents: what
// the server says it can do, the documents kept in step, formatting as edits, diagnostics.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/documents.h"
#include "lsp/positions.h"

namespace quillmark {

/// The codes of the protocol's error answers this server gives.
enum class ErrorCode : int {
  kParseError = -32700,
  kInvalidRequest = -32600,
  kMethodNotFound = -32601,
  kInvalidParams = -32602,
  kServerNotInitialized = -32002,
  kRequestFailed = -32803,
  kRequestCancelled = -32800,
  kContentModified = -32801,
};

/// One server's state between messages. Everything it sends goes through the function it
/// was made with, one message at a time, in order.
class LanguageServer {
 public:
  using Clock = std::chrono::steady_clock;
  using Send = std::function<void(const nlohmann::ordered_json&)>;

  /// `delay`: how long after a document's last change its diagnostics are sent.
  LanguageServer(Send send, Clock::duration delay);

  /// Answers or takes one message of the client: a request gets its answer (an error answer
  /// when it cannot be done), a notification is taken or, when it cannot be, dropped.
  void Handle(const nlohmann::ordered_json& message);

  /// Answers the request `id` with the error `code`, as for a message that was not read
  /// (id null), was cancelled, or was too large.
  void Refuse(const nlohmann::ordered_json& id, ErrorCode code, const std::string& message);

  /// When the next diagnostics are due; none while no change waits for them.
  [[nodiscard]] std::optional<Clock::time_point> NextDiagnostics() const;

  /// Sends the diagnostics of each document whose wait is over at `now`.
  void SendDueDiagnostics(Clock::time_point now);

  /// True once `exit` was taken; the process then ends with ExitCode.
  [[nodiscard]] bool Exited() const { return exited_; }

  /// 0 when `shutdown` came before `exit`, 1 otherwise.
  [[nodiscard]] int ExitCode() const { return shut_down_ ? 0 : 1; }

 private:
  nlohmann::ordered_json Initialize(const nlohmann::ordered_json& params);
  nlohmann::ordered_json Formatting(const nlohmann::ordered_json& params, bool range);
  void DidOpen(const nlohmann::ordered_json& params);
  void DidChange(const nlohmann::ordered_json& params);
  void DidClose(const nlohmann::ordered_json& params);
  void SendDiagnostics(const std::string& uri);
  void Notify(const std::string& method, nlohmann::ordered_json params);
  void LogNotes(const std::vector<std::string>& notes);

  Send send_;
  Clock::duration delay_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  OpenDocuments documents_;
  std::map<std::string, Clock::time_point> diagnostics_due_;
  std::set<std::string> notes_said_;  // each note is logged once, not at every request
};

}  // namespace quillmark
