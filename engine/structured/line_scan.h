// One line of a page at a time: HTML text, tags, comments, client-side script and style,
// and the VBScript of "<% %>" blocks and server-side script blocks, turned into the line's
// construct events. What a line leaves open for the next (a block, a comment, a tag, a
// continued statement) is carried in a small state.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/structured/construct.h"
#include "engine/structured/vbscript_scan.h"

namespace quillmark {

/// What the bytes of a page are at a point, apart from script blocks, which can stand in
/// any of them.
enum class PageMode : std::uint8_t {
  kText,          ///< markup between tags
  kTag,           ///< inside a tag, between its "<" and ">"
  kComment,       ///< inside "<!-- -->"
  kClientScript,  ///< the content of a client-side script element
  kStyle,         ///< the content of a style element
  kPre,           ///< the content of a pre element
  kTextarea,      ///< the content of a textarea element
  kServerScript,  ///< VBScript in a script element that runs at the server
  kScriptOnly,    ///< a text without any "<%": all of it is VBScript
};

/// What client-side code stands in, besides plain code: a block comment, or a template string
/// (whose lines keep their margins).
enum class ScriptComment : std::uint8_t { kNone, kBlock, kTemplate };

/// Where a script tag's attribute stands: its name, right after its "=", its unquoted value,
/// or past its name with blanks read, where "=" may still come.
enum class AttrPhase : std::uint8_t { kName, kAfterEquals, kUnquotedValue, kAfterName };

/// What follows a tag's ">".
enum class TagContent : std::uint8_t {
  kMarkup,
  kScriptContent,
  kStyleContent,
  kPreContent,
  kTextareaContent
};

/// Everything a line needs to know of the lines before it. Small and trivially copied, so
/// that a caller can keep it per line or per chunk.
struct ScanState {
  PageMode mode = PageMode::kText;
  bool in_block = false;       ///< inside "<% %>"
  bool block_code = false;     ///< the block holds statements (not an expression or directive)
  bool bogus_comment = false;  ///< the comment is a "<!" declaration that ends at ">"
  char attr_quote = 0;         ///< in a tag: the quote of the attribute value being read
  char script_quote = 0;  ///< client script or style: the quote of a string (ends with its line)
  ScriptComment script_comment = ScriptComment::kNone;  ///< client script or style
  bool line_comment = false;  ///< client script: the rest of the line is a comment
  // The tag being read.
  ConstructKind tag_kind = 0;                    ///< opener to report at its ">" (0: none)
  TagContent tag_content = TagContent::kMarkup;  ///< what follows its ">"
  bool tag_slash = false;                        ///< its last character so far is "/"
  bool tag_runat_server = false;                 ///< a script tag with runat="server"
  bool tag_other_language = false;               ///< a script tag whose language is not VBScript
  bool tag_leading = false;                      ///< it began its line, before anything but closers
  AttrPhase attr_phase = AttrPhase::kName;       ///< of the script tag's attribute being read
  std::uint8_t attr_name_size = 0;
  std::uint8_t attr_value_size = 0;
  char attr_name[8] = {};
  char attr_value[16] = {};
  VbState vb;
  /// Between a "quillmark: off" comment and its "quillmark: on": lines keep their bytes.
  bool kept_region = false;
  // Client script: what stands one level in besides braces.
  std::uint8_t script_parens = 0;  ///< "(" and "[" open since the innermost open "{" (at most 255)
  std::uint32_t parens_under_braces = 0;  ///< per open "{", innermost lowest: parens were open
  bool script_body = false;  ///< the line ended in "if (...)", "for (...)", "while (...)", "else"
  // Kept only while the sink takes places (the report of unmatched constructs).
  EventPlace tag_place;    ///< the "<" of the tag being read
  EventPlace block_place;  ///< the "<%" of the script block that is open

  /// Equal states scan every line that follows alike: a scan begun elsewhere that reaches
  /// the state of another has caught up with it.
  bool operator==(const ScanState&) const = default;
};

/// The state a page starts in; a text without any "<%" is all VBScript.
[[nodiscard]] ScanState PageStart(bool script_only);

/// How a line that begins in `state` begins (verbatim, continued, plain code); `line` is the
/// line without its margin and trailing blanks.
[[nodiscard]] LineStart LineBeginning(const ScanState& state, const EventSink& sink,
                                      std::string_view line);

/// Scans `line` (without its margin and trailing blanks) from `state`, appends its events to
/// the sink and leaves `state` as the next line begins in.
void ScanLine(std::string_view line, ScanState& state, EventSink& sink);

}  // namespace quillmark
