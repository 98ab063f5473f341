// Construct matching.
#include "engine/structured/construct_match.h"

#include <algorithm>

#include "engine/structured/tag_scan.h"

namespace quillmark {

namespace {

constexpr ConstructKind kFormKind = tag_scan::ElementKind("form");
constexpr ConstructKind kTableKind = tag_scan::ElementKind("table");
constexpr ConstructKind kRowKind = tag_scan::ElementKind("tr");
constexpr ConstructKind kCellKind = tag_scan::ElementKind("td");
constexpr ConstructKind kHeaderCellKind = tag_scan::ElementKind("th");

// Whether a convention comes out as one level in: as set (two bits of `settings` from
// `shift`), or by the matched votes of `trait` (only those of kept lines where the text has no
// margins), or `otherwise` when they are even.
bool Indents(const std::vector<ConstructEvent>& events, const std::vector<std::int32_t>& votes,
             ConstructKind settings, unsigned shift, std::uint8_t trait, bool otherwise) {
  switch ((settings >> shift) & 3u) {
    case 1:
      return true;
    case 2:
      return false;
    default:
      break;
  }
  // Without margins a text shows no choice but in its kept lines, whose votes every run sees.
  const bool margins = (settings & kTextHasMargins) != 0;
  std::int64_t balance = 0;
  for (const std::int32_t index : votes) {
    const ConstructEvent& vote = events[static_cast<std::size_t>(index)];
    if ((vote.traits & trait) == 0 || !events[static_cast<std::size_t>(vote.opener)].matched ||
        (!margins && (vote.kind & kVoteKept) == 0)) {
      continue;
    }
    balance += (vote.kind & kVoteIn) != 0 ? 1 : -1;
  }
  return balance == 0 ? otherwise : balance > 0;
}

// Whether some line gets a margin when the events of `flat` count for no level: a line
// continues another, or a witness stands inside a construct that counts.
bool LeavesAMargin(const std::vector<ConstructEvent>& events,
                   const std::vector<std::int32_t>& witnesses, std::int32_t lift,
                   std::uint8_t flat) {
  if ((events.front().kind & kTextContinues) != 0) return true;
  std::int64_t depth = lift;
  std::size_t next = 0;
  const std::size_t count = events.size();
  for (std::size_t i = 0; i < count && next < witnesses.size(); ++i) {
    while (next < witnesses.size() &&
           static_cast<std::size_t>(events[static_cast<std::size_t>(witnesses[next])].opener) ==
               i) {
      if (depth > 0) return true;
      ++next;
    }
    const ConstructEvent& event = events[i];
    if (event.role == ConstructRole::kOpen) depth -= event.pops;
    if (!event.matched || (event.traits & flat) != 0) continue;
    if (event.role == ConstructRole::kOpen) ++depth;
    if (event.role == ConstructRole::kClose || event.role == ConstructRole::kArmClose) {
      depth -= 1 + event.pops;
    }
  }
  return false;
}

}  // namespace

bool ConstructMatcher::Crossed(std::int32_t index) const {
  return std::binary_search(crossed_.begin(), crossed_.end(), index);
}

std::int32_t ConstructMatcher::Stack::Top(ConstructKind kind) const {
  const auto found = top_of_kind.find(kind);
  return found == top_of_kind.end() ? -1 : found->second;
}

void ConstructMatcher::Stack::Push(std::int32_t event, ConstructKind kind, bool container) {
  const auto frame = static_cast<std::int32_t>(frames.size());
  auto [at, fresh] = top_of_kind.try_emplace(kind, frame);
  frames.push_back({event, kind, fresh ? -1 : at->second, container});
  at->second = frame;
  if (container) ++containers;
}

void ConstructMatcher::Stack::PopTo(std::int32_t frame, bool keep) {
  const auto stop = static_cast<std::size_t>(keep ? frame + 1 : frame);
  while (frames.size() > stop) {
    const Frame& top = frames.back();
    if (!top.removed) {
      if (top.below_same < 0) {
        top_of_kind.erase(top.kind);
      } else {
        top_of_kind[top.kind] = top.below_same;
      }
      if (top.container) --containers;
    }
    frames.pop_back();
  }
}

void ConstructMatcher::Stack::Remove(std::int32_t frame) {
  Frame& gone = frames[static_cast<std::size_t>(frame)];
  // The frame of its kind above it, if any, now rests on the one below it.
  std::int32_t* link = &top_of_kind[gone.kind];
  while (*link != frame) link = &frames[static_cast<std::size_t>(*link)].below_same;
  *link = gone.below_same;
  if (top_of_kind[gone.kind] < 0) top_of_kind.erase(gone.kind);
  if (gone.container) --containers;
  gone.removed = true;
}

bool ConstructMatcher::ClosedLater(const Stack& stack, std::int32_t frame) const {
  // A few rows and cells at most: a deeper stack is no form among rows, and a text of many
  // would otherwise take its stack's depth in time at each form's closer.
  constexpr std::size_t kMostCrossed = 16;
  if (stack.frames.size() - static_cast<std::size_t>(frame) - 1 > kMostCrossed) return false;
  std::unordered_map<ConstructKind, std::int32_t> needed;
  for (auto above = static_cast<std::size_t>(frame) + 1; above < stack.frames.size(); ++above) {
    const Frame& inner = stack.frames[above];
    if (inner.removed) continue;
    if (!inner.container) return false;
    const auto later = closers_after_.find(inner.kind);
    if (later == closers_after_.end() || later->second < ++needed[inner.kind]) return false;
  }
  return true;
}

void ConstructMatcher::EndAbove(std::vector<ConstructEvent>& events, std::int32_t index,
                                std::int32_t from) {
  ConstructEvent& ender = events[static_cast<std::size_t>(index)];
  for (auto above = html_.frames.size(); above-- > static_cast<std::size_t>(from);) {
    const Frame& inner = html_.frames[above];
    const ConstructEvent& inner_event = events[static_cast<std::size_t>(inner.event)];
    if (inner.removed || !inner.container || (inner_event.traits & kConventionTraits) != 0 ||
        ender.pops == kMostPops) {
      continue;
    }
    ++ender.pops;
    ended_inside_.push_back({inner.event, index});
  }
}

// A row's opener ends the row open in its table, a cell's the cell open in its row, as HTML
// ends them for an author who leaves their end tags out.
void ConstructMatcher::EndImplied(std::vector<ConstructEvent>& events, std::int32_t index) {
  const ConstructKind kind = events[static_cast<std::size_t>(index)].kind;
  const bool row = kind == kRowKind;
  if (!row && kind != kCellKind && kind != kHeaderCellKind) return;
  const std::int32_t open =
      row ? html_.Top(kRowKind) : std::max(html_.Top(kCellKind), html_.Top(kHeaderCellKind));
  if (open < 0) return;
  const std::int32_t table = html_.Top(kTableKind);
  if (open < (row ? table : std::max(table, html_.Top(kRowKind)))) return;
  EndAbove(events, index, open);
  html_.PopTo(open, false);
}

void ConstructMatcher::LookAhead(const std::vector<ConstructEvent>& events) {
  for (const ConstructEvent& event : events) {
    if (event.role == ConstructRole::kClose && (event.traits & kTraitContainer) != 0) {
      ++closers_after_[event.kind];
    }
  }
}

void ConstructMatcher::Feed(std::vector<ConstructEvent>& events, std::int32_t index) {
  ConstructEvent& event = events[static_cast<std::size_t>(index)];
  Stack& stack = event.kind == construct::kBlock  ? blocks_
                 : (event.kind & kHtmlStack) != 0 ? html_
                                                  : script_;
  const bool container = (event.traits & kTraitContainer) != 0;
  switch (event.role) {
    case ConstructRole::kOpen:
      if (&stack == &html_) EndImplied(events, index);
      stack.Push(index, event.kind, container);
      return;
    case ConstructRole::kLift:
    case ConstructRole::kAlignPrevious:
    case ConstructRole::kAlignNext:
      return;
    case ConstructRole::kVote:
      votes_.push_back(index);
      return;
    case ConstructRole::kWitness:
      witnesses_.push_back(index);
      return;
    case ConstructRole::kArmClose: {
      // Only an arm of the innermost Select: a nested Select's first Case closes nothing.
      const std::int32_t arm = stack.Top(event.kind);
      if (arm < 0 || arm < stack.Top(construct::kSelect)) return;
      break;
    }
    default:
      break;
  }
  if (container && event.role == ConstructRole::kClose) {
    const auto later = closers_after_.find(event.kind);
    if (later != closers_after_.end()) --later->second;
  }
  const std::int32_t frame = stack.Top(event.kind);
  if (frame < 0) {
    // Inside a container of this text the closer is a stray one; outside all of them it
    // closes what an include before this text opened.
    if (container && event.role == ConstructRole::kClose && stack.containers == 0) {
      outer_closers_.push_back(index);
    }
    return;
  }
  const std::int32_t opener = stack.frames[static_cast<std::size_t>(frame)].event;
  if (event.role == ConstructRole::kMiddle) {
    stack.PopTo(frame, true);
    event.opener = opener;
    middles_.push_back(index);
    return;
  }
  if (container && event.role == ConstructRole::kClose) {
    // A form that crosses the rows and cells opened inside it, which close later, is their
    // sibling, as browsers take it: it and its closer pair with nothing.
    if (event.kind == kFormKind && static_cast<std::size_t>(frame) + 1 < stack.frames.size() &&
        ClosedLater(stack, frame)) {
      stack.Remove(frame);
      crossed_.push_back(opener);
      crossed_.push_back(index);
      return;
    }
    // Containers left open inside it end with it, as where an include leaves them open for
    // another to close; not where a convention may take the closer's level away.
    if ((event.traits & kConventionTraits) == 0) EndAbove(events, index, frame + 1);
  }
  stack.PopTo(frame, false);
  event.matched = true;
  event.opener = opener;
  events[static_cast<std::size_t>(opener)].matched = true;
}

void ConstructMatcher::FinishPairs(std::vector<ConstructEvent>& events) {
  std::sort(crossed_.begin(), crossed_.end());
  for (const std::int32_t index : middles_) {
    ConstructEvent& middle = events[static_cast<std::size_t>(index)];
    middle.matched = events[static_cast<std::size_t>(middle.opener)].matched;
  }
  middles_.clear();
}

void ConstructMatcher::Finish(std::vector<ConstructEvent>& events) {
  FinishPairs(events);
  for (const auto [inner, closer] : ended_inside_) {
    ConstructEvent& opener = events[static_cast<std::size_t>(inner)];
    opener.matched = true;
    opener.opener = closer;
  }
  ended_inside_.clear();
  for (const Frame& frame : html_.frames) {
    if (frame.container && !frame.removed) {
      events[static_cast<std::size_t>(frame.event)].matched = true;
    }
  }
  html_.PopTo(0, false);
  for (const std::int32_t index : outer_closers_) {
    events[static_cast<std::size_t>(index)].matched = true;
  }
  const bool lifts = !events.empty() && events.front().role == ConstructRole::kLift;
  const ConstructKind settings = lifts ? events.front().kind : 0;
  bool body_in = Indents(events, votes_, settings, kBodyChildrenShift, kTraitBodyChildren, true);
  const bool block_in = Indents(events, votes_, settings, kBlockCodeShift, kTraitBlockCode, false);
  bool script_in =
      Indents(events, votes_, settings, kScriptContentShift, kTraitScriptContent, true);
  bool html_in = Indents(events, votes_, settings, kHtmlChildrenShift, kTraitHtmlChildren, false);
  // The choices a text without margins makes: by its kept lines' votes alone.
  const ConstructKind unmargined = settings & ~ConstructKind{kTextHasMargins};
  const bool bare_body_in =
      Indents(events, votes_, unmargined, kBodyChildrenShift, kTraitBodyChildren, true);
  const bool bare_script_in =
      Indents(events, votes_, unmargined, kScriptContentShift, kTraitScriptContent, true);
  const bool bare_html_in =
      Indents(events, votes_, unmargined, kHtmlChildrenShift, kTraitHtmlChildren, false);
  votes_.clear();
  const auto flat_of = [&](bool body, bool script, bool html) {
    return static_cast<std::uint8_t>(
        (body ? 0 : kTraitBodyChildren) | (block_in ? 0 : kTraitBlockCode) |
        (script ? 0 : kTraitScriptContent) | (html ? 0 : kTraitHtmlChildren));
  };
  const auto lift_of = [&](std::uint8_t flat) {
    std::int32_t lift = 0;
    for (const std::int32_t index : outer_closers_) {
      const ConstructEvent& closer = events[static_cast<std::size_t>(index)];
      lift += (closer.traits & flat) == 0 ? 1 : 0;
    }
    return lift;
  };
  // A result without margins is a text without margins to the next run, which takes the
  // choices such a text makes (the rules' own, or its kept lines'): a choice that leaves the
  // result none is not taken, and those are.
  if (lifts && !LeavesAMargin(events, witnesses_, lift_of(flat_of(body_in, script_in, html_in)),
                              flat_of(body_in, script_in, html_in))) {
    body_in = bare_body_in;
    script_in = bare_script_in;
    html_in = bare_html_in;
  }
  witnesses_.clear();
  const std::uint8_t flat = flat_of(body_in, script_in, html_in);
  const std::int32_t lift = lift_of(flat);
  if (flat != 0) {
    for (ConstructEvent& event : events) {
      if ((event.traits & flat) != 0) event.matched = false;
    }
  }
  outer_closers_.clear();
  if (lifts) {
    events.front().matched = true;
    events.front().opener = lift;
  }
}

void MatchConstructs(std::vector<ConstructEvent>& events, std::vector<std::int32_t>* unpaired) {
  ConstructMatcher matcher;
  matcher.LookAhead(events);
  const auto count = static_cast<std::int32_t>(events.size());
  for (std::int32_t i = 0; i < count; ++i) matcher.Feed(events, i);
  if (unpaired != nullptr) {
    // Finish begins with FinishPairs, which does nothing a second time.
    matcher.FinishPairs(events);
    for (std::int32_t i = 0; i < count; ++i) {
      const ConstructEvent& event = events[static_cast<std::size_t>(i)];
      const bool pairs = event.role == ConstructRole::kOpen ||
                         event.role == ConstructRole::kClose ||
                         event.role == ConstructRole::kMiddle;
      if (pairs && !event.matched && !matcher.Crossed(i)) unpaired->push_back(i);
    }
  }
  matcher.Finish(events);
}

void PairConstructs(std::vector<ConstructEvent>& events) {
  ConstructMatcher matcher;
  matcher.LookAhead(events);
  const auto count = static_cast<std::int32_t>(events.size());
  for (std::int32_t i = 0; i < count; ++i) matcher.Feed(events, i);
  matcher.FinishPairs(events);
}

}  // namespace quillmark
