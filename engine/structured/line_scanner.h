// The page scanner's working object for one line, shared by the files that scan its parts:
// script blocks and raw elements (line_scan.cpp), markup text, tags and their attributes
// (tag_scan.cpp), client-side script and style sheets (client_script_scan.cpp).
#pragma once

#include <cstddef>
#include <string_view>

#include "engine/structured/construct.h"
#include "engine/structured/line_scan.h"

namespace quillmark {

/// Whether the bytes at `state` are VBScript statements: a code block, a server-side script
/// element or a text without "<%".
[[nodiscard]] inline bool InVbCode(const ScanState& state) {
  return state.in_block
             ? state.block_code
             : (state.mode == PageMode::kServerScript || state.mode == PageMode::kScriptOnly);
}

/// Whether a script block's "<%" stands at `at` of `line`.
[[nodiscard]] constexpr bool BlockOpensAt(std::string_view line, std::size_t at) {
  return at + 1 < line.size() && line[at] == '<' && line[at + 1] == '%';
}

/// Scans one line from a state into a sink; each part returns where the scan goes on.
class LineScanner {
 public:
  LineScanner(std::string_view line, ScanState& state, EventSink& sink)
      : line_(line), state_(state), sink_(sink) {}

  /// Scans the whole line, appends its events and leaves the state for the next line.
  void Run();

 private:
  // Script blocks and the elements whose content is raw (line_scan.cpp).
  std::size_t OpenBlock(std::size_t at);
  std::size_t Block(std::size_t at);
  std::size_t ServerScript(std::size_t at);
  std::size_t CloseRaw(std::size_t at, ConstructKind kind, std::size_t name_size);
  std::size_t Comment(std::size_t at);
  std::size_t Kept(std::size_t at, std::string_view element, ConstructKind kind);
  void At(std::size_t at);
  [[nodiscard]] std::size_t BlockInBlock(std::size_t at, std::size_t end) const;

  // Markup text, tags and their attributes (tag_scan.cpp).
  void EnterTag(ConstructKind kind, TagContent content);
  std::size_t Text(std::size_t at);
  std::size_t Tag(std::size_t at);
  void AddName(char c);
  void AddValue(char c);
  void FinishValue();
  void FinishTag();

  // Client-side script and style sheets (client_script_scan.cpp).
  std::size_t ClientCode(std::size_t at, std::string_view element, ConstructKind kind, bool script);
  std::size_t ClientQuotedOrComment(std::size_t at);
  std::size_t ClientMark(std::size_t at, bool script);
  void Brace(bool open);
  std::size_t ScriptWord(std::size_t at);
  void ScriptMark(char c);
  [[nodiscard]] std::size_t RegexEnd(std::size_t at) const;

  std::string_view line_;
  ScanState& state_;
  EventSink& sink_;
  bool opened_block_ = false;  // the script block that is open began on this line
  // Client script on this line: a header word was the last word, the paren level its "("
  // opened at (-1: none), the line so far ends where a braceless body may follow, the last
  // mark was a ".", a "/" would begin a regular expression.
  bool header_word_ = false;
  int header_parens_ = -1;
  bool body_next_ = false;
  bool after_dot_ = false;
  bool regex_next_ = true;
};

}  // namespace quillmark
