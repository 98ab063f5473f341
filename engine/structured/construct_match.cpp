// Construct matching.
#include "engine/structured/construct_match.h"

namespace quillmark {

namespace {

// Whether a convention comes out as one level in: as set (two bits of `settings` from
// `shift`), or by the matched votes of `trait`, or `otherwise` when they are even or the text
// has no margins.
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
  if ((settings & kTextHasMargins) == 0) return otherwise;
  std::int64_t balance = 0;
  for (const std::int32_t index : votes) {
    const ConstructEvent& vote = events[static_cast<std::size_t>(index)];
    if ((vote.traits & trait) == 0 || !events[static_cast<std::size_t>(vote.opener)].matched) {
      continue;
    }
    balance += vote.kind != 0 ? 1 : -1;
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
    if (!event.matched || (event.traits & flat) != 0) continue;
    if (event.role == ConstructRole::kOpen) ++depth;
    if (event.role == ConstructRole::kClose || event.role == ConstructRole::kArmClose) --depth;
  }
  return false;
}

}  // namespace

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
    if (top.below_same < 0) {
      top_of_kind.erase(top.kind);
    } else {
      top_of_kind[top.kind] = top.below_same;
    }
    if (top.container) --containers;
    frames.pop_back();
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
  stack.PopTo(frame, false);
  event.matched = true;
  event.opener = opener;
  events[static_cast<std::size_t>(opener)].matched = true;
}

void ConstructMatcher::FinishPairs(std::vector<ConstructEvent>& events) {
  for (const std::int32_t index : middles_) {
    ConstructEvent& middle = events[static_cast<std::size_t>(index)];
    middle.matched = events[static_cast<std::size_t>(middle.opener)].matched;
  }
  middles_.clear();
}

void ConstructMatcher::Finish(std::vector<ConstructEvent>& events) {
  FinishPairs(events);
  for (const Frame& frame : html_.frames) {
    if (frame.container) events[static_cast<std::size_t>(frame.event)].matched = true;
  }
  html_.PopTo(0, false);
  for (const std::int32_t index : outer_closers_) {
    events[static_cast<std::size_t>(index)].matched = true;
  }
  const bool lifts = !events.empty() && events.front().role == ConstructRole::kLift;
  const ConstructKind settings = lifts ? events.front().kind : 0;
  bool body_in = Indents(events, votes_, settings, kBodyChildrenShift, kTraitBodyChildren, true);
  const bool block_in = Indents(events, votes_, settings, kBlockCodeShift, kTraitBlockCode, false);
  votes_.clear();
  const auto flat_of = [&](bool body) {
    return static_cast<std::uint8_t>((body ? 0 : kTraitBodyChildren) |
                                     (block_in ? 0 : kTraitBlockCode));
  };
  const auto lift_of = [&](std::uint8_t flat) {
    std::int32_t lift = 0;
    for (const std::int32_t index : outer_closers_) {
      const ConstructEvent& closer = events[static_cast<std::size_t>(index)];
      lift += (closer.traits & flat) == 0 ? 1 : 0;
    }
    return lift;
  };
  // A text without margins takes the rules' own choice, so a choice against it must leave
  // the result a margin, or the next run would not make it again.
  if (!body_in && ((settings >> kBodyChildrenShift) & 3u) == 0 &&
      !LeavesAMargin(events, witnesses_, lift_of(flat_of(false)), flat_of(false))) {
    body_in = true;
  }
  witnesses_.clear();
  const std::uint8_t flat = flat_of(body_in);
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
      if (pairs && !event.matched) unpaired->push_back(i);
    }
  }
  matcher.Finish(events);
}

void PairConstructs(std::vector<ConstructEvent>& events) {
  ConstructMatcher matcher;
  const auto count = static_cast<std::int32_t>(events.size());
  for (std::int32_t i = 0; i < count; ++i) matcher.Feed(events, i);
  matcher.FinishPairs(events);
}

}  // namespace quillmark
