// The classic rules for one line at a time: what normalisation, indentation and repair do to
// a line, given the few values a run carries from one line to the next. The classic rule
// set (classic_rules.h) puts them together for both drivers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/classic/keyword_scan.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/text.h"

namespace quillmark {

/// Stands for "<%=" from line normalisation until the brackets are restored.
inline constexpr std::string_view OpenExprGuard = "%%<<<<=";
/// Stands for "%>" from line normalisation until the brackets are restored.
inline constexpr std::string_view CloseGuard = ">>>>%%";

/// `text` with every run of blanks outside double-quoted strings shrunk to its first blank.
[[nodiscard]] std::string CollapseBlanks(std::string_view text);

/// `text` with `old_text` replaced by `new_text` only outside double-quoted strings; quotes
/// pair from the left over the whole text, line breaks included.
[[nodiscard]] std::string ReplaceOutsideQuotes(std::string_view text, std::string_view old_text,
                                               std::string_view new_text);

/// kUtf8 when `text` holds a byte 0xB3 and is valid UTF-8 (each such byte then belongs to a
/// character and is no `WordMark`); kCp1252 otherwise.
[[nodiscard]] TextEncoding MarkEncoding(std::string_view text);

/// What normalising a line found out about it, for the later stages to skip what cannot
/// apply.
struct LineFacts {
  std::string_view line;    ///< the normalised line, in the buffer it was written to
  std::size_t length = 0;   ///< bytes of the input the line took: up to its first CR or LF
  bool changed = false;     ///< the normalised line differs from the input line
  bool odd_quotes = false;  ///< holds an odd number of double quotes
  bool percent = false;     ///< holds a percent sign: a script bracket or a guard may be in it
  bool endif = false;       ///< holds "endif"
  /// Bytes after `line` that may be read, though they are none of it: room for reads 16
  /// bytes at a time that run to the line's end.
  std::size_t readable = 0;
};

/// Line normalisation: `facts.line` becomes the line with blanks collapsed outside strings,
/// "<%=" and "%>" guarded, pairs of word marks halved (not in UTF-8 text, where 0xB3 is
/// part of a character) and tabs turned into blanks. The line is `text` up to its first CR
/// or LF (a line list's lines hold none; a caller cutting a text into lines passes the rest
/// of the text and learns where the line ends from `length`). The line is written into
/// `out`, which is kept at least as long as it and may be longer; `spare` is scratch space.
LineFacts NormaliseLine(std::string& out, std::string_view text, TextEncoding encoding,
                        std::string& spare);

/// What the indentation rules make of a line.
enum class LineKind : std::uint8_t { kOpener, kCloser, kScript, kHtml };

/// What a line does to the levels. It depends on the line, on `InScript` and on the rules,
/// never on the levels' values: so the levels after any stretch of lines are the levels
/// before it plus the sum of the stretch's changes.
struct LineEffect {
  LineKind kind = LineKind::kScript;
  std::int8_t before = 0;    ///< change of the line's level before the line is padded
  bool repad = false;        ///< trimmed and padded to the level sum
  bool pad_opening = false;  ///< then, untrimmed, padded by the HTML level (an HTML opener)
  std::int8_t after = 0;     ///< change of the line's level after it is padded

  /// The level change of the line over the whole line.
  [[nodiscard]] int Change() const { return before + after; }
};

/// What a run carries from one line to the next.
struct LineCarry {
  std::int64_t HtmlLevel = 0;    ///< unbounded in both directions
  std::int64_t ScriptLevel = 0;  ///< unbounded in both directions
  bool InScript = false;         ///< lines are taken as script; once true, true to the end
  bool InQuotes = false;         ///< the repair stands inside a double-quoted string
};

/// What a run of the indentation rules reads, fixed from its start on: the width and fill
/// of a level, the encoding of the text, the toggles and the keyword lists. Keeps references
/// to the lists of `settings`, which must outlive it unchanged.
class LineRules {
 public:
  LineRules(const TBeautifySettings& settings, LevelFill fill, TextEncoding encoding);

  /// The effect of the normalised `line` when it comes while `in_script` holds. `percent`
  /// says whether it holds a percent sign (false skips the bracket tests); `readable` bytes
  /// after `line` may be read (LineFacts::readable); `buffer` is scratch space for the line's
  /// signature.
  [[nodiscard]] LineEffect Classify(std::string_view line, std::size_t readable, bool percent,
                                    bool in_script, std::string& buffer) const;

  /// Appends `line` re-indented by `effect` to `out` and moves the levels and `InScript` of
  /// `carry` on past the line.
  void Reindent(std::string& out, std::string_view line, const LineEffect& effect,
                LineCarry& carry) const;

 private:
  void AppendRepadded(std::string& out, std::string_view line, std::int64_t level_sum) const;

  LevelFill fill_;
  TextEncoding encoding_;
  bool script_indention_;
  bool html_indention_;
  std::shared_ptr<const KeywordScan> script_;
  std::shared_ptr<const KeywordScan> html_;
};

/// True when the normalised `line` holds the script opener "<%".
[[nodiscard]] bool HoldsScriptOpener(std::string_view line);

/// True when the repair can change `line`: it holds "endif" or a percent sign. A line
/// without either only moves the quote state on.
[[nodiscard]] bool RepairMayChange(std::string_view line);

/// True when `line` holds an odd number of double quotes.
[[nodiscard]] bool OddQuotes(std::string_view line);

/// Repair and restore: appends `line` to `out` with "endif" outside strings turned into
/// "end if" and both guard texts back to their brackets. `in_quotes` says whether the line
/// begins inside a string and is moved on past it. `spare` is scratch space.
void RepairLine(std::string& out, std::string_view line, bool& in_quotes, std::string& spare);

}  // namespace quillmark
