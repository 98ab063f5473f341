// The server's answers, one handler a method.
#include "lsp/language_server.h"

#include <new>
#include <utility>
#include <vector>

#include "commands/batch.h"
#include "commands/beautify_bytes.h"
#include "commands/line_ranges.h"
#include "commands/result_stream.h"
#include "commands/version.h"
#include "engine/error.h"
#include "lsp/diagnostics.h"
#include "lsp/document_settings.h"
#include "lsp/text_edits.h"

namespace quillmark {

namespace {

using json = nlohmann::ordered_json;

// A request that cannot be answered as asked; its answer is the error.
struct ProtocolError {
  ErrorCode code;
  std::string message;
};

// The warning level of the protocol's diagnostics and log messages.
constexpr int kWarning = 2;

Position PositionFrom(const json& position) {
  return {position.at("line").get<std::size_t>(), position.at("character").get<std::size_t>()};
}

// Built member by member and moved, not from nested lists, which copy each level: a first
// format of a long page answers with hundreds of thousands of these.
json ToJson(Position position) {
  json at(json::value_t::object);
  at["line"] = position.line;
  at["character"] = position.character;
  return at;
}

json RangeJson(Position start, Position end) {
  json range(json::value_t::object);
  range["start"] = ToJson(start);
  range["end"] = ToJson(end);
  return range;
}

std::string UriOf(const json& params) {
  return params.at("textDocument").at("uri").get<std::string>();
}

bool OffersUtf8(const json& params) {
  const auto general = params.find("capabilities");
  if (general == params.end() || !general->is_object()) return false;
  const auto at = general->find("general");
  if (at == general->end() || !at->is_object()) return false;
  const auto encodings = at->find("positionEncodings");
  if (encodings == at->end() || !encodings->is_array()) return false;
  for (const json& encoding : *encodings) {
    if (encoding == "utf-8") return true;
  }
  return false;
}

// The lines a range formatting request asks for, counted from 1: every line it touches, the
// line it ends in too, even at that line's start (Neovim's gq ends its range so, at the start
// of the last line it means).
LineRange LinesOfRange(const json& range) {
  const Position start = PositionFrom(range.at("start"));
  const Position end = PositionFrom(range.at("end"));
  if (end.line < start.line || (end.line == start.line && end.character < start.character)) {
    throw ProtocolError{ErrorCode::kInvalidParams, "the range ends before it begins"};
  }
  return {start.line + 1, end.line + 1};
}

}  // namespace

LanguageServer::LanguageServer(Send send, Clock::duration delay)
    : send_(std::move(send)), delay_(delay) {}

void LanguageServer::Refuse(const json& id, ErrorCode code, const std::string& message) {
  send_({{"jsonrpc", "2.0"},
         {"id", id},
         {"error", {{"code", static_cast<int>(code)}, {"message", message}}}});
}

void LanguageServer::Notify(const std::string& method, json params) {
  send_({{"jsonrpc", "2.0"}, {"method", method}, {"params", std::move(params)}});
}

void LanguageServer::LogNotes(const std::vector<std::string>& notes) {
  for (const std::string& note : notes) {
    if (notes_said_.insert(note).second) {
      Notify("window/logMessage",
             {{"type", kWarning}, {"message", "quillmark-lsp: note: " + note}});
    }
  }
}

void LanguageServer::Handle(const json& message) {
  if (!message.is_object()) {
    Refuse(nullptr, ErrorCode::kInvalidRequest, "a message is a JSON object");
    return;
  }
  const auto id = message.find("id");
  const bool request = id != message.end();
  if (request && !id->is_number_integer() && !id->is_string()) {
    Refuse(nullptr, ErrorCode::kInvalidRequest, "a request's id is a number or a string");
    return;
  }
  const auto method_at = message.find("method");
  if (method_at == message.end() || !method_at->is_string()) {
    // An answer of the client: this server asks nothing that waits for one.
    if (request && (message.contains("result") || message.contains("error"))) return;
    Refuse(request ? *id : json(nullptr), ErrorCode::kInvalidRequest, "a message names its method");
    return;
  }
  const std::string method = method_at->get<std::string>();
  static const json kNoParams = json::object();
  const auto params_at = message.find("params");
  const json& params = params_at == message.end() ? kNoParams : *params_at;
  try {
    if (method == "exit") {
      exited_ = true;
      return;
    }
    if (!initialized_ && method != "initialize") {
      if (request) {
        throw ProtocolError{ErrorCode::kServerNotInitialized, "initialize comes first"};
      }
      return;
    }
    if (shut_down_) {
      if (request) throw ProtocolError{ErrorCode::kInvalidRequest, "the server is shut down"};
      return;
    }
    json result;
    if (method == "initialize") {
      if (!request) return;
      if (initialized_) throw ProtocolError{ErrorCode::kInvalidRequest, "initialized already"};
      result = Initialize(params);
    } else if (method == "shutdown") {
      shut_down_ = true;
    } else if (method == "textDocument/formatting") {
      result = Formatting(params, false);
    } else if (method == "textDocument/rangeFormatting") {
      result = Formatting(params, true);
    } else if (method == "textDocument/didOpen") {
      DidOpen(params);
    } else if (method == "textDocument/didChange") {
      DidChange(params);
    } else if (method == "textDocument/didSave") {
      const std::string uri = UriOf(params);
      if (documents_.Text(uri) != nullptr) SendDiagnostics(uri);
    } else if (method == "textDocument/didClose") {
      DidClose(params);
    } else if (request) {
      throw ProtocolError{ErrorCode::kMethodNotFound, "no method is called " + method};
    }
    if (request) send_({{"jsonrpc", "2.0"}, {"id", *id}, {"result", std::move(result)}});
    return;
  } catch (const ProtocolError& error) {
    if (request) {
      Refuse(*id, error.code, error.message);
    } else {
      Notify("window/logMessage",
             {{"type", kWarning},
              {"message", "quillmark-lsp: " + method + " dropped: " + error.message}});
    }
  } catch (const json::exception& error) {
    const std::string text = std::string("the params do not fit the method: ") + error.what();
    if (request) {
      Refuse(*id, ErrorCode::kInvalidParams, text);
    } else {
      Notify("window/logMessage",
             {{"type", kWarning}, {"message", "quillmark-lsp: " + method + " dropped: " + text}});
    }
  } catch (const std::exception& error) {
    if (request) Refuse(*id, ErrorCode::kRequestFailed, MessageOf(error));
  }
}

json LanguageServer::Initialize(const json& params) {
  initialized_ = true;
  encoding_ = OffersUtf8(params) ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
  return {{"capabilities",
           {{"positionEncoding", encoding_ == PositionEncoding::kUtf8 ? "utf-8" : "utf-16"},
            {"textDocumentSync",
             {{"openClose", true}, {"change", 2}, {"save", {{"includeText", false}}}}},
            {"documentFormattingProvider", true},
            {"documentRangeFormattingProvider", true}}},
          {"serverInfo", {{"name", "quillmark-lsp"}, {"version", QUILLMARK_VERSION}}}};
}

json LanguageServer::Formatting(const json& params, bool range) {
  const std::string uri = UriOf(params);
  const std::string* text = documents_.Text(uri);
  if (text == nullptr) throw ProtocolError{ErrorCode::kInvalidParams, uri + " is not open"};
  EditorIndent indent;
  const json& options = params.at("options");
  indent.tab_size = options.at("tabSize").get<std::size_t>();
  indent.insert_spaces = options.at("insertSpaces").get<bool>();
  std::optional<LineRange> lines;
  if (range) lines = LinesOfRange(params.at("range"));

  const DocumentSettings settings = SettingsOfDocument(uri, indent);
  LogNotes(settings.notes);
  if (!settings.error.empty()) throw ProtocolError{ErrorCode::kRequestFailed, settings.error};
  if (const std::string refusal = RefusalOf(uri, *text); !refusal.empty()) {
    throw ProtocolError{ErrorCode::kRequestFailed, refusal};
  }
  // A range's lines take the whole text's result, so that they keep their context.
  const std::string result =
      lines ? BeautifyLineRanges(*text, settings.format.settings, settings.format.line_breaks,
                                 std::span(&*lines, 1))
            : BeautifyStreamed(*text, settings.format.settings, std::nullopt,
                               settings.format.line_breaks);
  std::vector<TextEdit> smallest = SmallestEdits(*text, result, encoding_);
  json edits = json::array();
  edits.get_ref<json::array_t&>().reserve(smallest.size());
  for (TextEdit& edit : smallest) {
    json taken(json::value_t::object);
    taken["range"] = RangeJson(edit.start, edit.end);
    taken["newText"] = std::move(edit.text);
    edits.push_back(std::move(taken));
  }
  return edits;
}

void LanguageServer::DidOpen(const json& params) {
  const json& document = params.at("textDocument");
  const std::string uri = document.at("uri").get<std::string>();
  documents_.Open(uri, document.at("text").get<std::string>(),
                  document.value("version", std::int64_t{0}));
  diagnostics_due_.erase(uri);
  SendDiagnostics(uri);
}

void LanguageServer::DidChange(const json& params) {
  const std::string uri = UriOf(params);
  if (documents_.Text(uri) == nullptr) {
    throw ProtocolError{ErrorCode::kInvalidParams, uri + " is not open"};
  }
  std::vector<DocumentChange> changes;
  for (const json& change : params.at("contentChanges")) {
    DocumentChange taken;
    taken.text = change.at("text").get<std::string>();
    if (const auto range = change.find("range"); range != change.end()) {
      taken.start = PositionFrom(range->at("start"));
      taken.end = PositionFrom(range->at("end"));
    }
    changes.push_back(std::move(taken));
  }
  const std::int64_t version = params.at("textDocument").value("version", std::int64_t{0});
  if (!documents_.Change(uri, changes, version, encoding_)) {
    throw ProtocolError{ErrorCode::kInvalidParams,
                        "a change of " + uri + " reaches past the end of its text"};
  }
  diagnostics_due_[uri] = Clock::now() + delay_;
}

void LanguageServer::DidClose(const json& params) {
  const std::string uri = UriOf(params);
  if (!documents_.Close(uri)) throw ProtocolError{ErrorCode::kInvalidParams, uri + " is not open"};
  diagnostics_due_.erase(uri);
  Notify("textDocument/publishDiagnostics", {{"uri", uri}, {"diagnostics", json::array()}});
}

std::optional<LanguageServer::Clock::time_point> LanguageServer::NextDiagnostics() const {
  std::optional<Clock::time_point> next;
  for (const auto& [uri, due] : diagnostics_due_) {
    if (!next || due < *next) next = due;
  }
  return next;
}

void LanguageServer::SendDueDiagnostics(Clock::time_point now) {
  std::vector<std::string> due;
  for (const auto& [uri, at] : diagnostics_due_) {
    if (at <= now) due.push_back(uri);
  }
  for (const std::string& uri : due) {
    diagnostics_due_.erase(uri);
    SendDiagnostics(uri);
  }
}

void LanguageServer::SendDiagnostics(const std::string& uri) {
  const std::string* text = documents_.Text(uri);
  json diagnostics = json::array();
  const DocumentSettings settings = SettingsOfDocument(uri, std::nullopt);
  LogNotes(settings.notes);
  if (!settings.error.empty()) {
    Notify("window/logMessage",
           {{"type", kWarning}, {"message", "quillmark-lsp: " + settings.error}});
  } else {
    for (const Diagnostic& found : DiagnosticsOf(*text, settings.format, encoding_)) {
      diagnostics.push_back({{"range", RangeJson(found.start, found.end)},
                             {"severity", kWarning},
                             {"source", "quillmark"},
                             {"message", found.message}});
    }
  }
  Notify("textDocument/publishDiagnostics",
         {{"uri", uri}, {"diagnostics", std::move(diagnostics)}});
}

}  // namespace quillmark
