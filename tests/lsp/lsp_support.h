// A running quillmark-lsp that a test talks to as a client would: bytes or messages out,
// framed messages back.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "lsp/message_frames.h"

namespace quillmark {

/// The built quillmark-lsp, started with `args`, its standard input and output on pipes,
/// its working folder `folder` (this test's own when empty). Ended by its destructor.
class LspProcess {
 public:
  explicit LspProcess(std::vector<std::string> args = {}, std::string folder = {});
  ~LspProcess();
  LspProcess(const LspProcess&) = delete;
  LspProcess& operator=(const LspProcess&) = delete;

  /// Writes `bytes` as they are, in one write where the pipe takes them so.
  void SendBytes(std::string_view bytes);
  /// Writes `message` framed.
  void Send(const nlohmann::json& message);
  /// A request with `id`, `method` and `params`, framed.
  void Request(int id, std::string_view method, nlohmann::json params);
  /// A notification, framed.
  void Notify(std::string_view method, nlohmann::json params);

  /// The next message the server wrote; none when none came within `wait`, or at its end.
  [[nodiscard]] std::optional<nlohmann::json> Next(
      std::chrono::milliseconds wait = std::chrono::seconds(20));
  /// The next message that answers `id` or, when `id` is null, the next notification of
  /// `method`; the messages before it are kept in `skipped`.
  [[nodiscard]] std::optional<nlohmann::json> NextFor(const nlohmann::json& id,
                                                      std::string_view method = {});

  /// Everything it writes from now until it closes its standard output, unframed.
  [[nodiscard]] std::string RawOutput();

  /// Closes standard input and waits for the end; its exit status (-1 for a signal).
  int Finish();

  /// `initialize` (with `capabilities`) and `initialized`; the answer's result.
  nlohmann::json Initialize(nlohmann::json capabilities = nlohmann::json::object());

  std::vector<nlohmann::json> skipped;

 private:
  int pid_ = -1;
  int to_ = -1;
  int from_ = -1;
  FrameReader frames_{std::size_t{1} << 30};
};

/// A file: URI of `path`.
[[nodiscard]] std::string FileUri(const std::string& path);

/// `text` with `edits` (the protocol's TextEdit array, positions in UTF-8 bytes) applied.
[[nodiscard]] std::string Applied(std::string text, const nlohmann::json& edits);

}  // namespace quillmark
