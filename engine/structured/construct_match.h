// Pairs the construct events of a whole text: which openers find their closers. Only
// matched pairs move a margin, so a text that opens what another file closes, or closes what
// it never opened, is indented as if those parts were plain statements; block containers
// excepted, which an include opens for its footer to close.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/structured/construct.h"

namespace quillmark {

/// Matches events fed to it in text order. A closer ends the nearest open construct of its
/// kind; what was opened inside that one and is still open never closes. Script constructs
/// and elements nest apart. Time per event is constant, amortised.
class ConstructMatcher {
 public:
  /// Before the first Feed, when the whole text's events are at hand: which closers follow,
  /// so that a form's closer can tell whether the rows it crosses close later. Without it,
  /// none are taken to.
  void LookAhead(const std::vector<ConstructEvent>& events);

  /// Takes `events[index]`, the next event of the text, and sets `matched` and `opener` of
  /// it and of the earlier events it pairs with.
  void Feed(std::vector<ConstructEvent>& events, std::int32_t index);

  /// The text has ended: openers still open stay unmatched, and a middle counts only when
  /// its opener was closed. A block container still open is matched (it is closed in
  /// another file, to the end of the text), and so is a closer of one that found no opener
  /// while no container was open: the text's kLift event, when it has one first, lifts
  /// every line by one level for each. The conventions are settled as that event says, by
  /// the votes where it says auto: events of a convention that comes out flat count for no
  /// level. Call once, after the last Feed.
  void Finish(std::vector<ConstructEvent>& events);

  /// The text has ended, and only the pairs found in it count: openers still open and
  /// closers that found none stay unmatched, whatever another file may hold, and a middle
  /// counts only when its opener was closed. Call once, after the last Feed, instead of
  /// Finish.
  void FinishPairs(std::vector<ConstructEvent>& events);

  /// Whether event `index` is a form or its closer that crossed rows and cells closed later,
  /// and so pairs with nothing without being missing. After FinishPairs.
  [[nodiscard]] bool Crossed(std::int32_t index) const;

 private:
  struct Frame {
    std::int32_t event;  // index of the opener
    ConstructKind kind;
    std::int32_t below_same;  // the next frame of the same kind below it; -1 for none
    bool container;
    bool removed = false;  // taken out from under the frames above it
  };

  struct Stack {
    std::vector<Frame> frames;
    std::unordered_map<ConstructKind, std::int32_t> top_of_kind;
    std::int32_t containers = 0;  // frames of block containers

    [[nodiscard]] std::int32_t Top(ConstructKind kind) const;
    void Push(std::int32_t event, ConstructKind kind, bool container);
    /// Drops every frame above `frame`, and `frame` too unless `keep`.
    void PopTo(std::int32_t frame, bool keep);
    /// Takes `frame` out and leaves the frames above it.
    void Remove(std::int32_t frame);
  };

  // The containers from frame `from` up end with event `index`, which counts them.
  void EndAbove(std::vector<ConstructEvent>& events, std::int32_t index, std::int32_t from);
  // The row or cell that the row or cell opened by event `index` ends.
  void EndImplied(std::vector<ConstructEvent>& events, std::int32_t index);
  // Whether every frame above `frame` is a container that a later closer of its kind ends.
  [[nodiscard]] bool ClosedLater(const Stack& stack, std::int32_t frame) const;

  Stack script_;
  Stack html_;
  Stack blocks_;
  std::vector<std::int32_t> middles_;
  std::vector<std::int32_t> votes_;
  std::vector<std::int32_t> witnesses_;
  std::vector<std::int32_t> outer_closers_;  // closers of containers opened in another file
  std::unordered_map<ConstructKind, std::int32_t> closers_after_;  // containers' closers to come
  struct EndedInside {
    std::int32_t opener;
    std::int32_t closer;
  };
  std::vector<EndedInside> ended_inside_;  // containers an outer closer ended
  std::vector<std::int32_t> crossed_;      // forms and their closers that crossed rows
};

/// Matches all of `events` at once. With `unpaired`, first the indexes, ascending, of the
/// openers, closers and middles that find no pair in the text alone, as PairConstructs
/// leaves them, before Finish takes some for closed or opened in another file.
void MatchConstructs(std::vector<ConstructEvent>& events,
                     std::vector<std::int32_t>* unpaired = nullptr);

/// Matches all of `events` at once, FinishPairs at the end.
void PairConstructs(std::vector<ConstructEvent>& events);

}  // namespace quillmark
