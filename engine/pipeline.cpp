// The five stages of a beautify run, in the order they run.
#include "engine/pipeline.h"

#include <array>

#include "engine/indent.h"
#include "engine/text.h"

namespace quillmark {

namespace {

constexpr std::string_view kOpenExpr = "<%=";
constexpr std::string_view kClose = "%>";
constexpr std::string_view kDoubleMark = "\xB3\xB3";
constexpr std::string_view kSingleMark = "\xB3";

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

void Report(TBeautifyProgress& progress, std::string_view status) {
  progress.Pump();
  progress.SetStatus(status);
}

// Only a text that holds a word-mark byte needs its encoding told: nothing else reads
// differently in UTF-8. Its lines are split at ASCII bytes, so the text is valid UTF-8
// exactly when every line is.
TextEncoding MarkEncoding(const TLineList& lines) {
  bool holds_mark = false;
  const int count = lines.Count();
  for (int i = 0; i < count && !holds_mark; ++i) {
    holds_mark = lines.View(i).find(WordMark) != std::string_view::npos;
  }
  if (!holds_mark) return TextEncoding::kCp1252;
  for (int i = 0; i < count; ++i) {
    if (!IsValidUtf8(lines.View(i))) return TextEncoding::kCp1252;
  }
  return TextEncoding::kUtf8;
}

void PrepareRun(const TLineList& lines, const TBeautifySettings& settings, RunState& run) {
  run.LevelWidth = LevelWidth(settings.IndentUnit);
  run.UseTabs = IndentsWithTabs(settings.IndentUnit);
  run.Encoding = MarkEncoding(lines);
}

// What a byte means to normalisation: most bytes mean nothing and are copied as they are.
enum : unsigned char { kPlain = 0, kBlank = 1, kQuote = 2, kTab = 4, kPercent = 8, kMark = 16 };

constexpr std::array<unsigned char, 256> MakeNormaliseClasses() {
  std::array<unsigned char, 256> classes{};
  classes[' '] = kBlank;
  classes['"'] = kQuote;
  classes['\t'] = kTab;
  classes['%'] = kPercent;
  classes[static_cast<unsigned char>(WordMark)] = kMark;
  return classes;
}

constexpr std::array<unsigned char, 256> kNormaliseClasses = MakeNormaliseClasses();

// Replaces `out` by `text` with every run of blanks outside double-quoted strings shrunk to
// its first blank. With kTabsToBlanks every tab becomes a blank in the same pass: a tab
// counts as an ordinary character for the collapse, so a run of tabs keeps its length, and
// neither the guard patterns nor the word-mark pair hold a blank or a tab, so guarding after
// the tabs are gone finds the same occurrences. Returns whether the text changed; `seen`
// gets the classes of all its bytes, so that a caller can tell which patterns may be there.
template <bool kTabsToBlanks>
bool Collapse(std::string& out, std::string_view text, unsigned& seen) {
  // Written through a pointer into room made beforehand: the result is never longer.
  out.resize(text.size());
  char* put = out.data();
  bool changed = false;
  bool after_blank = false;  // right after a blank outside a string
  bool in_string = false;
  for (const char c : text) {
    const unsigned char kind = kNormaliseClasses[static_cast<unsigned char>(c)];
    seen |= kind;
    if ((kind & (kBlank | kQuote | kTab)) == 0) [[likely]] {
      after_blank = false;
      *put++ = c;
    } else if (kind == kBlank) {
      if (!in_string) {
        if (after_blank) {
          changed = true;
          continue;
        }
        after_blank = true;
      }
      *put++ = c;
    } else if (kind == kQuote) {
      in_string = !in_string;
      after_blank = false;
      *put++ = c;
    } else {  // a tab ends a run of blanks like any other character
      after_blank = false;
      if constexpr (kTabsToBlanks) {
        changed = true;
        *put++ = ' ';
      } else {
        *put++ = c;
      }
    }
  }
  out.resize(static_cast<std::size_t>(put - out.data()));
  return changed;
}

// Blanks, brackets, word marks and tabs, each step on the result of the one before:
// blanks are collapsed before tabs become blanks, so a run of tabs keeps its length. In
// UTF-8 text every 0xB3 is inside a character, so no pair of them is a pair of marks.
void NormaliseLines(TLineList& lines, TextEncoding encoding) {
  const bool marks = encoding == TextEncoding::kCp1252;
  std::string line;
  std::string spare;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view original = lines.View(i);
    unsigned seen = 0;
    bool changed = Collapse<true>(line, original, seen);
    if ((seen & kPercent) != 0) {
      changed |= ReplaceIfHeld(line, spare, kOpenExpr, OpenExprGuard);
      changed |= ReplaceIfHeld(line, spare, kClose, CloseGuard);
    }
    if (marks && (seen & kMark) != 0)
      changed |= ReplaceIfHeld(line, spare, kDoubleMark, kSingleMark);
    if (changed) lines.Put(i, line);
  }
}

void ResetLevels(RunState& run) {
  run.HtmlLevel = 0;
  run.ScriptLevel = 0;
}

// "endif" outside strings, then the two brackets back. The three rewrites act on the whole
// text; none of their patterns holds a line break, so each line can take all three in turn
// as long as the quote state runs on from line to line.
void RepairAndRestore(TLineList& lines) {
  std::string line;
  std::string spare;
  bool inside_quotes = false;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view original = lines.View(i);
    // Most lines hold neither pattern: they only carry the quote state on.
    const bool has_endif = original.find("endif") != std::string_view::npos;
    const bool has_guard = original.find('%') != std::string_view::npos;
    if (!has_endif && !has_guard) {
      for (std::size_t at = original.find('"'); at != std::string_view::npos;
           at = original.find('"', at + 1)) {
        inside_quotes = !inside_quotes;
      }
      continue;
    }
    line.clear();
    AppendReplacedOutsideQuotes(line, original, "endif", "end if", inside_quotes);
    ReplaceIfHeld(line, spare, OpenExprGuard, kOpenExpr);
    ReplaceIfHeld(line, spare, CloseGuard, kClose);
    if (line != original) lines.Put(i, line);
  }
}

}  // namespace

std::string CollapseBlanks(std::string_view text) {
  std::string out;
  unsigned seen = 0;
  Collapse<false>(out, text, seen);
  return out;
}

std::string ReplaceOutsideQuotes(std::string_view text, std::string_view old_text,
                                 std::string_view new_text) {
  std::string out;
  out.reserve(text.size());
  bool inside = false;
  AppendReplacedOutsideQuotes(out, text, old_text, new_text, inside);
  return out;
}

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress) {
  RunState run;
  progress.SetBusy(true);
  PrepareRun(lines, settings, run);
  Report(progress, "Working: Step 1");
  progress.SetBarVisible(true);
  progress.StepBar();
  Report(progress, "Working: Step 2");
  progress.StepBar();
  NormaliseLines(lines, run.Encoding);
  Report(progress, "Working: Step 3");
  progress.StepBar();
  ResetLevels(run);
  Report(progress, "Working: Step 4");
  progress.StepBar();
  IndentPass(lines, settings, run);
  Report(progress, "Working: Step 5");
  progress.StepBar();
  RepairAndRestore(lines);
  progress.SetBarVisible(false);
  progress.SetBusy(false);
}

}  // namespace quillmark
