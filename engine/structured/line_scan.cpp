// The page scanner: one line at a time, through markup, comments, client-side code and
// script blocks; the parts it reads live beside it (tag_scan.cpp, client_script_scan.cpp,
// directives.cpp).
#include "engine/structured/line_scan.h"

#include <cstddef>

#include "engine/structured/directives.h"
#include "engine/structured/line_scanner.h"
#include "engine/structured/tag_scan.h"

namespace quillmark {

using tag_scan::ClosingTagAt;
using tag_scan::kPreKind;
using tag_scan::kScriptKind;
using tag_scan::kStyleKind;
using tag_scan::kTextareaKind;

void LineScanner::Run() {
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
  if (InVbCode(state_)) EndVbLine(state_.vb, sink_);
  if (state_.in_block && state_.block_code && opened_block_) {
    if (sink_.places != nullptr) sink_.place = state_.block_place;
    sink_.Emit(construct::kBlock, ConstructRole::kOpen, kTraitBlockCode);
  }
  // A tag over several lines opens on a line it did not begin.
  state_.tag_leading = false;
  if (sink_.places != nullptr) {
    if (state_.in_block) ++state_.block_place.lines_back;
    if (state_.mode == PageMode::kTag) ++state_.tag_place.lines_back;
  }
  state_.script_quote = 0;
  state_.line_comment = false;
  state_.script_body = body_next_ && state_.mode == PageMode::kClientScript;
}

// "<%" at `at`: what follows is statements, unless it is an expression or a directive.
std::size_t LineScanner::OpenBlock(std::size_t at) {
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
// its own, it ends the block all the same. A "<%" before it, outside the block's strings and
// comments, begins another: the "%>" of this one is missing, and it ends there.
std::size_t LineScanner::Block(std::size_t at) {
  const std::size_t found = line_.find("%>", at);
  const std::size_t stray =
      BlockInBlock(at, found == std::string_view::npos ? line_.size() : found);
  const std::size_t close = stray != std::string_view::npos ? stray : found;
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
  return stray != std::string_view::npos ? stray : close + 2;
}

std::size_t LineScanner::ServerScript(std::size_t at) {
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
std::size_t LineScanner::CloseRaw(std::size_t at, ConstructKind kind, std::size_t name_size) {
  At(at);
  sink_.Emit(kind, ConstructRole::kClose, tag_scan::TraitsOf(kind));
  EnterTag(0, TagContent::kMarkup);
  state_.script_comment = ScriptComment::kNone;
  state_.script_quote = 0;
  state_.line_comment = false;
  return at + 2 + name_size;
}

// One pass to the comment's end or the next script block, so that a line of many blocks
// inside a comment is still read once.
std::size_t LineScanner::Comment(std::size_t at) {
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

// Pre and textarea: nothing nests inside; only their closing tag and script blocks count.
std::size_t LineScanner::Kept(std::size_t at, std::string_view element, ConstructKind kind) {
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

// The first "<%" between `at` and `end` inside an open block, outside its strings and
// comments (npos for none): the "%>" of the block before it is missing. Only code has
// comments.
std::size_t LineScanner::BlockInBlock(std::size_t at, std::size_t end) const {
  bool quoted = false;
  for (std::size_t i = line_.find('<', at); i < end; i = line_.find('<', i + 1)) {
    // The quotes and a comment's mark before it, from where the last "<" was looked at.
    for (std::size_t j = at; j < i; ++j) {
      if (line_[j] == '"') quoted = !quoted;
      if (line_[j] == '\'' && !quoted && state_.block_code) return std::string_view::npos;
    }
    at = i;
    if (!quoted && BlockOpensAt(line_, i)) {
      sink_.Fault(FaultKind::kBlockInBlock, line_.data() + i);
      return i;
    }
  }
  return std::string_view::npos;
}

// The next event's construct begins at `at`, when the sink takes places.
void LineScanner::At(std::size_t at) {
  if (sink_.places != nullptr) sink_.place = sink_.PlaceOf(line_.data() + at);
}

ScanState PageStart(bool script_only) {
  ScanState state;
  if (script_only) state.mode = PageMode::kScriptOnly;
  return state;
}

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
    case PageMode::kStyle:
      // The lines of a block comment keep their bytes: its author aligned them with each
      // other (a list, a " * " column), which a level of their own would undo.
      if (state.script_comment == ScriptComment::kBlock && !state.in_block) return kLineVerbatim;
      break;
    case PageMode::kClientScript:
      if (state.script_comment == ScriptComment::kTemplate) return kLineVerbatim;
      if (state.script_comment == ScriptComment::kBlock && !state.in_block) return kLineVerbatim;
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
  if (InVbCode(state) && state.vb.continued && sink.script_nests) return kLineContinued;
  if (!state.in_block && state.mode == PageMode::kTag && sink.html_nests) return kLineContinued;
  return kLineCode;
}

void ScanLine(std::string_view line, ScanState& state, EventSink& sink) {
  const Directive directive = DirectiveOf(line, state);
  LineScanner(line, state, sink).Run();
  if (directive != Directive::kNone) state.kept_region = directive == Directive::kOff;
}

}  // namespace quillmark
