// What the scan keeps of each line of a text: the index of its first event and how it
// begins. Most lines of a long text may hold nothing (a run of empty lines), so only the
// lines with events or a beginning other than kLineCode are stored; every other line costs
// a bit and a share of a count, about three bits a line.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/structured/construct.h"

namespace quillmark {

/// The lines of a text in order, each with the index of its first event (the events of
/// line `l` run from First(l) to First(l + 1)) and its LineStart.
class LineTable {
 public:
  /// Appends a line whose events run from `first` to `end`; `first` is the end of the line
  /// before it (0 for the first line).
  void Add(std::uint32_t first, LineStart start, std::uint32_t end) {
    if (lines_ % kBits == 0) {
      marks_.push_back(0);
      ranks_.push_back(firsts_.size());
    }
    if (start != kLineCode || end != first) Mark(first, start);
    ++lines_;
    end_ = end;
  }

  /// The events after the last line's first end at `end` (at least where they ended).
  void Close(std::uint32_t end) {
    if (end != end_ && lines_ > 0 && !Marked(lines_ - 1)) {
      --lines_;
      Mark(end_, kLineCode);
      ++lines_;
    }
    end_ = end;
  }

  [[nodiscard]] std::size_t Lines() const { return lines_; }

  /// The index of line `line`'s first event; of `Lines()`, the end of the last line's.
  [[nodiscard]] std::uint32_t First(std::size_t line) const {
    if (line >= lines_) return end_;
    const std::size_t k = Rank(line);
    return k < firsts_.size() ? firsts_[k] : end_;
  }

  [[nodiscard]] LineStart Start(std::size_t line) const {
    return Marked(line) ? starts_[Rank(line)] : kLineCode;
  }

  /// Calls `f(line)` for each line, in order, that holds an event or begins otherwise than
  /// as code; every other line holds no event.
  template <typename F>
  void ForEachKept(F f) const {
    for (std::size_t w = 0; w < marks_.size(); ++w) {
      for (std::uint32_t bits = marks_[w]; bits != 0; bits &= bits - 1) {
        f(w * kBits + static_cast<std::size_t>(std::countr_zero(bits)));
      }
    }
  }

  /// The last line whose first event is at or before event `index` (an event of the text):
  /// the line the event is on.
  [[nodiscard]] std::size_t LineOf(std::uint32_t index) const;

  /// Appends the lines of `other`, their event indexes moved by `by`; `other`'s first line
  /// begins where this table's events end.
  void Append(const LineTable& other, std::int64_t by);

  /// The first `front.Lines()` lines (a multiple of 32, at most Lines()) as `front` has
  /// them, and the event indexes of the lines after them moved by `by`.
  void ReplaceFront(const LineTable& front, std::int64_t by);

 private:
  static constexpr std::size_t kBits = 32;

  [[nodiscard]] bool Marked(std::size_t line) const {
    return line < lines_ && ((marks_[line / kBits] >> (line % kBits)) & 1U) != 0;
  }
  [[nodiscard]] std::size_t Rank(std::size_t line) const {
    const std::uint32_t below = (std::uint32_t{1} << (line % kBits)) - 1;
    return ranks_[line / kBits] +
           static_cast<std::size_t>(std::popcount(marks_[line / kBits] & below));
  }
  // Marks line `lines_` (the last word is there) as kept.
  void Mark(std::uint32_t first, LineStart start) {
    marks_.back() |= std::uint32_t{1} << (lines_ % kBits);
    firsts_.push_back(first);
    starts_.push_back(start);
  }
  void Recount(std::size_t from_word);

  std::size_t lines_ = 0;
  std::uint32_t end_ = 0;
  std::vector<std::uint32_t> marks_;   // bit l % 32 of word l / 32: line l is kept
  std::vector<std::size_t> ranks_;     // per word: the kept lines before it
  std::vector<std::uint32_t> firsts_;  // per kept line
  std::vector<LineStart> starts_;      // per kept line
};

}  // namespace quillmark
