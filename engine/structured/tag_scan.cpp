// The page scanner's markup: text between tags, tag names and what they open, and the
// attributes of a script tag that say where its content runs.
#include "engine/structured/tag_scan.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "engine/structured/line_scanner.h"
#include "engine/structured/scan_chars.h"

namespace quillmark {

namespace {

using enum TagContent;

using scan_chars::IsBlank;
using scan_chars::IsLetter;
using scan_chars::Lower;
using tag_scan::ElementKind;
using tag_scan::IsNameChar;
using tag_scan::TraitsOf;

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

TagName ReadTagName(std::string_view line, std::size_t at) {
  TagName tag;
  std::uint32_t hash = tag_scan::kHashStart;
  std::size_t size = 0;
  while (at < line.size() && IsNameChar(line[at])) {
    const char c = Lower(line[at]);
    hash = tag_scan::HashStep(hash, c);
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

TagContent ContentOf(const TagName& name) {
  if (name.Is(Short("script"))) return kScriptContent;
  if (name.Is(Short("style"))) return kStyleContent;
  if (name.Is(Short("pre"))) return kPreContent;
  if (name.Is(Short("textarea"))) return kTextareaContent;
  return kMarkup;
}

}  // namespace

namespace tag_scan {

const BlockElement* BlockElementNamed(std::string_view name) {
  for (const BlockElement& element : kBlockElements) {
    if (element.name == name) return &element;
  }
  return nullptr;
}

namespace {

// The kinds of the block elements, in the order of kBlockElements, and their traits.
struct KindTraits {
  ConstructKind kind = 0;
  std::uint8_t traits = 0;
};

constexpr auto kBlockKinds = [] {
  std::array<KindTraits, std::size(kBlockElements)> kinds{};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    const BlockElement& element = kBlockElements[i];
    kinds[i].kind = ElementKind(element.name);
    kinds[i].traits = static_cast<std::uint8_t>((element.container ? kTraitContainer : 0) |
                                                (element.body_children ? kTraitBodyChildren : 0) |
                                                (element.script_content ? kTraitScriptContent : 0) |
                                                (element.html_children ? kTraitHtmlChildren : 0));
  }
  return kinds;
}();

}  // namespace

std::uint8_t TraitsOf(ConstructKind kind) {
  for (const KindTraits& element : kBlockKinds) {
    if (kind == element.kind) return element.traits;
  }
  return 0;
}

bool OpeningTagAt(std::string_view line, std::size_t at, std::string_view name) {
  const std::size_t length = name.size();
  if (at + 1 + length > line.size() || line[at] != '<') return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Lower(line[at + 1 + i]) != name[i]) return false;
  }
  const std::size_t after = at + 1 + length;
  return after == line.size() || !IsNameChar(line[after]);
}

bool ClosingTagAt(std::string_view line, std::size_t at, std::string_view name) {
  const std::size_t length = name.size();
  if (at + 2 + length > line.size() || line[at] != '<' || line[at + 1] != '/') return false;
  for (std::size_t i = 0; i < length; ++i) {
    if (Lower(line[at + 2 + i]) != name[i]) return false;
  }
  const std::size_t after = at + 2 + length;
  return after == line.size() || !IsNameChar(line[after]);
}

}  // namespace tag_scan

void LineScanner::EnterTag(ConstructKind kind, TagContent content) {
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
  state_.tag_leading = false;
}

std::size_t LineScanner::Text(std::size_t at) {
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
      if (next == '!' && !scan_chars::StartsWithLower(line_.substr(at + 2), "doctype")) {
        state_.mode = PageMode::kComment;
        state_.bogus_comment = true;
        return at + 2;
      }
      EnterTag(0, kMarkup);
      return at + 2;
    }
    if (next == '/' && at + 2 < size && IsLetter(line_[at + 2])) {
      const TagName name = ReadTagName(line_, at + 2);
      if (!IsVoid(name)) {
        At(at);
        sink_.Emit(name.kind, ConstructRole::kClose, TraitsOf(name.kind));
      }
      EnterTag(0, kMarkup);
      return name.end;
    }
    if (IsLetter(next)) {
      const TagName name = ReadTagName(line_, at + 1);
      const bool leading = !sink_.content;
      sink_.content = true;
      EnterTag(IsVoid(name) ? 0 : name.kind, ContentOf(name));
      state_.tag_leading = leading;
      if (sink_.places != nullptr) state_.tag_place = sink_.PlaceOf(line_.data() + at);
      return name.end;
    }
    sink_.content = true;
    ++at;
  }
  return at;
}

std::size_t LineScanner::Tag(std::size_t at) {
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

void LineScanner::AddName(char c) {
  if (state_.attr_name_size < sizeof(state_.attr_name)) {
    state_.attr_name[state_.attr_name_size] = Lower(c);
  }
  if (state_.attr_name_size < 255) ++state_.attr_name_size;
}

void LineScanner::AddValue(char c) {
  if (state_.attr_value_size < sizeof(state_.attr_value)) {
    state_.attr_value[state_.attr_value_size] = Lower(c);
  }
  if (state_.attr_value_size < 255) ++state_.attr_value_size;
}

// The value of a script tag's attribute is complete: runat and language decide whether
// its content is VBScript for the server.
void LineScanner::FinishValue() {
  // A name longer than its buffer is none that counts; a value is judged by its start.
  const std::string_view name = state_.attr_name_size > sizeof(state_.attr_name)
                                    ? std::string_view()
                                    : std::string_view(state_.attr_name, state_.attr_name_size);
  const std::string_view value(state_.attr_value, state_.attr_value_size > sizeof(state_.attr_value)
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

void LineScanner::FinishTag() {
  if (state_.tag_content == kScriptContent && state_.attr_phase == AttrPhase::kUnquotedValue)
    FinishValue();
  const bool closed = state_.tag_slash;
  if (state_.tag_kind != 0 && !closed) {
    if (sink_.places != nullptr) sink_.place = state_.tag_place;
    // An opener leads when its tag began the line, before anything but closers.
    sink_.content = !state_.tag_leading;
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

}  // namespace quillmark
