// The structured rules' levels: the scan of each line and the level it stands at.
#include "engine/structured/level_rules.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <optional>

#include "engine/earlier_banner.h"
#include "engine/line_cut.h"
#include "engine/text.h"

namespace quillmark {

namespace {

// The script-only rule over lines handed in order by `each_line`, which calls its argument
// with every line until that returns false.
template <typename EachLine>
bool ScriptOnlyLines(EachLine&& each_line) {
  bool script_only = true;
  std::size_t index = 0;
  each_line([&](std::string_view line) {
    // An earlier banner, which a run puts its own over, says nothing.
    if (index++ == 0 && IsEarlierBanner(line)) return true;
    // VBScript never begins with a tag, a closing tag, a comment or a declaration: a text
    // with such a line is a page without script blocks (plain HTML, or a server-side script
    // element), whatever its first line says.
    const std::string_view text = WithoutMargin(line);
    const char next = text.size() > 1 ? text[1] : '\0';
    const bool tag =
        text.starts_with('<') && (next == '/' || next == '!' || (next >= 'a' && next <= 'z') ||
                                  (next >= 'A' && next <= 'Z'));
    if (tag || line.find("<%") != std::string_view::npos) {
      script_only = false;
      return false;
    }
    return true;
  });
  return script_only;
}

}  // namespace

bool IsScriptOnly(const TLineList& lines) {
  return ScriptOnlyLines([&](auto&& take) {
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
      if (!take(lines.View(i))) return;
    }
  });
}

bool IsScriptOnlyText(std::string_view text) {
  return ScriptOnlyLines([&](auto&& take) {
    LineCutter cutter(UpToNul(text));
    TextLine line;
    while (cutter.Next(line)) {
      if (!take(line.line)) return;
    }
  });
}

namespace {

ConstructKind ConventionBitsOf(Convention convention, unsigned shift) {
  switch (convention) {
    case Convention::kIndent:
      return ConstructKind{1} << shift;
    case Convention::kFlat:
      return ConstructKind{2} << shift;
    case Convention::kAuto:
      break;
  }
  return 0;
}

// Whether a line with the events from `first` to `end` stands at the level its line starts
// at: nothing on it closes (but the end of a script block after code), nor stands between.
bool StandsAtItsStart(const std::vector<ConstructEvent>& events, std::size_t first,
                      std::size_t end) {
  for (std::size_t i = first; i < end; ++i) {
    const ConstructEvent& event = events[i];
    if (event.role == ConstructRole::kOpen) continue;
    if (event.role == ConstructRole::kClose && event.kind == construct::kBlock && !event.leading) {
      continue;
    }
    return false;
  }
  return true;
}

// Columns of a margin, a tab to the next multiple of eight.
std::size_t MarginWidth(std::string_view line) {
  std::size_t width = 0;
  for (const char c : line) {
    if (c == ' ') {
      ++width;
    } else if (c == '\t') {
      width = (width / 8 + 1) * 8;
    } else {
      break;
    }
  }
  return width;
}

}  // namespace

StructuredScan::StructuredScan(const TBeautifySettings& settings, bool script_only,
                               std::vector<ConstructEvent>& events)
    : conventions_(ConventionBitsOf(settings.body_children, kBodyChildrenShift) |
                   ConventionBitsOf(settings.block_code, kBlockCodeShift) |
                   ConventionBitsOf(settings.script_content, kScriptContentShift) |
                   ConventionBitsOf(settings.html_children, kHtmlChildrenShift)) {
  state_.page = PageStart(script_only);
  sink_.events = &events;
  sink_.script_nests = settings.ScriptIndention;
  sink_.html_nests = settings.HtmlIndention;
}

StructuredScan::State StructuredScan::Later(bool script_only) {
  State state;
  state.page = PageStart(script_only);
  state.line = 2;
  return state;
}

std::size_t StructuredScan::Resume(const State& state, const std::vector<ConstructEvent>& before) {
  state_ = state;
  std::vector<ConstructEvent>& events = *sink_.events;
  if (!state.last.any) return 0;
  events.assign(before.begin() + static_cast<std::ptrdiff_t>(state.last.first), before.end());
  state_.last.first = 0;
  state_.last.end = state.last.end - state.last.first;
  return events.size();
}

namespace {

// Two events alike, their indexes of other events counted back from `a_end` and `b_end`.
bool EventsAlike(const ConstructEvent& a, std::size_t a_end, const ConstructEvent& b,
                 std::size_t b_end) {
  if (a.kind != b.kind || a.role != b.role || a.leading != b.leading || a.matched != b.matched ||
      a.traits != b.traits || (a.opener < 0) != (b.opener < 0)) {
    return false;
  }
  return a.opener < 0 ||
         static_cast<std::int64_t>(a_end) - a.opener == static_cast<std::int64_t>(b_end) - b.opener;
}

// The page state as far as the scan reads it: the bytes of a tag's attribute name and value
// past their lengths are left from earlier attributes and read by nothing.
ScanState AsRead(ScanState state) {
  const std::size_t name = std::min<std::size_t>(state.attr_name_size, sizeof state.attr_name);
  std::fill(std::begin(state.attr_name) + name, std::end(state.attr_name), '\0');
  const std::size_t value = std::min<std::size_t>(state.attr_value_size, sizeof state.attr_value);
  std::fill(std::begin(state.attr_value) + value, std::end(state.attr_value), '\0');
  return state;
}

}  // namespace

bool StructuredScan::Alike(const State& a, const std::vector<ConstructEvent>& a_events,
                           std::size_t a_end, const State& b,
                           const std::vector<ConstructEvent>& b_events, std::size_t b_end) {
  if (!(AsRead(a.page) == AsRead(b.page)) || a.line != b.line || a.first_text != b.first_text ||
      a.witnesses != b.witnesses || a.last.any != b.last.any) {
    return false;
  }
  if (!a.last.any) return true;
  // The next lines look back at the events from the last line that said anything on.
  if (a.last.start != b.last.start || a.last.kept != b.last.kept ||
      a.last.margin != b.last.margin || a_end - a.last.first != b_end - b.last.first ||
      a_end - a.last.end != b_end - b.last.end) {
    return false;
  }
  for (std::size_t i = 0; i < a_end - a.last.first; ++i) {
    if (!EventsAlike(a_events[a.last.first + i], a_end, b_events[b.last.first + i], b_end)) {
      return false;
    }
  }
  return true;
}

// A convention shows where the line before opened nothing but the construct it is about and
// this line closes nothing: its margin is then one level deeper or the same.
void StructuredScan::Vote(const Said& line) {
  // A kept line beside one that moves would show the next run another margin.
  if (!state_.last.any || state_.last.start != kLineCode || line.start != kLineCode ||
      state_.last.kept != line.kept || state_.last.end != state_.last.first + 1) {
    return;
  }
  const std::vector<ConstructEvent>& events = *sink_.events;
  const ConstructEvent& opener = events[state_.last.first];
  const auto trait = static_cast<std::uint8_t>(opener.traits & kConventionTraits);
  if (opener.role != ConstructRole::kOpen || trait == 0 || line.margin < state_.last.margin) return;
  if (!StandsAtItsStart(events, line.first, line.end)) return;
  ConstructEvent vote;
  vote.role = ConstructRole::kVote;
  vote.kind = (line.margin > state_.last.margin ? kVoteIn : 0) | (line.kept ? kVoteKept : 0);
  vote.traits = trait;
  vote.opener = static_cast<std::int32_t>(state_.last.first);
  sink_.events->push_back(vote);
}

void StructuredScan::Align(ConstructRole role) {
  ConstructEvent align;
  align.role = role;
  sink_.events->push_back(align);
}

namespace {

// Whether `line` holds the event of a block's `role`.
bool HasBlockEvent(const std::vector<ConstructEvent>& events, const LineTable& lines,
                   std::size_t line, ConstructRole role) {
  for (std::uint32_t i = lines.First(line); i < lines.First(line + 1); ++i) {
    if (events[i].kind == construct::kBlock && events[i].role == role) return true;
  }
  return false;
}

}  // namespace

// The lines SettleAlignments aligns with the next: a kAlignNext before a block's closer.
void SetAsideAlignedVotes(std::vector<ConstructEvent>& events, const LineTable& lines) {
  // Only a line that holds events can hold a closer.
  lines.ForEachKept([&](std::size_t next) {
    if (next == 0 || lines.Start(next) == kLineVerbatim ||
        !HasBlockEvent(events, lines, next, ConstructRole::kClose)) {
      return;
    }
    const std::size_t line = next - 1;
    bool aligned = false;
    for (std::uint32_t i = lines.First(line); i < lines.First(next); ++i) {
      aligned = aligned || events[i].role == ConstructRole::kAlignNext;
      if (aligned && events[i].role == ConstructRole::kVote) events[i].traits = 0;
    }
  });
}

void SettleAlignments(std::vector<ConstructEvent>& events, const LineTable& lines) {
  const std::size_t count = lines.Lines();
  // The level a line stands at, as a step from the depth it starts at, and its depth's step.
  const auto steps = [&](std::size_t line, std::int64_t& depth) {
    depth = 0;
    const std::uint32_t first = lines.First(line);
    return LineLevel(events.data() + first, lines.First(line + 1) - first, lines.Start(line),
                     depth);
  };
  const auto has_block = [&](std::size_t line, ConstructRole role) {
    return HasBlockEvent(events, lines, line, role);
  };
  lines.ForEachKept([&](std::size_t line) {
    for (std::uint32_t i = lines.First(line); i < lines.First(line + 1); ++i) {
      ConstructEvent& align = events[i];
      if (align.role != ConstructRole::kAlignPrevious && align.role != ConstructRole::kAlignNext) {
        continue;
      }
      std::int64_t change = 0;
      static_cast<void>(steps(line, change));
      std::optional<std::int64_t> at_most;
      // Only the delimiters of a block's one line of code: "<% For Each o In c" and its
      // "%>", "<%" and its "Next %>".
      if (align.role == ConstructRole::kAlignPrevious && line > 0 &&
          lines.Start(line - 1) != kLineVerbatim && has_block(line - 1, ConstructRole::kOpen)) {
        std::int64_t before = 0;
        const std::int64_t level = steps(line - 1, before);
        at_most = level - before - change;
      } else if (align.role == ConstructRole::kAlignNext && line + 1 < count &&
                 lines.Start(line + 1) != kLineVerbatim &&
                 has_block(line + 1, ConstructRole::kClose)) {
        std::int64_t after = 0;
        at_most = steps(line + 1, after);
      }
      if (!at_most) continue;
      align.matched = true;
      align.kind = static_cast<ConstructKind>(
          static_cast<std::int32_t>(std::clamp<std::int64_t>(*at_most, INT32_MIN, INT32_MAX)));
    }
  });
}

// A few lines after an opener, none with closers first, stand witness to whether the result
// has a margin; a few suffice, since the text they would not settle takes the rules' own
// choice, run after run.
void StructuredScan::Witness(const Said& line) {
  constexpr std::size_t kWitnesses = 16;
  if (state_.witnesses == kWitnesses || !state_.last.any || line.start == kLineVerbatim ||
      line.kept) {
    return;
  }
  std::vector<ConstructEvent>& events = *sink_.events;
  bool opens = false;
  for (std::size_t i = state_.last.first; i < state_.last.end; ++i) {
    opens = opens || events[i].role == ConstructRole::kOpen;
  }
  if (!opens || !StandsAtItsStart(events, line.first, line.end)) return;
  ++state_.witnesses;
  ConstructEvent witness;
  witness.role = ConstructRole::kWitness;
  witness.opener = static_cast<std::int32_t>(line.first);
  events.push_back(witness);
}

LineStart StructuredScan::Next(std::string_view line) {
  const std::size_t index = state_.line;
  if (state_.line < 2) ++state_.line;
  const std::string_view text = WithoutMargin(line);
  LineStart start = LineBeginning(state_.page, sink_, text);
  // A kept region's margins are its author's own: they show the conventions as the lines
  // outside do, so that wrapping a region around indented lines moves none around it. They
  // stay what they are, so they stand witness to nothing.
  bool kept = false;
  LineStart shows = start;
  if (start == kLineVerbatim && state_.page.kept_region) {
    ScanState open = state_.page;
    open.kept_region = false;
    shows = LineBeginning(open, sink_, text);
    kept = true;
  }
  const bool starts_in_block = state_.page.in_block && state_.page.block_code;
  // An earlier banner counts for nothing: a run over a stamped result then sees what the run
  // that stamped it saw.
  const bool stamp = index == 0 && IsEarlierBanner(line);
  // An old banner, and the first line after it, keep their margins when their text begins
  // with a byte-order mark: without it the mark could come first in a result, and the next
  // run would take it for one.
  if ((stamp || index == state_.first_text) && text.starts_with(kUtf8Bom)) start = kLineVerbatim;
  if (stamp) ++state_.first_text;
  if (index == 0) {
    ConstructEvent lift;
    lift.role = ConstructRole::kLift;
    lift.kind = conventions_;
    sink_.events->push_back(lift);
    holds_first_event_ = true;
  }
  // A continued line's first words are never the first of a statement.
  sink_.content = start == kLineContinued;
  Said said;
  said.start = kept ? shows : start;
  said.kept = kept;
  said.first = sink_.events->size();
  if (sink_.places != nullptr) sink_.line = line.data();
  if (!stamp) ScanLine(text, state_.page, sink_);
  said.end = sink_.events->size();
  // A bare delimiter stands with the code next to it, not inside what that code opened.
  bool aligned = false;
  if (start == kLineCode && !stamp) {
    if (text == "<%" && state_.page.in_block) {
      Align(ConstructRole::kAlignNext);
      aligned = true;
    } else if (text.starts_with("%>") && starts_in_block) {
      Align(ConstructRole::kAlignPrevious);
      aligned = true;
    }
  }
  if (!text.empty() && !stamp) {
    said.any = true;
    said.margin = MarginWidth(line);
    if (said.margin > 0 && said.start != kLineVerbatim) facts_ |= kTextHasMargins;
    if (start == kLineContinued) facts_ |= kTextContinues;
    if (holds_first_event_) (*sink_.events)[0].kind |= facts_;
    Vote(said);
    // A witness must stand where its events put it, which an aligned line may not.
    if (!aligned) Witness(said);
    state_.last = said;
  }
  return start;
}

std::int64_t LineLevel(const ConstructEvent* events, std::size_t count, LineStart start,
                       std::int64_t& depth) {
  std::int64_t level = depth;
  std::int64_t kept_in = 0;  // ends of blocks after code: the code stands inside them
  for (std::size_t i = 0; i < count; ++i) {
    const ConstructEvent& event = events[i];
    if (event.role == ConstructRole::kAlignPrevious || event.role == ConstructRole::kAlignNext) {
      if (event.matched) level = std::min(level, depth + AlignmentStep(event));
      continue;
    }
    if (event.role == ConstructRole::kOpen && event.pops != 0) {
      // A row or cell whose opener ends the one before it stands where that one did.
      depth -= event.pops;
      if (event.leading) level = std::min(level, depth);
    }
    if (!event.matched) continue;
    switch (event.role) {
      case ConstructRole::kOpen:
        ++depth;
        break;
      case ConstructRole::kClose:
      case ConstructRole::kArmClose:
        depth -= 1 + event.pops;
        if (event.leading) {
          level = std::min(level, depth);
        } else if (event.kind == construct::kBlock) {
          ++kept_in;
        }
        break;
      case ConstructRole::kMiddle:
        if (event.leading) level = std::min(level, depth - 1);
        break;
      case ConstructRole::kLift:
        depth += event.opener;
        level += event.opener;
        break;
      case ConstructRole::kVote:
      case ConstructRole::kWitness:
      case ConstructRole::kAlignPrevious:
      case ConstructRole::kAlignNext:
        break;
    }
  }
  // A closer anywhere on the line takes the line out with it: "text</p>" stands with its
  // "<p>".
  level = std::min(level, depth + kept_in);
  return start == kLineContinued ? level + 1 : level;
}

}  // namespace quillmark
