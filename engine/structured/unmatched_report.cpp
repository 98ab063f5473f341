// The report of unmatched constructs.
#include "engine/structured/unmatched_report.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "engine/line_cut.h"
#include "engine/structured/construct.h"
#include "engine/structured/construct_match.h"
#include "engine/structured/level_rules.h"
#include "engine/structured/line_scan.h"
#include "engine/structured/structured_rules.h"
#include "engine/text.h"

namespace quillmark {

namespace {

constexpr char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == ':' || c == '_' || c == '.';
}

// Elements a page closes whatever else it leaves open: an opener or closer alone is a fault.
constexpr std::array<std::string_view, 26> kClosedElements = {
    "table",    "div",    "form",       "ul",       "ol",       "dl",   "select",
    "fieldset", "center", "blockquote", "frameset", "noscript", "nav",  "section",
    "article",  "aside",  "header",     "footer",   "main",     "menu", "map",
    "object",   "script", "style",      "pre",      "textarea"};

// Containers whose end tag HTML lets an author leave out: only a closer alone is a fault.
constexpr std::array<std::string_view, 8> kOptionalEnd = {"tr",    "td",    "th",   "thead",
                                                          "tbody", "tfoot", "head", "body"};

template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The lower-case name of the tag whose "<" (or "</") begins `text`.
std::string TagNameAt(std::string_view text, bool closer) {
  std::size_t at = closer ? 2 : 1;
  std::string name;
  while (at < text.size() && IsNameChar(text[at])) name += Lower(text[at++]);
  return name;
}

bool StartsWithWord(std::string_view text, std::string_view word) {
  if (text.size() < word.size()) return false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    if (Lower(text[i]) != word[i]) return false;
  }
  return true;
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
    if (!Holds(kClosedElements, name) && !(closer && Holds(kOptionalEnd, name))) return {};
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
      if (event.kind == construct::kWhile && StartsWithWord(text, "end")) {
        return Missing("End While", words.opener);
      }
      return Missing(words.closer, words.opener);
    case ConstructRole::kMiddle:
      // A middle whose opener is there but unclosed says nothing of its own.
      if (event.opener >= 0) return {};
      return Missing(StartsWithWord(text, "elseif") ? "ElseIf" : "Else", words.opener);
    default:
      return {};
  }
}

}  // namespace

std::vector<UnmatchedConstruct> UnmatchedConstructs(std::string_view text,
                                                    const TBeautifySettings& settings) {
  text = UpToNul(text);
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  std::vector<ConstructEvent> events;
  std::vector<EventPlace> places;
  std::vector<std::uint32_t> event_lines;  // the line each event is on
  std::vector<std::string_view> lines;
  ScanState state = PageStart(IsScriptOnlyText(text));
  EventSink sink;
  sink.events = &events;
  sink.places = &places;
  sink.script_nests = settings.ScriptIndention;
  sink.html_nests = settings.HtmlIndention;
  ForEachTextLine(text, [&](const TextLine& cut) {
    const std::string_view line = cut.line;
    const auto index = static_cast<std::uint32_t>(lines.size());
    lines.push_back(line);
    if (IsStampLine(line, index)) return;
    const std::string_view words = WithoutMargin(line);
    sink.content = LineBeginning(state, sink, words) == kLineContinued;
    sink.line = line.data();
    ScanLine(words, state, sink);
    event_lines.resize(events.size(), index);
  });
  places.resize(events.size());
  PairConstructs(events);

  std::vector<UnmatchedConstruct> report;
  const auto add = [&](std::size_t line, EventPlace place, std::string message) {
    report.push_back({line + 1, std::size_t{place.column} + 1, std::move(message)});
  };
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ConstructEvent& event = events[i];
    if (event.matched || event.kind == construct::kBlock) continue;
    const EventPlace place = places[i];
    const std::size_t line =
        event_lines[i] - std::min<std::size_t>(event_lines[i], place.lines_back);
    const std::string_view at =
        lines[line].substr(std::min<std::size_t>(place.column, lines[line].size()));
    std::string message = MessageOf(event, at);
    if (!message.empty()) add(line, place, std::move(message));
  }
  // Script blocks do not nest: only the last one can be left open, and it runs to the end.
  if (state.in_block) {
    const std::size_t line =
        lines.size() - std::min<std::size_t>(lines.size(), state.block_place.lines_back);
    add(line, state.block_place, Missing("<%", "%>"));
  }
  std::stable_sort(report.begin(), report.end(),
                   [](const UnmatchedConstruct& a, const UnmatchedConstruct& b) {
                     return a.line != b.line ? a.line < b.line : a.column < b.column;
                   });
  return report;
}

}  // namespace quillmark
