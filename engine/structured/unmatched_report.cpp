// The report of unmatched constructs.
#include "engine/structured/unmatched_report.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/line_cut.h"
#include "engine/rule_set.h"
#include "engine/structured/construct.h"
#include "engine/structured/scan_chars.h"
#include "engine/structured/structured_rules.h"
#include "engine/structured/tag_scan.h"
#include "engine/text.h"

namespace quillmark {

namespace {

using scan_chars::Lower;
using scan_chars::StartsWithLower;

// The lower-case name of the tag whose "<" (or "</") begins `text`.
std::string TagNameAt(std::string_view text, bool closer) {
  std::size_t at = closer ? 2 : 1;
  std::string name;
  while (at < text.size() && tag_scan::IsNameChar(text[at])) name += Lower(text[at++]);
  return name;
}

std::string Missing(std::string_view has, std::string_view lacks) {
  std::string message = "'";
  message += has;
  message += "' has no '";
  message += lacks;
  message += "'";
  return message;
}

// The opener's and the closer's words of a script construct; empty for one that is no block.
struct ScriptWords {
  std::string_view opener;
  std::string_view closer;
};

ScriptWords WordsOf(ConstructKind kind) {
  switch (kind) {
    case construct::kIf:
      return {"If", "End If"};
    case construct::kFor:
      return {"For", "Next"};
    case construct::kDo:
      return {"Do", "Loop"};
    case construct::kWhile:
      return {"While", "Wend"};
    case construct::kSelect:
      return {"Select Case", "End Select"};
    case construct::kSub:
      return {"Sub", "End Sub"};
    case construct::kFunction:
      return {"Function", "End Function"};
    case construct::kProperty:
      return {"Property", "End Property"};
    case construct::kClass:
      return {"Class", "End Class"};
    case construct::kWith:
      return {"With", "End With"};
    default:
      return {};
  }
}

// What an unmatched event misses, read from the text where its construct begins; empty when
// it is none that is reported.
std::string MessageOf(const ConstructEvent& event, std::string_view text) {
  if (event.kind == construct::kBrace) {
    return event.role == ConstructRole::kOpen ? Missing("{", "}") : Missing("}", "{");
  }
  if ((event.kind & kHtmlStack) != 0) {
    if (event.role != ConstructRole::kOpen && event.role != ConstructRole::kClose) return {};
    const bool closer = event.role == ConstructRole::kClose;
    if (!text.starts_with(closer ? "</" : "<")) return {};
    const std::string name = TagNameAt(text, closer);
    const tag_scan::BlockElement* element = tag_scan::BlockElementNamed(name);
    if (element == nullptr || (element->end_optional && !closer)) return {};
    const std::string open = "<" + name + ">";
    const std::string close = "</" + name + ">";
    return closer ? Missing(close, open) : Missing(open, close);
  }
  const ScriptWords words = WordsOf(event.kind);
  if (words.opener.empty()) return {};
  switch (event.role) {
    case ConstructRole::kOpen:
      return Missing(words.opener, words.closer);
    case ConstructRole::kClose:
      // "End While" closes a While as "Wend" does.
      if (event.kind == construct::kWhile && StartsWithLower(text, "end")) {
        return Missing("End While", words.opener);
      }
      return Missing(words.closer, words.opener);
    case ConstructRole::kMiddle:
      // A middle whose opener is there but unclosed says nothing of its own.
      if (event.opener >= 0) return {};
      return Missing(StartsWithLower(text, "elseif") ? "ElseIf" : "Else", words.opener);
    default:
      return {};
  }
}

// Calls `take` with each line of the scan's text, in order.
template <typename Take>
void ForEachLineOf(const PairedScan& scan, Take&& take) {
  if (scan.line_list != nullptr) {
    const int count = scan.line_list->Count();
    for (int i = 0; i < count; ++i) take(scan.line_list->View(i));
    return;
  }
  ForEachTextLine(scan.text, [&](const TextLine& cut) { take(cut.line); });
}

std::string FaultMessage(FaultKind kind) {
  switch (kind) {
    case FaultKind::kBlockInBlock:
      return "'<%' inside '<% %>': a '%>' is missing before it";
    case FaultKind::kScriptInScript:
      return "'<script>' inside '<script>': a '</script>' is missing before it";
  }
  return {};
}

// Whether a line reads as prose: it ends as a sentence or a clause does, which no statement
// can, it is a heading, a bullet or a table row of a read-me, or it strings six words or more
// together without an operator, a call or a string.
bool IsProseLine(std::string_view line) {
  constexpr std::string_view kSentenceEnds = ".,?!;";
  constexpr std::string_view kMarkdownStarts = "#|*->";
  if (kSentenceEnds.find(line.back()) != std::string_view::npos) return true;
  if (kMarkdownStarts.find(line.front()) != std::string_view::npos) return true;
  if (line.find_first_of("=(\"&") != std::string_view::npos) return false;
  std::size_t words = 0;
  bool in_word = false;
  for (const char c : line) {
    const bool blank = scan_chars::IsBlank(c);
    if (!blank && !in_word) ++words;
    in_word = !blank;
  }
  return words >= 6;
}

// Whether a text of VBScript alone reads as code rather than prose (a read-me, a licence an
// include names): not most of its lines besides comments are prose.
bool ReadsAsCode(const PairedScan& scan) {
  std::size_t lines = 0;
  std::size_t prose = 0;
  ForEachLineOf(scan, [&](std::string_view text) {
    const std::string_view line = WithoutMargin(text);
    if (line.empty() || line.starts_with('\'') || StartsWithLower(line, "rem ")) return;
    ++lines;
    if (IsProseLine(line)) ++prose;
  });
  return 2 * prose <= lines;
}

}  // namespace

std::vector<UnmatchedConstruct> ReportOf(const PairedScan& scan) {
  // A text of prose says nothing of VBScript blocks.
  if (scan.script_only && !ReadsAsCode(scan)) return {};
  const std::vector<ConstructEvent>& events = *scan.events;
  std::vector<UnmatchedConstruct> report;
  const auto add = [&](std::size_t line, EventPlace place, std::string message) {
    report.push_back({line + 1, std::size_t{place.column} + 1, std::move(message)});
  };
  for (const std::int32_t index : *scan.unpaired) {
    const auto i = static_cast<std::size_t>(index);
    const ConstructEvent& event = events[i];
    if (event.kind == construct::kBlock) continue;
    const EventPlace place = (*scan.places)[i];
    // The line the event is on: the last whose first event is at or before it.
    const std::size_t on = scan.table->LineOf(static_cast<std::uint32_t>(index));
    const std::size_t line = on - std::min<std::size_t>(on, place.lines_back);
    const std::string_view text = scan.line_text(line);
    std::string message =
        MessageOf(event, text.substr(std::min<std::size_t>(place.column, text.size())));
    if (!message.empty()) add(line, place, std::move(message));
  }
  if (scan.faults != nullptr && scan.settings != nullptr) {
    for (const ScanFault& fault : *scan.faults) {
      // A script tag is an element's fault, told where elements are paired.
      if (fault.kind == FaultKind::kScriptInScript && !scan.settings->HtmlIndention) continue;
      add(fault.line, {fault.column, 0}, FaultMessage(fault.kind));
    }
  }
  // Script blocks do not nest: only the last one can be left open, and it runs to the end.
  if (scan.block_open) {
    const std::size_t line =
        scan.lines - std::min<std::size_t>(scan.lines, scan.block_place.lines_back);
    add(line, scan.block_place, Missing("<%", "%>"));
  }
  std::stable_sort(report.begin(), report.end(),
                   [](const UnmatchedConstruct& a, const UnmatchedConstruct& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  return report;
}

std::vector<UnmatchedConstruct> UnmatchedConstructs(std::string_view text,
                                                    const TBeautifySettings& settings) {
  text = UpToNul(text);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  StructuredRules rules(settings, FillOf(settings));
  rules.KeepPlaces();
  rules.Look(text);
  std::string buffer;
  ForEachTextLine(text,
                  [&](const TextLine& line) { static_cast<void>(rules.Scan(line.line, buffer)); });
  rules.Pair();
  return rules.Unmatched();
}

}  // namespace quillmark
