// The per-line rules of normalisation, indentation and repair.
#include "engine/classic/line_rules.h"

#include <array>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <utility>

#include "engine/classic/signature.h"

namespace quillmark {

namespace {

constexpr std::string_view kOpenExpr = "<%=";
constexpr std::string_view kClose = "%>";
constexpr std::string_view kDoubleMark = "\xB3\xB3";
constexpr std::string_view kSingleMark = "\xB3";
constexpr std::string_view kScriptOpener = "<%";
constexpr std::string_view kScriptCloser = "%>";
// \263 is the word mark (octal, so no letter after it joins the escape).
constexpr std::string_view kIfOpening = "\263IF\263";
constexpr std::string_view kIfClosing = "\263END\263IF";
constexpr std::string_view kClosingPrefix = "\263END";

bool Contains(std::string_view text, std::string_view pattern) {
  return TextPos(pattern, text) > 0;
}

// Whether `signature` holds "³END" followed by `entry`. The signature is full of word marks,
// which a search for the whole text would stop at one by one: "END" after a mark is rare,
// so that is looked for first.
bool HoldsClosing(std::string_view signature, std::string_view entry) {
  const std::size_t prefix = kClosingPrefix.size();
  if (signature.size() < prefix + entry.size()) return false;
  const std::size_t last = signature.size() - prefix - entry.size();
  for (std::size_t at = 0; at <= last; ++at) {
    if (signature[at] != kClosingPrefix[0] || signature[at + 1] != 'E' ||
        signature[at + 2] != 'N' || signature[at + 3] != 'D') {
      continue;
    }
    if (signature.substr(at + prefix, entry.size()) == entry) return true;
  }
  return false;
}

// Quotes pair across line breaks, so the state is carried from one piece of text to the
// next: a lone quote turns the rest of the text inside out.
void AppendReplacedOutsideQuotes(std::string& out, std::string_view text, std::string_view old_text,
                                 std::string_view new_text, bool& inside) {
  std::size_t from = 0;
  while (from < text.size()) {
    const std::size_t quote = text.find('"', from);
    const std::size_t stop = quote == std::string_view::npos ? text.size() : quote + 1;
    const std::string_view segment = text.substr(from, stop - from);
    if (inside) {
      out.append(segment);
    } else {
      AppendReplaced(out, segment, old_text, new_text);
    }
    if (quote != std::string_view::npos) inside = !inside;
    from = stop;
  }
}

// Replaces `text` by ReplaceAll of it when it holds `old_text`; `spare` is scratch space.
bool ReplaceIfHeld(std::string& text, std::string& spare, std::string_view old_text,
                   std::string_view new_text) {
  if (text.find(old_text) == std::string::npos) return false;
  spare.clear();
  AppendReplaced(spare, text, old_text, new_text);
  text.swap(spare);
  return true;
}

// What a byte means to normalisation: most bytes mean nothing and are copied as they are.
enum : unsigned char {
  kPlain = 0,
  kBlank = 1,
  kQuote = 2,
  kTab = 4,
  kPercent = 8,
  kMark = 16,
  kLetterF = 32,  // may end an "endif"
  kBreak = 64,    // a CR or an LF ends the line
};

constexpr std::array<unsigned char, 256> MakeNormaliseClasses(bool stop_at_break) {
  std::array<unsigned char, 256> classes{};
  classes[' '] = kBlank;
  classes['"'] = kQuote;
  classes['\t'] = kTab;
  classes['%'] = kPercent;
  classes['f'] = kLetterF;
  classes[static_cast<unsigned char>(WordMark)] = kMark;
  if (stop_at_break) {
    classes['\r'] = kBreak;
    classes['\n'] = kBreak;
  }
  return classes;
}

constexpr std::array<unsigned char, 256> kLineClasses = MakeNormaliseClasses(true);
constexpr std::array<unsigned char, 256> kTextClasses = MakeNormaliseClasses(false);

#if defined(__SSE2__)
// How many of the 16 bytes at `at` need no closer look, and whether a tab is among them.
struct PlainRun {
  unsigned length;
  bool tabs;
};

// Sixteen bytes at a time, as the signature reads them: copies the 16 bytes at `at` to `to`
// with tabs as blanks, and tells how many of them come before the first that needs a closer
// look (a quote, a percent sign, a word mark, an "f", a break, or, outside a string, a
// blank after a blank). Only those many count as copied.
inline PlainRun CopyPlainRun(const char* at, char* to, bool in_string, bool after_blank) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i tab = _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\t'));
  __m128i special = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')),
                                 _mm_cmpeq_epi8(bytes, _mm_set1_epi8('%')));
  special =
      _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8(static_cast<char>(WordMark))));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('f')));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\r')));
  special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\n')));
  auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
  if (!in_string) {
    const auto blank_bits =
        static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '))));
    mask |= blank_bits & ((blank_bits << 1) | (after_blank ? 1u : 0u));
  }
  const unsigned length = mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(mask));
  const __m128i copied =
      _mm_or_si128(_mm_andnot_si128(tab, bytes), _mm_and_si128(tab, _mm_set1_epi8(' ')));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), copied);
  const auto tab_bits = static_cast<unsigned>(_mm_movemask_epi8(tab));
  const bool tabs = length > 0 && (tab_bits & ((2u << (length - 1)) - 1)) != 0;
  return {length, tabs};
}
#endif

// Normalises the line at the start of `text` into `out` from position 0 on: every run of
// blanks outside double-quoted strings shrunk to its first blank; with kLine every tab
// also a blank, and the line ends at the first CR or LF (CollapseBlanks takes any text
// whole and keeps tabs). A tab counts as an ordinary character for the collapse, so a run
// of tabs keeps its length, and neither the guard patterns nor the word-mark pair hold a
// blank or a tab, so guarding after the tabs are gone finds the same occurrences. `out` is
// grown as needed but never shrunk, so that its bytes are not cleared again for every line;
// the line is `facts.line`, and at least 17 bytes of `out` follow it. `seen` gets the
// classes of the bytes met.
template <bool kLine>
LineFacts Collapse(std::string& out, std::string_view text, unsigned& seen) {
  constexpr const std::array<unsigned char, 256>& classes = kLine ? kLineClasses : kTextClasses;
  LineFacts facts;
  bool after_blank = false;  // right after a blank outside a string
  bool in_string = false;
  const char* at = text.data();
  const char* const end = at + text.size();
  std::size_t put = 0;
  for (;;) {
    // Room for a whole block of 16 and the byte after it.
    if (out.size() < put + 17) out.resize(2 * out.size() + 64);
#if defined(__SSE2__)
    if constexpr (kLine) {
      if (end - at >= 16) {
        const PlainRun run = CopyPlainRun(at, out.data() + put, in_string, after_blank);
        if (run.length > 0) {
          facts.changed |= run.tabs;
          at += run.length;
          put += run.length;
          after_blank = !in_string && at[-1] == ' ';
        }
        if (run.length == 16) continue;
      }
    }
#endif
    if (at == end) break;
    const char c = *at;
    const unsigned char kind = classes[static_cast<unsigned char>(c)];
    ++at;
    if (kind == kPlain) [[likely]] {
      after_blank = false;
      out[put++] = c;
      continue;
    }
    seen |= kind;
    if (kind == kBlank) {
      if (!in_string) {
        if (after_blank) {
          // The rest of the run goes too (margins are runs of many blanks).
          while (at < end && *at == ' ') ++at;
          facts.changed = true;
          continue;
        }
        after_blank = true;
      }
      out[put++] = c;
    } else if (kind == kQuote) {
      in_string = !in_string;
      after_blank = false;
      out[put++] = c;
    } else if (kind == kTab) {  // a tab ends a run of blanks like any other character
      after_blank = false;
      if constexpr (kLine) {
        facts.changed = true;
        out[put++] = ' ';
      } else {
        out[put++] = c;
      }
    } else if (kind == kBreak) {
      --at;
      break;
    } else {
      // Blanks are never dropped between the letters of "endif", so it stands in the
      // output exactly where it stood in the input.
      if (kind == kLetterF && put >= 4 && std::memcmp(out.data() + put - 4, "endi", 4) == 0) {
        facts.endif = true;
      }
      after_blank = false;
      out[put++] = c;
    }
  }
  facts.length = static_cast<std::size_t>(at - text.data());
  facts.line = std::string_view(out.data(), put);
  facts.readable = out.size() - put;
  facts.odd_quotes = in_string;
  facts.percent = (seen & kPercent) != 0;
  return facts;
}

}  // namespace

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  unsigned seen = 0;
  return std::string(Collapse<false>(out, text, seen).line);
}

std::string ReplaceOutsideQuotes(std::string_view text, std::string_view old_text,
                                 std::string_view new_text) {
  std::string out;
  out.reserve(text.size());
  bool inside = false;
  AppendReplacedOutsideQuotes(out, text, old_text, new_text, inside);
  return out;
}

// Only a text that holds a word-mark byte needs its encoding told: nothing else reads
// differently in UTF-8. Line breaks are ASCII, so a text is valid UTF-8 exactly when every
// one of its lines is.
TextEncoding MarkEncoding(std::string_view text) {
  if (text.find(WordMark) == std::string_view::npos) return TextEncoding::kCp1252;
  return IsValidUtf8(text) ? TextEncoding::kUtf8 : TextEncoding::kCp1252;
}

// Blanks, brackets, word marks and tabs, each step on the result of the one before: blanks
// are collapsed before tabs become blanks, so a run of tabs keeps its length. In UTF-8 text
// every 0xB3 is inside a character, so no pair of them is a pair of marks.
LineFacts NormaliseLine(std::string& out, std::string_view text, TextEncoding encoding,
                        std::string& spare) {
  unsigned seen = 0;
  LineFacts facts = Collapse<true>(out, text, seen);
  if ((seen & (kPercent | kMark)) == 0) [[likely]] {
    return facts;
  }
  // The rare lines that may hold a bracket or a word mark are rewritten as strings.
  out.resize(facts.line.size());
  if ((seen & kPercent) != 0) {
    facts.changed |= ReplaceIfHeld(out, spare, kOpenExpr, OpenExprGuard);
    facts.changed |= ReplaceIfHeld(out, spare, kClose, CloseGuard);
  }
  if (encoding == TextEncoding::kCp1252 && (seen & kMark) != 0) {
    facts.changed |= ReplaceIfHeld(out, spare, kDoubleMark, kSingleMark);
  }
  facts.line = out;
  facts.readable = 0;
  return facts;
}

LineRules::LineRules(const TBeautifySettings& settings, LevelFill fill, TextEncoding encoding)
    : fill_(fill),
      encoding_(encoding),
      script_indention_(settings.ScriptIndention),
      html_indention_(settings.HtmlIndention),
      script_(SharedKeywordScan(settings.outdent, settings.indent)),
      html_(SharedKeywordScan(settings.outdent2, settings.indent2)) {}

LineEffect LineRules::Classify(std::string_view line, std::size_t readable, bool percent,
                               bool in_script, std::string& buffer) const {
  LineEffect effect;
  // Both brackets hold a percent sign, and most lines hold none.
  if (percent && Contains(line, kScriptOpener)) {
    effect.kind = LineKind::kOpener;
    effect.repad = true;
    return effect;
  }
  if (percent && Contains(line, kScriptCloser)) {
    effect.kind = LineKind::kCloser;
    effect.repad = true;
    return effect;
  }
  if (in_script) {
    effect.kind = LineKind::kScript;
    effect.repad = true;
    if (!script_indention_) return effect;
    const std::string_view signature = SignatureInto(buffer, line, encoding_, readable);
    const KeywordScan::Matches matches = script_->FirstMatches(signature, kSignatureSlack);
    if (matches.closing != KeywordScan::kNotFound) --effect.before;
    // A one-line If that ends with its own End If takes back the lowering.
    if (signature.starts_with(kIfOpening) && Contains(signature, kIfClosing)) ++effect.before;
    if (matches.opening == KeywordScan::kNotFound) return effect;
    // The entry opens a level unless the signature also holds it with "³END" in front.
    const std::string_view entry = script_->Opening(matches.opening);
    if (!HoldsClosing(signature, entry)) effect.after = 1;
    return effect;
  }
  effect.kind = LineKind::kHtml;
  if (!html_indention_) return effect;
  const std::string_view signature = SignatureInto(buffer, line, encoding_, readable);
  const KeywordScan::Matches matches = html_->FirstMatches(signature, kSignatureSlack);
  if (matches.closing != KeywordScan::kNotFound) {
    effect.before = -1;
    effect.repad = true;
  }
  if (matches.opening != KeywordScan::kNotFound) {
    effect.pad_opening = true;
    effect.after = 1;
  }
  return effect;
}

// The trimmed line with the level's characters in front of the blanks it keeps of its own
// margin (one for each character that trimming took from either end). A negative level
// takes those blanks away, down to none.
void LineRules::AppendRepadded(std::string& out, std::string_view line,
                               std::int64_t level_sum) const {
  const std::string_view trimmed = TrimEnds(line);
  const auto margin = static_cast<std::int64_t>(line.size() - trimmed.size());
  const std::int64_t level_chars = fill_.width * level_sum;
  if (level_chars >= 0) {
    fill_.Append(out, level_sum);
    out.append(static_cast<std::size_t>(margin), ' ');
  } else if (margin + level_chars > 0) {
    out.append(static_cast<std::size_t>(margin + level_chars), ' ');
  }
  out.append(trimmed);
}

void LineRules::Reindent(std::string& out, std::string_view line, const LineEffect& effect,
                         LineCarry& carry) const {
  std::int64_t* const level = effect.kind == LineKind::kScript ? &carry.ScriptLevel
                              : effect.kind == LineKind::kHtml ? &carry.HtmlLevel
                                                               : nullptr;
  if (effect.kind == LineKind::kOpener) carry.InScript = true;
  if (level != nullptr) *level += effect.before;
  // An HTML opener is padded as the line then stands, without trimming it first.
  if (effect.pad_opening) fill_.Append(out, carry.HtmlLevel);
  if (effect.repad) {
    AppendRepadded(out, line, carry.HtmlLevel + carry.ScriptLevel);
  } else {
    out.append(line);
  }
  if (level != nullptr) *level += effect.after;
}

bool HoldsScriptOpener(std::string_view line) { return Contains(line, kScriptOpener); }

bool RepairMayChange(std::string_view line) {
  return line.find('%') != std::string_view::npos || line.find("endif") != std::string_view::npos;
}

bool OddQuotes(std::string_view line) {
  bool odd = false;
  for (std::size_t at = line.find('"'); at != std::string_view::npos; at = line.find('"', at + 1)) {
    odd = !odd;
  }
  return odd;
}

// The three rewrites act on the whole text; none of their patterns holds a line break, so
// each line can take all three in turn as long as the quote state runs on from line to line.
void RepairLine(std::string& out, std::string_view line, bool& in_quotes, std::string& spare) {
  const std::size_t start = out.size();
  AppendReplacedOutsideQuotes(out, line, "endif", "end if", in_quotes);
  for (const auto& [guard, bracket] : {std::pair{OpenExprGuard, kOpenExpr}, {CloseGuard, kClose}}) {
    const std::string_view repaired = std::string_view(out).substr(start);
    if (repaired.find(guard) == std::string_view::npos) continue;
    spare.clear();
    AppendReplaced(spare, repaired, guard, bracket);
    out.resize(start);
    out.append(spare);
  }
}

}  // namespace quillmark
