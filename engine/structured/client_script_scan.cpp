// The page scanner's client-side script and style sheets: braces nest outside strings and
// comments, and a script's braceless bodies and open parentheses stand one level in.
#include <cstddef>
#include <cstdint>

#include "engine/structured/line_scanner.h"
#include "engine/structured/scan_chars.h"
#include "engine/structured/tag_scan.h"

namespace quillmark {

using scan_chars::IsBlank;
using scan_chars::IsLetter;

namespace {

// Words after which an expression begins, so that a "/" begins a regular expression.
constexpr std::string_view kBeforeOperand[] = {"return", "typeof", "case",  "do",        "else",
                                               "in",     "of",     "new",   "delete",    "void",
                                               "throw",  "yield",  "await", "instanceof"};

}  // namespace

// Client-side script or a style sheet: braces nest outside strings and comments.
std::size_t LineScanner::ClientCode(std::size_t at, std::string_view element, ConstructKind kind,
                                    bool script) {
  const std::size_t size = line_.size();
  while (at < size) {
    const char c = line_[at];
    if (c == '<') {
      if (BlockOpensAt(line_, at)) return OpenBlock(at);
      if (tag_scan::ClosingTagAt(line_, at, element)) return CloseRaw(at, kind, element.size());
      if (script && sink_.faults != nullptr && !state_.line_comment &&
          state_.script_comment == ScriptComment::kNone && state_.script_quote == 0 &&
          tag_scan::OpeningTagAt(line_, at, "script")) {
        sink_.Fault(FaultKind::kScriptInScript, line_.data() + at);
      }
    }
    if (state_.line_comment || state_.script_comment != ScriptComment::kNone ||
        state_.script_quote != 0) {
      at = ClientQuotedOrComment(at);
    } else if (IsBlank(c)) {
      ++at;
    } else if (c == '{' || c == '}') {
      At(at);
      sink_.Emit(construct::kBrace, c == '{' ? ConstructRole::kOpen : ConstructRole::kClose);
      if (script) Brace(c == '{');
      ++at;
    } else {
      at = ClientMark(at, script);
    }
  }
  return at;
}

// Inside a string, a template string or a comment of client code: one step through it, and
// out of it at its end. A backslash takes the character after it along.
std::size_t LineScanner::ClientQuotedOrComment(std::size_t at) {
  if (state_.line_comment) return at + 1;
  const char c = line_[at];
  const char next = at + 1 < line_.size() ? line_[at + 1] : '\0';
  if (state_.script_comment == ScriptComment::kBlock) {
    if (c != '*' || next != '/') return at + 1;
    state_.script_comment = ScriptComment::kNone;
    return at + 2;
  }
  if (c == '\\') return at + 2;
  const char end = state_.script_comment == ScriptComment::kTemplate ? '`' : state_.script_quote;
  if (c == end) {
    state_.script_comment = ScriptComment::kNone;
    state_.script_quote = 0;
    regex_next_ = false;
  }
  return at + 1;
}

// A mark of client code that is no blank or brace, outside strings and comments: a word or a
// mark of script, or the start of a string or comment.
std::size_t LineScanner::ClientMark(std::size_t at, bool script) {
  const char c = line_[at];
  const char next = at + 1 < line_.size() ? line_[at + 1] : '\0';
  sink_.content = true;
  const bool comment = c == '/' && (next == '/' || next == '*');
  if (script && !comment) {
    if (IsLetter(c) || c == '_' || c == '$') return ScriptWord(at);
    const bool regex = c == '/' && regex_next_;
    ScriptMark(c);
    if (regex) {
      // A regular expression's quotes and brackets pair with nothing.
      const std::size_t end = RegexEnd(at);
      if (end != std::string_view::npos) {
        regex_next_ = false;
        return end;
      }
    }
  }
  if (c == '"' || c == '\'') {
    state_.script_quote = c;
  } else if (c == '`' && script) {
    state_.script_comment = ScriptComment::kTemplate;
  } else if (c == '/' && next == '*') {
    state_.script_comment = ScriptComment::kBlock;
    ++at;
  } else if (script && ((c == '/' && next == '/') || line_.substr(at, 4) == "<!--")) {
    state_.line_comment = true;
  }
  return at + 1;
}

// A "{" or "}" of client script: parens open outside a brace do not count inside it.
void LineScanner::Brace(bool open) {
  if (open) {
    state_.parens_under_braces =
        state_.parens_under_braces << 1 | (state_.script_parens > 0 ? 1u : 0u);
    state_.script_parens = 0;
  } else {
    state_.script_parens = static_cast<std::uint8_t>(state_.parens_under_braces & 1u);
    state_.parens_under_braces >>= 1;
  }
  header_word_ = false;
  header_parens_ = -1;
  body_next_ = false;
  regex_next_ = true;
}

// The end of the regular expression literal whose "/" stands at `at`, its flags included;
// npos when the line ends first or the script or a script block does, as it would inside the
// literal too: the "/" is then a division.
std::size_t LineScanner::RegexEnd(std::size_t at) const {
  bool in_class = false;
  for (std::size_t i = at + 1; i < line_.size(); ++i) {
    const char c = line_[i];
    if (c == '<' && (BlockOpensAt(line_, i) || tag_scan::ClosingTagAt(line_, i, "script"))) break;
    if (c == '\\') {
      ++i;
    } else if (c == '[') {
      in_class = true;
    } else if (c == ']') {
      in_class = false;
    } else if (c == '/' && !in_class) {
      ++i;
      while (i < line_.size() && IsLetter(line_[i])) ++i;
      return i;
    }
  }
  return std::string_view::npos;
}

// A word of client script from `at`: "if", "for" and "while" begin a header, "else" may
// end a line before its body.
std::size_t LineScanner::ScriptWord(std::size_t at) {
  const std::size_t start = at;
  while (at < line_.size() && (tag_scan::IsNameChar(line_[at]) || line_[at] == '$') &&
         line_[at] != ':' && line_[at] != '.' && line_[at] != '-') {
    ++at;
  }
  // A member's name ("x.if") is no keyword.
  const std::string_view word = after_dot_ ? std::string_view() : line_.substr(start, at - start);
  header_word_ = word == "if" || word == "for" || word == "while";
  body_next_ = word == "else";
  after_dot_ = false;
  regex_next_ = false;
  for (const std::string_view keyword : kBeforeOperand) {
    if (word == keyword) regex_next_ = true;
  }
  return at;
}

// Any other mark of client script.
void LineScanner::ScriptMark(char c) {
  const bool header = header_word_;
  header_word_ = false;
  body_next_ = false;
  after_dot_ = c == '.';
  // After a value a "/" divides; after an operator or an opening mark it begins a literal.
  regex_next_ = !(c == ')' || c == ']' || c == '.' || scan_chars::IsDigit(c));
  if (c == '(' || c == '[') {
    if (header && c == '(') header_parens_ = state_.script_parens;
    if (state_.script_parens < 255) ++state_.script_parens;
  } else if (c == ')' || c == ']') {
    if (state_.script_parens > 0) --state_.script_parens;
    if (c == ')' && header_parens_ >= 0 && state_.script_parens == header_parens_) {
      body_next_ = true;
      header_parens_ = -1;
    }
  }
}

}  // namespace quillmark
