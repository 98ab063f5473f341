// Construct matching.
#include "engine/structured/construct_match.h"

namespace quillmark {

std::int32_t ConstructMatcher::Stack::Top(ConstructKind kind) const {
  const auto found = top_of_kind.find(kind);
  return found == top_of_kind.end() ? -1 : found->second;
}

void ConstructMatcher::Stack::Push(std::int32_t event, ConstructKind kind) {
  const auto frame = static_cast<std::int32_t>(frames.size());
  auto [at, fresh] = top_of_kind.try_emplace(kind, frame);
  frames.push_back({event, kind, fresh ? -1 : at->second});
  at->second = frame;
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
    frames.pop_back();
  }
}

void ConstructMatcher::Feed(std::vector<ConstructEvent>& events, std::int32_t index) {
  ConstructEvent& event = events[static_cast<std::size_t>(index)];
  Stack& stack = (event.kind & kHtmlStack) != 0 ? html_ : script_;
  switch (event.role) {
    case ConstructRole::kOpen:
      stack.Push(index, event.kind);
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
  if (frame < 0) return;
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

void ConstructMatcher::Finish(std::vector<ConstructEvent>& events) {
  for (const std::int32_t index : middles_) {
    ConstructEvent& middle = events[static_cast<std::size_t>(index)];
    middle.matched = events[static_cast<std::size_t>(middle.opener)].matched;
  }
  middles_.clear();
}

void MatchConstructs(std::vector<ConstructEvent>& events) {
  ConstructMatcher matcher;
  const auto count = static_cast<std::int32_t>(events.size());
  for (std::int32_t i = 0; i < count; ++i) matcher.Feed(events, i);
  matcher.Finish(events);
}

}  // namespace quillmark
