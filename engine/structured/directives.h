// The comments that turn the structured rules off and on for a region of a page.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/structured/line_scan.h"

namespace quillmark {

/// What a line says of the kept region: nothing, "quillmark: off" or "quillmark: on".
enum class Directive : std::uint8_t { kNone, kOff, kOn };

/// Whether `line` (without margin and trailing blanks), beginning in `state`, is a comment of
/// the language it begins in that turns the rules off or on: "' quillmark: off" or "Rem ..."
/// in VBScript, "<!-- quillmark: off -->" or "<% ' quillmark: off %>" in markup, "//
/// quillmark: off" in client script.
[[nodiscard]] Directive DirectiveOf(std::string_view line, const ScanState& state);

}  // namespace quillmark
