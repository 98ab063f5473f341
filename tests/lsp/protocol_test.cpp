// The server driven as a script drives it: framed messages over its pipes, its answers, its
// errors, cancellation and positions, and bad input that it answers and goes on after.
#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <limits>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

#include "commands/batch.h"
#include "commands/result_stream.h"
#include "lsp/positions.h"
#include "tests/commands/temp_folder.h"
#include "tests/lsp/lsp_support.h"

namespace quillmark {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

// A page with a block inside a block and a table, indented by no one.
const std::string kPage =
    "<html>\r\n<body>\r\n<table>\r\n<tr><td>x</td></tr>\r\n</table>\r\n<%\r\n"
    "For i = 1 To 3\r\nIf i > 1 Then\r\nx = i\r\ny = x\r\nEnd If\r\nNext\r\n%>\r\n"
    "</body>\r\n</html>\r\n";

// The same page without its End If.
std::string Unmatched() {
  std::string page = kPage;
  page.erase(page.find("End If\r\n"), 8);
  return page;
}

// What the command line's structured rules with HTML indentation make of `text`, without
// banner and with its own line breaks.
std::string Formatted(std::string_view text, TIndentUnit unit = TIndentUnit::iuSpace2) {
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = true;
  settings.IndentUnit = unit;
  return BeautifyStreamed(text, settings, std::nullopt, LineBreakChoice::kKeep);
}

// How many lines of `text` its result changes.
std::size_t ChangedLines(std::string_view text, std::string_view result) {
  const std::vector<std::size_t> before = LineStarts(text);
  const std::vector<std::size_t> after = LineStarts(result);
  std::size_t changed = 0;
  for (std::size_t line = 0; line < before.size(); ++line) {
    changed += LineAt(text, before, line) != LineAt(result, after, line) ? 1U : 0U;
  }
  return changed;
}

json Formatting(const std::string& uri, int tab_size = 2, bool spaces = true) {
  return {{"textDocument", {{"uri", uri}}},
          {"options", {{"tabSize", tab_size}, {"insertSpaces", spaces}}}};
}

json Opened(const std::string& uri, const std::string& text) {
  return {{"textDocument", {{"uri", uri}, {"languageId", "asp"}, {"version", 1}, {"text", text}}}};
}

json Range(int start_line, int start_character, int end_line, int end_character) {
  return {{"start", {{"line", start_line}, {"character", start_character}}},
          {"end", {{"line", end_line}, {"character", end_character}}}};
}

// A server in a private folder with `page.asp` open; its first diagnostics read.
class Session {
 public:
  explicit Session(const std::string& text, std::vector<std::string> args = {"--delay", "0"},
                   json capabilities = json::object())
      : server(std::move(args), folder.Path().string()), uri(FileUri(folder / "page.asp")) {
    WriteBytes(folder / "page.asp", text);
    result = server.Initialize(std::move(capabilities));
    server.Notify("textDocument/didOpen", Opened(uri, text));
    diagnostics = Diagnostics();
  }

  json Diagnostics() {
    const std::optional<json> published =
        server.NextFor(nullptr, "textDocument/publishDiagnostics");
    if (!published) return json();
    EXPECT_EQ((*published)["params"]["uri"], uri);
    return (*published)["params"]["diagnostics"];
  }

  json Answer(int id, std::string_view method, json params) {
    server.Request(id, method, std::move(params));
    const std::optional<json> answer = server.NextFor(id);
    return answer ? *answer : json();
  }

  TempFolder folder;
  LspProcess server;
  std::string uri;
  json result;
  json diagnostics;
};

TEST(LanguageServer, InitializeTellsWhatItCanDo) {
  Session session(kPage);
  const json& capabilities = session.result["capabilities"];
  EXPECT_EQ(capabilities["positionEncoding"], "utf-16");
  EXPECT_EQ(capabilities["textDocumentSync"]["change"], 2);
  EXPECT_EQ(capabilities["textDocumentSync"]["openClose"], true);
  EXPECT_EQ(capabilities["documentFormattingProvider"], true);
  EXPECT_EQ(capabilities["documentRangeFormattingProvider"], true);
  EXPECT_EQ(session.result["serverInfo"]["name"], "quillmark-lsp");
}

TEST(LanguageServer, FormattingGivesTheCommandLinesResultAsMarginEdits) {
  for (const auto& [tab_size, spaces, unit] :
       {std::tuple{2, true, TIndentUnit::iuSpace2}, std::tuple{4, true, TIndentUnit::iuSpace4},
        std::tuple{4, false, TIndentUnit::iuTab1}}) {
    SCOPED_TRACE(tab_size);
    Session session(kPage);
    const json answer =
        session.Answer(2, "textDocument/formatting", Formatting(session.uri, tab_size, spaces));
    const json& edits = answer["result"];
    // Every changed line of this page changes its margin alone, one edit each.
    for (const json& edit : edits) {
      EXPECT_EQ(edit["range"]["start"]["line"], edit["range"]["end"]["line"]);
      EXPECT_EQ(edit["range"]["start"]["character"], 0);
    }
    EXPECT_EQ(edits.size(), ChangedLines(kPage, Formatted(kPage, unit)));
    EXPECT_EQ(Applied(kPage, edits), Formatted(kPage, unit));
  }
}

TEST(LanguageServer, RangeFormattingChangesOnlyItsLinesInTheirContext) {
  const struct {
    const char* name;
    json range;
    std::size_t first, last;  // the lines that change, counted from 0
  } cases[] = {
      {"to the start of the last line, as Neovim's gq sends two lines", Range(8, 0, 9, 0), 8, 9},
      {"to the start of a line: that line too", Range(8, 0, 10, 0), 8, 10},
      {"inside one line", Range(8, 2, 8, 3), 8, 8},
      {"from inside one line to inside the next", Range(7, 4, 8, 1), 7, 8},
      {"the whole page", Range(0, 0, 15, 0), 0, 15},
      {"past the end: clipped", Range(12, 0, 90, 0), 12, 15},
  };
  Session session(kPage);
  const std::string whole = Formatted(kPage);
  const std::vector<std::size_t> starts = LineStarts(kPage);
  const std::vector<std::size_t> whole_starts = LineStarts(whole);
  int id = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    json params = Formatting(session.uri);
    params["range"] = c.range;
    const json edits = session.Answer(++id, "textDocument/rangeFormatting", params)["result"];
    const std::string result = Applied(kPage, edits);
    const std::vector<std::size_t> result_starts = LineStarts(result);
    ASSERT_EQ(result_starts.size(), starts.size());
    for (std::size_t line = 0; line < starts.size(); ++line) {
      SCOPED_TRACE(line);
      const bool taken = line >= c.first && line <= c.last;
      EXPECT_EQ(LineAt(result, result_starts, line),
                taken ? LineAt(whole, whole_starts, line) : LineAt(kPage, starts, line));
    }
  }
}

TEST(LanguageServer, DiagnosticsFollowTheText) {
  Session session(Unmatched(), {"--delay", "300"});
  ASSERT_EQ(session.diagnostics.size(), 1u);
  EXPECT_EQ(session.diagnostics[0]["message"], "'If' has no 'End If'");
  EXPECT_EQ(session.diagnostics[0]["severity"], 2);
  EXPECT_EQ(session.diagnostics[0]["range"], Range(7, 0, 7, 2));

  // Three quick changes that type the End If back: one refresh, after the text rests.
  const auto typed = std::chrono::steady_clock::now();
  for (const auto& [character, text] :
       {std::pair{0, "End"}, std::pair{3, " I"}, std::pair{5, "f\r\n"}}) {
    session.server.Notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", session.uri}, {"version", 2}}},
         {"contentChanges", {{{"range", Range(10, character, 10, character)}, {"text", text}}}}});
  }
  EXPECT_EQ(session.Diagnostics(), json::array());
  EXPECT_GE(std::chrono::steady_clock::now() - typed, 300ms);
  EXPECT_FALSE(session.server.Next(500ms).has_value());

  // A whole-text change that takes the End If out again.
  session.server.Notify("textDocument/didChange",
                        {{"textDocument", {{"uri", session.uri}, {"version", 3}}},
                         {"contentChanges", {{{"text", Unmatched()}}}}});
  EXPECT_EQ(session.Diagnostics().size(), 1u);

  session.server.Notify("textDocument/didClose", {{"textDocument", {{"uri", session.uri}}}});
  EXPECT_EQ(session.Diagnostics(), json::array());
  const json answer = session.Answer(5, "textDocument/formatting", Formatting(session.uri));
  EXPECT_EQ(answer["error"]["code"], -32602);
}

TEST(LanguageServer, SavingReadsTheSettingsFileAgain) {
  Session session(Unmatched());
  ASSERT_EQ(session.diagnostics.size(), 1u);
  // The classic rules pair nothing: the save takes the warning away.
  WriteBytes(session.folder / ".quillmark", "structured = no\n");
  session.server.Notify("textDocument/didSave", {{"textDocument", {{"uri", session.uri}}}});
  EXPECT_EQ(session.Diagnostics(), json::array());
  // ... and format as theirs, with the server's other defaults.
  TBeautifySettings classic;
  classic.HtmlIndention = true;
  const json classic_edits =
      session.Answer(4, "textDocument/formatting", Formatting(session.uri))["result"];
  EXPECT_EQ(Applied(Unmatched(), classic_edits),
            BeautifyStreamed(Unmatched(), classic, std::nullopt, LineBreakChoice::kKeep));
  // A settings file that is refused: formatting says why, naming its line.
  WriteBytes(session.folder / ".quillmark", "unit = tabs\n");
  const json answer = session.Answer(2, "textDocument/formatting", Formatting(session.uri));
  EXPECT_EQ(answer["error"]["code"], -32803);
  EXPECT_NE(answer["error"]["message"].get<std::string>().find(".quillmark:1: unit takes"),
            std::string::npos);
  // A unit in the file wins over the editor's.
  WriteBytes(session.folder / ".quillmark", "unit = tab1\n");
  const json edits =
      session.Answer(3, "textDocument/formatting", Formatting(session.uri, 4))["result"];
  EXPECT_EQ(Applied(Unmatched(), edits), Formatted(Unmatched(), TIndentUnit::iuTab1));
}

TEST(LanguageServer, ANotePassingOverAFileOfAnotherUserIsLoggedOnce) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  const struct {
    const char* name;
    const char* text;
  } files[] = {
      {".quillmark", "structured = no\n"},
      {".editorconfig", "[*]\nindent_style = tab\n"},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    Session session(Unmatched());
    ASSERT_EQ(::chmod(session.folder.Path().c_str(), 01777), 0);
    WriteBytes(session.folder / file.name, file.text);
    ASSERT_EQ(::chown((session.folder / file.name).c_str(), 1000, 1000), 0);
    for (int id = 2; id < 5; ++id) {
      session.server.Notify("textDocument/didSave", {{"textDocument", {{"uri", session.uri}}}});
      EXPECT_EQ(session.Diagnostics().size(), 1u);  // the structured rules still
    }
    // Formatting takes the editor's unit, not the passed-over file's.
    const json edits =
        session.Answer(5, "textDocument/formatting", Formatting(session.uri, 4))["result"];
    EXPECT_EQ(Applied(Unmatched(), edits), Formatted(Unmatched(), TIndentUnit::iuSpace4));
    int notes = 0;
    for (const json& message : session.server.skipped) {
      if (message.value("method", "") == "window/logMessage" &&
          message["params"]["message"].get<std::string>().find("note: ignoring") !=
              std::string::npos &&
          message["params"]["message"].get<std::string>().find(file.name) != std::string::npos) {
        ++notes;
      }
    }
    EXPECT_EQ(notes, 1);
  }
}

TEST(LanguageServer, DiagnosticsWait200MillisecondsByDefault) {
  Session session(Unmatched(), {});
  const auto typed = std::chrono::steady_clock::now();
  session.server.Notify("textDocument/didChange",
                        {{"textDocument", {{"uri", session.uri}, {"version", 2}}},
                         {"contentChanges", {{{"text", kPage}}}}});
  EXPECT_EQ(session.Diagnostics(), json::array());
  EXPECT_GE(std::chrono::steady_clock::now() - typed, 200ms);
}

TEST(LanguageServer, PositionsInUtf16UnitsOrInBytes) {
  // A character outside the Basic Multilingual Plane before the unmatched table, and on a
  // line whose margin changes: two UTF-16 units, four bytes.
  const std::string page = "<div>\n<p>\xF0\x9F\x98\x80</p><table>\n</div>\n";
  for (const bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8);
    json capabilities = json::object();
    if (utf8) capabilities["general"]["positionEncodings"] = {"utf-8", "utf-16"};
    Session session(page, {"--delay", "0"}, capabilities);
    EXPECT_EQ(session.result["capabilities"]["positionEncoding"], utf8 ? "utf-8" : "utf-16");
    ASSERT_EQ(session.diagnostics.size(), 1u);
    EXPECT_EQ(session.diagnostics[0]["range"], utf8 ? Range(1, 11, 1, 18) : Range(1, 9, 1, 16));

    // A change after the emoji, counted in the agreed units: "x" typed before "</p>".
    const int after = utf8 ? 7 : 5;
    session.server.Notify(
        "textDocument/didChange",
        {{"textDocument", {{"uri", session.uri}, {"version", 2}}},
         {"contentChanges", {{{"range", Range(1, after, 1, after)}, {"text", "x"}}}}});
    EXPECT_EQ(session.Diagnostics()[0]["range"], utf8 ? Range(1, 12, 1, 19) : Range(1, 10, 1, 17));
    const std::string changed = "<div>\n<p>\xF0\x9F\x98\x80x</p><table>\n</div>\n";
    const json edits =
        session.Answer(2, "textDocument/formatting", Formatting(session.uri))["result"];
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0]["range"], Range(1, 0, 1, 0));
    EXPECT_EQ(edits[0]["newText"], "  ");
    EXPECT_EQ(Applied(changed, edits), Formatted(changed));
  }
}

TEST(LanguageServer, ARequestCancelledOrOvertakenBeforeItsTurnIsNotDone) {
  Session session(kPage);
  json request = {{"jsonrpc", "2.0"},
                  {"id", 7},
                  {"method", "textDocument/formatting"},
                  {"params", Formatting(session.uri)}};
  json cancel = {{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 7}}}};
  session.server.SendBytes(Framed(request.dump()) + Framed(cancel.dump()));
  const std::optional<json> answer = session.server.NextFor(7);
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ((*answer)["error"]["code"], -32800);
  // A formatting request whose document changes before its turn: its edits would be stale.
  json change = {{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", session.uri}, {"version", 2}}},
                   {"contentChanges", {{{"range", Range(0, 0, 0, 0)}, {"text", " "}}}}}}};
  request["id"] = 9;
  session.server.SendBytes(Framed(request.dump()) + Framed(change.dump()));
  const std::optional<json> modified = session.server.NextFor(9);
  ASSERT_TRUE(modified.has_value());
  EXPECT_EQ((*modified)["error"]["code"], -32801);
  change["params"]["contentChanges"][0]["range"] = Range(0, 0, 0, 1);
  change["params"]["contentChanges"][0]["text"] = "";
  session.server.Send(change);
  // A cancel of a request already answered, or never made, changes nothing.
  session.server.Notify("$/cancelRequest", {{"id", 7}});
  session.server.Notify("$/cancelRequest", {{"id", "never"}});
  const json edits =
      session.Answer(8, "textDocument/formatting", Formatting(session.uri))["result"];
  EXPECT_EQ(Applied(kPage, edits), Formatted(kPage));
}

TEST(LanguageServer, BadInputIsAnsweredAndTheServerGoesOn) {
  const std::string long_message(100u << 20, ' ');
  const json format = {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "textDocument/formatting"}};
  const struct {
    const char* name;
    std::string bytes;
    json id;   // the id the answer carries; none for a dropped notification
    int code;  // the error code; 0 for a notification dropped with a log message
  } cases[] = {
      {"malformed JSON", Framed("{\"jsonrpc\": \"2.0\", \"id\": 3,"), nullptr, -32700},
      {"a header without its length", "Content-Type: text/plain\r\n\r\n{}", nullptr, -32700},
      {"a length shorter than the message",
       "Content-Length: 10\r\n\r\n{\"jsonrpc\":\"2.0\",\"id\":3,\"method\":\"shutdown\"}", nullptr,
       -32700},
      {"a message of 100 MB", Framed(long_message), nullptr, -32600},
      {"a batch, which the protocol does not use", Framed("[]"), nullptr, -32600},
      {"an unknown method", Framed(R"({"jsonrpc":"2.0","id":3,"method":"textDocument/hover"})"), 3,
       -32601},
      {"a method that is no string", Framed(R"({"jsonrpc":"2.0","id":3,"method":5})"), 3, -32600},
      {"an id that is neither a number nor a string",
       Framed(R"({"jsonrpc":"2.0","id":[1],"method":"shutdown"})"), nullptr, -32600},
      {"params that do not fit", Framed(format.dump()), 3, -32602},
      {"a document never opened",
       Framed(json{{"jsonrpc", "2.0"},
                   {"id", 3},
                   {"method", "textDocument/formatting"},
                   {"params", Formatting("file:///nowhere/page.asp")}}
                  .dump()),
       3, -32602},
      {"a range that ends before it begins",
       Framed(json{{"jsonrpc", "2.0"},
                   {"id", 3},
                   {"method", "textDocument/rangeFormatting"},
                   {"params",
                    {{"textDocument", {{"uri", "URI"}}},
                     {"options", {{"tabSize", 2}, {"insertSpaces", true}}},
                     {"range", Range(5, 0, 4, 0)}}}}
                  .dump()),
       3, -32602},
      {"initialize a second time",
       Framed(R"({"jsonrpc":"2.0","id":3,"method":"initialize","params":{"capabilities":{}}})"), 3,
       -32600},
      {"an edit past the end",
       Framed(json{{"jsonrpc", "2.0"},
                   {"method", "textDocument/didChange"},
                   {"params",
                    {{"textDocument", {{"uri", "URI"}, {"version", 2}}},
                     {"contentChanges", {{{"range", Range(40, 0, 40, 0)}, {"text", "x"}}}}}}}
                  .dump()),
       json(), 0},
      {"a change of a document never opened",
       Framed(json{{"jsonrpc", "2.0"},
                   {"method", "textDocument/didChange"},
                   {"params",
                    {{"textDocument", {{"uri", "file:///nowhere/page.asp"}, {"version", 2}}},
                     {"contentChanges", {{{"text", "x"}}}}}}}
                  .dump()),
       json(), 0},
  };
  Session session(kPage);
  int id = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string bytes = c.bytes;
    if (const std::size_t at = bytes.find("\"URI\""); at != std::string::npos) {
      const std::string uri = json(session.uri).dump();
      bytes.replace(at, 5, uri);
      bytes.replace(bytes.find("Content-Length: ") + 16, bytes.find('\r') - 16,
                    std::to_string(bytes.size() - bytes.find("\r\n\r\n") - 4));
    }
    session.server.SendBytes(bytes);
    if (c.code == 0) {
      const std::optional<json> log = session.server.NextFor(nullptr, "window/logMessage");
      ASSERT_TRUE(log.has_value());
      EXPECT_NE((*log)["params"]["message"].get<std::string>().find("dropped"), std::string::npos);
    } else {
      const std::optional<json> answer = session.server.Next();
      ASSERT_TRUE(answer.has_value());
      EXPECT_EQ((*answer)["id"], c.id);
      EXPECT_EQ((*answer)["error"]["code"], c.code);
    }
    // The document is as it was opened, and the server answers as before.
    const json edits = session.Answer(++id, "textDocument/formatting", Formatting(session.uri));
    ASSERT_TRUE(edits.contains("result")) << edits.dump();
    EXPECT_EQ(Applied(kPage, edits["result"]), Formatted(kPage));
  }
  EXPECT_EQ(session.Answer(++id, "shutdown", nullptr)["result"], nullptr);
  EXPECT_EQ(
      session.Answer(++id, "textDocument/formatting", Formatting(session.uri))["error"]["code"],
      -32600);
  session.server.Notify("exit", nullptr);
  EXPECT_EQ(session.server.Finish(), 0);
}

// Messages of every method the server takes, each spoiled at random (a byte changed, the body
// cut short behind its length, a field given a value of another kind): whatever they are, the
// server goes on, the document it holds stays as it was, and it ends as asked.
TEST(LanguageServer, SpoiledMessagesLeaveItServing) {
  Session session(kPage);
  const std::string other = FileUri(session.folder / "other.asp");
  session.server.Notify("textDocument/didOpen", Opened(other, Unmatched()));
  json range_params = Formatting(other);
  range_params["range"] = Range(2, 0, 4, 0);
  const std::vector<json> messages = {
      {{"jsonrpc", "2.0"},
       {"id", 1},
       {"method", "textDocument/formatting"},
       {"params", Formatting(other)}},
      {{"jsonrpc", "2.0"},
       {"id", 2},
       {"method", "textDocument/rangeFormatting"},
       {"params", range_params}},
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didChange"},
       {"params",
        {{"textDocument", {{"uri", other}, {"version", 2}}},
         {"contentChanges", {{{"range", Range(1, 0, 1, 3)}, {"text", "x\r\n"}}}}}}},
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didSave"},
       {"params", {{"textDocument", {{"uri", other}}}}}},
      {{"jsonrpc", "2.0"}, {"method", "$/cancelRequest"}, {"params", {{"id", 1}}}},
      {{"jsonrpc", "2.0"}, {"id", 3}, {"method", "textDocument/hover"}, {"params", nullptr}},
  };
  const std::vector<json> odd_values = {nullptr,
                                        -1,
                                        "x",
                                        json::array(),
                                        json::object(),
                                        1e300,
                                        std::numeric_limits<std::int64_t>::min(),
                                        true};
  int id = 1000;
  for (const unsigned seed : {25u, 6u, 7u, 9u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    for (int round = 0; round < 300; ++round) {
      json message = messages[random() % messages.size()];
      std::string body = message.dump();
      switch (random() % 3) {
        case 0:
          body[random() % body.size()] = static_cast<char>(random() % 256);
          session.server.SendBytes(Framed(body));
          break;
        case 1:
          session.server.SendBytes("Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
                                   body.substr(0, random() % body.size()) + Framed("{}"));
          break;
        default: {
          // One field, at any depth, another kind of value.
          json* at = &message;
          while (at->is_object() && !at->empty() && random() % 3 != 0) {
            auto member = at->begin();
            std::advance(member, random() % at->size());
            at = &member.value();
          }
          *at = odd_values[random() % odd_values.size()];
          session.server.Send(message);
          break;
        }
      }
      while (session.server.Next(0ms)) {
      }
    }
    // A length longer than its body takes the bytes after it for its own, as framing by length
    // must; blanks as long as any body here and a header's end close whatever body is open.
    session.server.SendBytes(std::string(1024, ' ') + "\r\n\r\n");
    const json edits = session.Answer(++id, "textDocument/formatting", Formatting(session.uri));
    ASSERT_TRUE(edits.contains("result")) << edits.dump();
    EXPECT_EQ(Applied(kPage, edits["result"]), Formatted(kPage));
  }
  EXPECT_EQ(session.Answer(100, "shutdown", nullptr)["result"], nullptr);
  session.server.Notify("exit", nullptr);
  EXPECT_EQ(session.server.Finish(), 0);
}

TEST(LanguageServer, ExitStatus) {
  {
    LspProcess server;
    server.Request(1, "textDocument/formatting", Formatting("file:///a.asp"));
    EXPECT_EQ((*server.NextFor(1))["error"]["code"], -32002);
    server.Notify("exit", nullptr);
    EXPECT_EQ(server.Finish(), 1);
  }
  {
    LspProcess server;
    server.Initialize();
    EXPECT_EQ(server.Finish(), 1);  // the input ended without shutdown and exit
  }
}

}  // namespace
}  // namespace quillmark
