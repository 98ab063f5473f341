// The page scanner: markup, comments, client-side code and script blocks, one line at a
// time.
#include "engine/structured/line_scan.h"

#include <cstddef>
#include <cstring>

#include "engine/structured/scan_chars.h"
#include "engine/text.h"

namespace quillmark {

namespace {

using enum TagContent;

using scan_chars::IsBlank;
using scan_chars::IsLetter;
using scan_chars::Lower;

bool IsNameChar(char c) {
  return IsLetter(c) || scan_chars::IsDigit(c) || c == '-' || c == ':' || c == '_' || c == '.';
}

// A name of at most eight characters, lower case, as one number and its length, so that a
// tag name is told from the few that mean something by two comparisons each.
struct ShortName {
  std::uint64_t packed = 0;
  std::size_t size = 0;
};

constexpr ShortName Short(std::string_view lower) {
  return {scan_chars::PackLower(lower), lower.size()};
}

// A tag name: its end, its kind (FNV-1a of the lower-case name) and, when it is short, the
// name itself for the few names that mean something of their own.
struct TagName {
  std::size_t end = 0;
  ConstructKind kind = 0;
  ShortName name;  // size 0 when the name is longer than any that is looked for

  [[nodiscard]] bool Is(ShortName other) const {
    return other.size == name.size && other.packed == name.packed;
  }
};

constexpr std::size_t kLongestName = scan_chars::kLongestPacked;

constexpr std::uint32_t kHashStart = 2166136261u;

constexpr std::uint32_t HashStep(std::uint32_t hash, char lower) {
  return (hash ^ static_cast<unsigned char>(lower)) * 16777619u;
}

// An element's kind from the hash of its lower-case name; never the kind of a brace.
constexpr ConstructKind ElementKind(std::uint32_t hash) {
  const ConstructKind kind = hash | kHtmlStack;
  return kind == construct::kBrace ? kind ^ 2u : kind;
}

constexpr ConstructKind ElementKind(std::string_view lower) {
  std::uint32_t hash = kHashStart;
  for (const char c : lower) hash = HashStep(hash, c);
  return ElementKind(hash);
}

constexpr ConstructKind kScriptKind = ElementKind("script");
constexpr ConstructKind kStyleKind = ElementKind("style");
constexpr ConstructKind kPreKind = ElementKind("pre");
constexpr ConstructKind kTextareaKind = ElementKind("textarea");

TagName ReadTagName(std::string_view line, std::size_t at) {
  TagName tag;
  std::uint32_t hash = kHashStart;
  std::size_t size = 0;
  while (at < line.size() && IsNameChar(line[at])) {
    const char c = Lower(line[at]);
    hash = HashStep(hash, c);
    if (size < kLongestName) {
      tag.name.packed |= std::uint64_t{static_cast<unsigned char>(c)} << (8 * size);
    }
    ++size;
    ++at;
  }
  tag.end = at;
  tag.kind = ElementKind(hash);
  tag.name.size = size > kLongestName ? 0 : size;
  return tag;
}

constexpr ShortName kVoidElements[] = {
    Short("area"),  Short("base"),   Short("br"),    Short("col"),  Short("embed"),
    Short("hr"),    Short("img"),    Short("input"), Short("link"), Short("meta"),
    Short("param"), Short("source"), Short("track"), Short("wbr")};

bool IsVoid(const TagName& name) {
  for (const ShortName element : kVoidElements) {
    if (name.Is(element)) return true;
  }
  return false;
}

// Elements that authors leave at the level of their parent: a page's outer frame.
constexpr ShortName kFlatElements[] = {Short("html")};

bool IsFlat(const TagName& name) {
  for (const ShortName element : kFlatElements) {
    if (name.Is(element)) return true;
  }
  return false;
}

// Elements that hold a block of a page and that authors close, whose opener and closer an
// include may leave to another file; not those authors leave open on purpose (p, li,
// option) nor inline ones.
constexpr ConstructKind kContainers[] = {
    ElementKind("table"),      ElementKind("thead"),    ElementKind("tbody"),
    ElementKind("tfoot"),      ElementKind("tr"),       ElementKind("td"),
    ElementKind("th"),         ElementKind("div"),      ElementKind("form"),
    ElementKind("ul"),         ElementKind("ol"),       ElementKind("dl"),
    ElementKind("select"),     ElementKind("fieldset"), ElementKind("center"),
    ElementKind("blockquote"), ElementKind("body"),     ElementKind("head"),
    ElementKind("frameset"),   ElementKind("noscript"), ElementKind("nav"),
    ElementKind("section"),    ElementKind("article"),  ElementKind("aside"),
    ElementKind("header"),     ElementKind("footer"),   ElementKind("main"),
    ElementKind("menu"),       ElementKind("map"),      ElementKind("object")};

std::uint8_t TraitsOf(ConstructKind kind) {
  if (kind == ElementKind("head") || kind == ElementKind("body")) {
    return kTraitContainer | kTraitBodyChildren;
  }
  for (const ConstructKind container : kContainers) {
    if (kind == container) return kTraitContainer;
  }
  return 0;
}

TagContent ContentOf(const TagName& name) {
  if (name.Is(Short("script"))) return kScriptContent;
  if (name.Is(Short("style"))) return kStyleContent;
  if (name.Is(Short("pre"))) return kPreContent;
  if (name.Is(Short("textarea"))) return kTextareaContent;
  return kMarkup;
}

// Whether a closing tag of `name` (lower case) starts at `at`.
bool ClosingTagAt(std::string_view line, std::size_t at, std::string_view name) {
  const std::size_t length = name.size();
  if (at + 2 + length > line.size() || line[at] != '<' || line[at + 1] != '/') return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Lower(line[at + 2 + i]) != name[i]) return false;
  }
  const std::size_t after = at + 2 + length;
  return after == line.size() || !IsNameChar(line[after]);
}

bool IsDoctype(std::string_view text) {
  constexpr std::string_view kDoctype = "doctype";
  if (text.size() < kDoctype.size()) return false;
  for (std::size_t i = 0; i < kDoctype.size(); ++i) {
    if (Lower(text[i]) != kDoctype[i]) return false;
  }
  return true;
}

bool BlockOpensAt(std::string_view line, std::size_t at) {
  return at + 1 < line.size() && line[at] == '<' && line[at + 1] == '%';
}

class LineScanner {
 public:
  LineScanner(std::string_view line, ScanState& state, EventSink& sink)
      : line_(line), state_(state), sink_(sink) {}

  void Run() {
    std::size_t at = 0;
    while (at < line_.size()) {
      if (state_.in_block) {
        at = Block(at);
        continue;
      }
      switch (state_.mode) {
        case PageMode::kScriptOnly:
          ScanVbCode(line_.substr(at), state_.vb, sink_);
          at = line_.size();
          break;
        case PageMode::kServerScript:
          at = ServerScript(at);
          break;
        case PageMode::kText:
          at = Text(at);
          break;
        case PageMode::kTag:
          at = Tag(at);
          break;
        case PageMode::kComment:
          at = Comment(at);
          break;
        case PageMode::kClientScript:
          at = ClientCode(at, "script", kScriptKind, true);
          break;
        case PageMode::kStyle:
          at = ClientCode(at, "style", kStyleKind, false);
          break;
        case PageMode::kPre:
          at = Kept(at, "pre", kPreKind);
          break;
        case PageMode::kTextarea:
          at = Kept(at, "textarea", kTextareaKind);
          break;
      }
    }
    const bool in_code = state_.in_block ? state_.block_code
                                         : (state_.mode == PageMode::kServerScript ||
                                            state_.mode == PageMode::kScriptOnly);
    if (in_code) EndVbLine(state_.vb, sink_);
    if (state_.in_block && state_.block_code && opened_block_) {
      if (sink_.places != nullptr) sink_.place = state_.block_place;
      sink_.Emit(construct::kBlock, ConstructRole::kOpen, kTraitBlockCode);
    }
    if (sink_.places != nullptr) {
      if (state_.in_block) ++state_.block_place.lines_back;
      if (state_.mode == PageMode::kTag) ++state_.tag_place.lines_back;
    }
    state_.script_quote = 0;
    state_.line_comment = false;
    state_.script_body = body_next_ && state_.mode == PageMode::kClientScript;
  }

 private:
  // "<%" at `at`: what follows is statements, unless it is an expression or a directive.
  std::size_t OpenBlock(std::size_t at) {
    if (sink_.places != nullptr) state_.block_place = sink_.PlaceOf(line_.data() + at);
    state_.in_block = true;
    at += 2;
    const char kind = at < line_.size() ? line_[at] : '\0';
    state_.block_code = kind != '=' && kind != '@';
    if (!state_.block_code) sink_.content = true;
    opened_block_ = true;
    return at;
  }

  // A script block runs to the first "%>", wherever it stands: in a string or a comment of
  // its own, it ends the block all the same.
  std::size_t Block(std::size_t at) {
    const std::size_t close = line_.find("%>", at);
    const std::size_t end = close == std::string_view::npos ? line_.size() : close;
    const std::string_view code = line_.substr(at, end - at);
    if (state_.block_code) {
      ScanVbCode(code, state_.vb, sink_);
    } else {
      sink_.content = true;
    }
    if (close == std::string_view::npos) return line_.size();
    if (state_.block_code) {
      EndVbBlock(state_.vb, sink_);
      if (!opened_block_) {
        At(close);
        sink_.Emit(construct::kBlock, ConstructRole::kClose, kTraitBlockCode);
      }
    }
    state_.in_block = false;
    state_.block_place = EventPlace();
    opened_block_ = false;
    return close + 2;
  }

  std::size_t ServerScript(std::size_t at) {
    std::size_t end = at;
    while (true) {
      end = line_.find('<', end);
      if (end == std::string_view::npos || ClosingTagAt(line_, end, "script")) break;
      ++end;
    }
    const std::size_t stop = end == std::string_view::npos ? line_.size() : end;
    ScanVbCode(line_.substr(at, stop - at), state_.vb, sink_);
    if (end == std::string_view::npos) return line_.size();
    EndVbBlock(state_.vb, sink_);
    return CloseRaw(end, kScriptKind, 6);
  }

  // The closing tag of a raw element at `at`: reported at its name, its ">" read as a tag.
  std::size_t CloseRaw(std::size_t at, ConstructKind kind, std::size_t name_size) {
    At(at);
    sink_.Emit(kind, ConstructRole::kClose);
    EnterTag(0, kMarkup);
    state_.script_comment = ScriptComment::kNone;
    state_.script_quote = 0;
    state_.line_comment = false;
    return at + 2 + name_size;
  }

  void EnterTag(ConstructKind kind, TagContent content) {
    state_.mode = PageMode::kTag;
    state_.tag_kind = kind;
    state_.tag_content = content;
    state_.tag_slash = false;
    state_.tag_runat_server = false;
    state_.tag_other_language = false;
    state_.attr_phase = AttrPhase::kName;
    state_.attr_name_size = 0;
    state_.attr_value_size = 0;
    state_.attr_quote = 0;
  }

  std::size_t Text(std::size_t at) {
    const std::size_t size = line_.size();
    while (at < size) {
      const char c = line_[at];
      if (IsBlank(c)) {
        ++at;
        continue;
      }
      if (c != '<') {
        sink_.content = true;
        const std::size_t next = line_.find('<', at);
        if (next == std::string_view::npos) return size;
        at = next;
        continue;
      }
      const char next = at + 1 < size ? line_[at + 1] : '\0';
      if (next == '%') return OpenBlock(at);
      if (next == '!' || next == '?') {
        sink_.content = true;
        if (line_.substr(at, 4) == "<!--") {
          state_.mode = PageMode::kComment;
          state_.bogus_comment = false;
          return at + 4;
        }
        // "<!" without a doctype is a comment up to its ">"; its lines are text.
        if (next == '!' && !IsDoctype(line_.substr(at + 2))) {
          state_.mode = PageMode::kComment;
          state_.bogus_comment = true;
          return at + 2;
        }
        EnterTag(0, kMarkup);
        return at + 2;
      }
      if (next == '/' && at + 2 < size && IsLetter(line_[at + 2])) {
        const TagName name = ReadTagName(line_, at + 2);
        if (!IsVoid(name) && !IsFlat(name)) {
          At(at);
          sink_.Emit(name.kind, ConstructRole::kClose, TraitsOf(name.kind));
        }
        EnterTag(0, kMarkup);
        return name.end;
      }
      if (IsLetter(next)) {
        const TagName name = ReadTagName(line_, at + 1);
        sink_.content = true;
        EnterTag(IsVoid(name) || IsFlat(name) ? 0 : name.kind, ContentOf(name));
        if (sink_.places != nullptr) state_.tag_place = sink_.PlaceOf(line_.data() + at);
        return name.end;
      }
      sink_.content = true;
      ++at;
    }
    return at;
  }

  std::size_t Tag(std::size_t at) {
    const std::size_t size = line_.size();
    const bool script_tag = state_.tag_content == kScriptContent;
    while (at < size) {
      const char c = line_[at];
      if (BlockOpensAt(line_, at)) return OpenBlock(at);
      if (state_.attr_quote != 0) {
        if (c == state_.attr_quote) {
          state_.attr_quote = 0;
          if (script_tag) FinishValue();
        } else if (script_tag) {
          AddValue(c);
        }
        ++at;
        continue;
      }
      if (c == '>') {
        FinishTag();
        return at + 1;
      }
      ++at;
      if (IsBlank(c)) {
        if (!script_tag) continue;
        if (state_.attr_phase == AttrPhase::kUnquotedValue) FinishValue();
        if (state_.attr_phase == AttrPhase::kName && state_.attr_name_size > 0)
          state_.attr_phase = AttrPhase::kAfterName;
        continue;
      }
      state_.tag_slash = c == '/';
      if (c == '"' || c == '\'') {
        state_.attr_quote = c;
        state_.attr_value_size = 0;
        continue;
      }
      if (!script_tag) continue;
      if (c == '=') {
        state_.attr_phase = AttrPhase::kAfterEquals;
        continue;
      }
      switch (state_.attr_phase) {
        case AttrPhase::kAfterEquals:
          state_.attr_phase = AttrPhase::kUnquotedValue;
          state_.attr_value_size = 0;
          AddValue(c);
          break;
        case AttrPhase::kUnquotedValue:
          AddValue(c);
          break;
        case AttrPhase::kAfterName:
          state_.attr_phase = AttrPhase::kName;
          state_.attr_name_size = 0;
          AddName(c);
          break;
        case AttrPhase::kName:
          AddName(c);
          break;
      }
    }
    return at;
  }

  void AddName(char c) {
    if (state_.attr_name_size < sizeof(state_.attr_name)) {
      state_.attr_name[state_.attr_name_size] = Lower(c);
    }
    if (state_.attr_name_size < 255) ++state_.attr_name_size;
  }

  void AddValue(char c) {
    if (state_.attr_value_size < sizeof(state_.attr_value)) {
      state_.attr_value[state_.attr_value_size] = Lower(c);
    }
    if (state_.attr_value_size < 255) ++state_.attr_value_size;
  }

  // The value of a script tag's attribute is complete: runat and language decide whether
  // its content is VBScript for the server.
  void FinishValue() {
    // A name longer than its buffer is none that counts; a value is judged by its start.
    const std::string_view name = state_.attr_name_size > sizeof(state_.attr_name)
                                      ? std::string_view()
                                      : std::string_view(state_.attr_name, state_.attr_name_size);
    const std::string_view value(state_.attr_value,
                                 state_.attr_value_size > sizeof(state_.attr_value)
                                     ? sizeof(state_.attr_value)
                                     : state_.attr_value_size);
    if (name == "runat" && value == "server") state_.tag_runat_server = true;
    if ((name == "language" || name == "type") && !value.empty() &&
        value.find("vbscript") == std::string_view::npos) {
      state_.tag_other_language = true;
    }
    state_.attr_phase = AttrPhase::kName;
    state_.attr_name_size = 0;
    state_.attr_value_size = 0;
  }

  void FinishTag() {
    if (state_.tag_content == kScriptContent && state_.attr_phase == AttrPhase::kUnquotedValue)
      FinishValue();
    const bool closed = state_.tag_slash;
    if (state_.tag_kind != 0 && !closed) {
      if (sink_.places != nullptr) sink_.place = state_.tag_place;
      sink_.Emit(state_.tag_kind, ConstructRole::kOpen, TraitsOf(state_.tag_kind));
    }
    state_.tag_place = EventPlace();
    PageMode next = PageMode::kText;
    if (!closed) {
      switch (state_.tag_content) {
        case kScriptContent:
          next = state_.tag_runat_server && !state_.tag_other_language ? PageMode::kServerScript
                                                                       : PageMode::kClientScript;
          break;
        case kStyleContent:
          next = PageMode::kStyle;
          break;
        case kPreContent:
          next = PageMode::kPre;
          break;
        case kTextareaContent:
          next = PageMode::kTextarea;
          break;
        default:
          break;
      }
    }
    state_.mode = next;
    state_.tag_kind = 0;
    state_.attr_quote = 0;
  }

  // One pass to the comment's end or the next script block, so that a line of many blocks
  // inside a comment is still read once.
  std::size_t Comment(std::size_t at) {
    const std::string_view ending = state_.bogus_comment ? ">" : "-->";
    const char* const stops = state_.bogus_comment ? "<>" : "<-";
    for (at = line_.find_first_of(stops, at); at != std::string_view::npos;
         at = line_.find_first_of(stops, at + 1)) {
      if (BlockOpensAt(line_, at)) return OpenBlock(at);
      if (line_.substr(at, ending.size()) == ending) {
        state_.mode = PageMode::kText;
        return at + ending.size();
      }
    }
    return line_.size();
  }

  // Client-side script or a style sheet: braces nest outside strings and comments.
  std::size_t ClientCode(std::size_t at, std::string_view element, ConstructKind kind,
                         bool script) {
    const std::size_t size = line_.size();
    while (at < size) {
      const char c = line_[at];
      const char next = at + 1 < size ? line_[at + 1] : '\0';
      if (c == '<') {
        if (next == '%') return OpenBlock(at);
        if (ClosingTagAt(line_, at, element)) return CloseRaw(at, kind, element.size());
      }
      if (state_.line_comment) {
        ++at;
        continue;
      }
      if (state_.script_comment == ScriptComment::kBlock) {
        if (c == '*' && next == '/') {
          state_.script_comment = ScriptComment::kNone;
          at += 2;
        } else {
          ++at;
        }
        continue;
      }
      if (state_.script_comment == ScriptComment::kTemplate || state_.script_quote != 0) {
        const char end =
            state_.script_comment == ScriptComment::kTemplate ? '`' : state_.script_quote;
        if (c == '\\') {
          at += 2;
          continue;
        }
        if (c == end) {
          state_.script_comment = ScriptComment::kNone;
          state_.script_quote = 0;
        }
        ++at;
        continue;
      }
      if (IsBlank(c)) {
        ++at;
        continue;
      }
      if (c == '{' || c == '}') {
        At(at);
        sink_.Emit(construct::kBrace, c == '{' ? ConstructRole::kOpen : ConstructRole::kClose);
        if (script) Brace(c == '{');
        ++at;
        continue;
      }
      sink_.content = true;
      const bool comment = c == '/' && (next == '/' || next == '*');
      if (script && !comment) {
        if (IsLetter(c) || c == '_' || c == '$') {
          at = ScriptWord(at);
          continue;
        }
        ScriptMark(c);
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
      ++at;
    }
    return at;
  }

  // A "{" or "}" of client script: parens open outside a brace do not count inside it.
  void Brace(bool open) {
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
  }

  // A word of client script from `at`: "if", "for" and "while" begin a header, "else" may
  // end a line before its body.
  std::size_t ScriptWord(std::size_t at) {
    const std::size_t start = at;
    while (at < line_.size() && (IsNameChar(line_[at]) || line_[at] == '$') && line_[at] != ':' &&
           line_[at] != '.' && line_[at] != '-') {
      ++at;
    }
    // A member's name ("x.if") is no keyword.
    const std::string_view word = after_dot_ ? std::string_view() : line_.substr(start, at - start);
    header_word_ = word == "if" || word == "for" || word == "while";
    body_next_ = word == "else";
    after_dot_ = false;
    return at;
  }

  // Any other mark of client script.
  void ScriptMark(char c) {
    const bool header = header_word_;
    header_word_ = false;
    body_next_ = false;
    after_dot_ = c == '.';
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

  // Pre and textarea: nothing nests inside; only their closing tag and script blocks count.
  std::size_t Kept(std::size_t at, std::string_view element, ConstructKind kind) {
    const std::size_t size = line_.size();
    while (at < size) {
      const std::size_t open = line_.find('<', at);
      if (open > at) sink_.content = true;
      if (open == std::string_view::npos) return size;
      if (BlockOpensAt(line_, open)) return OpenBlock(open);
      if (ClosingTagAt(line_, open, element)) return CloseRaw(open, kind, element.size());
      sink_.content = true;
      at = open + 1;
    }
    return at;
  }

  // The next event's construct begins at `at`, when the sink takes places.
  void At(std::size_t at) {
    if (sink_.places != nullptr) sink_.place = sink_.PlaceOf(line_.data() + at);
  }

  std::string_view line_;
  ScanState& state_;
  EventSink& sink_;
  bool opened_block_ = false;
  // Client script on this line: a header word was the last word, the paren level its "("
  // opened at (-1: none), the line so far ends where a braceless body may follow.
  bool header_word_ = false;
  int header_parens_ = -1;
  bool body_next_ = false;
  bool after_dot_ = false;  // the script block that is open began on this line
};

}  // namespace

ScanState PageStart(bool script_only) {
  ScanState state;
  if (script_only) state.mode = PageMode::kScriptOnly;
  return state;
}

namespace {

enum class Directive : std::uint8_t { kNone, kOff, kOn };

// "quillmark: off" or "quillmark: on" (blanks after the colon as one likes) and nothing else
// but blanks before `end` (which must then follow).
Directive DirectiveText(std::string_view text, std::string_view end) {
  std::size_t at = 0;
  const auto skip_blanks = [&] {
    while (at < text.size() && scan_chars::IsBlank(text[at])) ++at;
  };
  skip_blanks();
  constexpr std::string_view kName = "quillmark:";
  if (text.substr(at, kName.size()) != kName) return Directive::kNone;
  at += kName.size();
  skip_blanks();
  Directive directive = Directive::kNone;
  if (text.substr(at, 3) == "off") {
    directive = Directive::kOff;
    at += 3;
  } else if (text.substr(at, 2) == "on") {
    directive = Directive::kOn;
    at += 2;
  } else {
    return Directive::kNone;
  }
  skip_blanks();
  if (text.substr(at) != end) return Directive::kNone;
  return directive;
}

// A VBScript comment ("'" or "Rem") that is a directive.
Directive VbDirective(std::string_view text) {
  if (text.starts_with('\'')) return DirectiveText(text.substr(1), "");
  if (text.size() > 4 && scan_chars::Lower(text[0]) == 'r' && scan_chars::Lower(text[1]) == 'e' &&
      scan_chars::Lower(text[2]) == 'm' && scan_chars::IsBlank(text[3])) {
    return DirectiveText(text.substr(4), "");
  }
  return Directive::kNone;
}

// Whether `line` (without margin and trailing blanks), beginning in `state`, is a comment of
// the language it begins in that turns the rules off or on: "' quillmark: off" or "Rem ..."
// in VBScript, "<!-- quillmark: off -->" or "<% ' quillmark: off %>" in markup, "//
// quillmark: off" in client script.
Directive DirectiveOf(std::string_view line, const ScanState& state) {
  if (line.size() < 12) return Directive::kNone;
  const bool in_code = state.in_block ? state.block_code
                                      : (state.mode == PageMode::kServerScript ||
                                         state.mode == PageMode::kScriptOnly);
  if (in_code) return state.vb.continued ? Directive::kNone : VbDirective(line);
  if (state.in_block) return Directive::kNone;
  if (state.mode == PageMode::kText) {
    if (line.starts_with("<!--")) return DirectiveText(line.substr(4), "-->");
    if (line.starts_with("<%") && line.ends_with("%>")) {
      const std::string_view code = WithoutMargin(line.substr(2, line.size() - 4));
      return VbDirective(code);
    }
    return Directive::kNone;
  }
  if (state.mode == PageMode::kClientScript && state.script_comment == ScriptComment::kNone &&
      line.starts_with("//")) {
    return DirectiveText(line.substr(2), "");
  }
  return Directive::kNone;
}

}  // namespace

LineStart LineBeginning(const ScanState& state, const EventSink& sink, std::string_view line) {
  // A kept region's lines keep their bytes; the comment that ends it is indented as one.
  if (state.kept_region && DirectiveOf(line, state) != Directive::kOn) return kLineVerbatim;
  switch (state.mode) {
    case PageMode::kComment:
    case PageMode::kPre:
    case PageMode::kTextarea:
      return kLineVerbatim;
    case PageMode::kTag:
      if (state.attr_quote != 0) return kLineVerbatim;
      break;
    case PageMode::kClientScript:
      if (state.script_comment == ScriptComment::kTemplate) return kLineVerbatim;
      // A braceless body, and a line inside "(" or "[", stand one level in; a line that
      // begins with the closer or the brace stands with its opener.
      if (!state.in_block && sink.html_nests && state.script_comment == ScriptComment::kNone) {
        const char first = line.empty() ? '\0' : line.front();
        if (state.script_parens > 0 && first != ')' && first != ']') return kLineContinued;
        if (state.script_body && first != '{') return kLineContinued;
      }
      break;
    default:
      break;
  }
  const bool in_code = state.in_block ? state.block_code
                                      : (state.mode == PageMode::kServerScript ||
                                         state.mode == PageMode::kScriptOnly);
  if (in_code && state.vb.continued && sink.script_nests) return kLineContinued;
  if (!state.in_block && state.mode == PageMode::kTag && sink.html_nests) return kLineContinued;
  return kLineCode;
}

void ScanLine(std::string_view line, ScanState& state, EventSink& sink) {
  const Directive directive = DirectiveOf(line, state);
  LineScanner(line, state, sink).Run();
  if (directive != Directive::kNone) state.kept_region = directive == Directive::kOff;
}

}  // namespace quillmark
