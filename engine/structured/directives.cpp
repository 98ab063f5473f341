// The comments that turn the structured rules off and on.
#include "engine/structured/directives.h"

#include <cstddef>

#include "engine/structured/line_scanner.h"
#include "engine/structured/scan_chars.h"
#include "engine/text.h"

namespace quillmark {

namespace {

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
  if (text.size() > 4 && scan_chars::StartsWithLower(text, "rem") && scan_chars::IsBlank(text[3])) {
    return DirectiveText(text.substr(4), "");
  }
  return Directive::kNone;
}

}  // namespace

Directive DirectiveOf(std::string_view line, const ScanState& state) {
  if (line.size() < 12) return Directive::kNone;
  if (InVbCode(state)) return state.vb.continued ? Directive::kNone : VbDirective(line);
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

}  // namespace quillmark
