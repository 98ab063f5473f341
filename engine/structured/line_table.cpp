// The compact table of a text's lines.
#include "engine/structured/line_table.h"

#include <algorithm>

namespace quillmark {

std::size_t LineTable::LineOf(std::uint32_t index) const {
  // The last kept line whose first event is at or before it: a line that is not kept has
  // the first event of the next that is.
  const auto kept = static_cast<std::size_t>(
      std::upper_bound(firsts_.begin(), firsts_.end(), index) - firsts_.begin());
  if (kept == 0) return 0;
  const std::size_t k = kept - 1;
  const auto word = static_cast<std::size_t>(std::upper_bound(ranks_.begin(), ranks_.end(), k) -
                                             ranks_.begin() - 1);
  std::uint32_t bits = marks_[word];
  for (std::size_t skip = k - ranks_[word]; skip > 0; --skip) bits &= bits - 1;
  return word * kBits + static_cast<std::size_t>(std::countr_zero(bits));
}

void LineTable::Recount(std::size_t from_word) {
  ranks_.resize(marks_.size());
  std::size_t kept =
      from_word == 0
          ? 0
          : ranks_[from_word - 1] + static_cast<std::size_t>(std::popcount(marks_[from_word - 1]));
  for (std::size_t w = from_word; w < marks_.size(); ++w) {
    ranks_[w] = kept;
    kept += static_cast<std::size_t>(std::popcount(marks_[w]));
  }
}

void LineTable::Append(const LineTable& other, std::int64_t by) {
  const std::size_t shift = lines_ % kBits;
  const std::size_t from_word = shift == 0 ? marks_.size() : marks_.size() - 1;
  const std::size_t words = (lines_ + other.lines_ + kBits - 1) / kBits;
  for (const std::uint32_t bits : other.marks_) {
    if (shift == 0) {
      marks_.push_back(bits);
      continue;
    }
    marks_.back() |= bits << shift;
    if (marks_.size() < words) marks_.push_back(bits >> (kBits - shift));
  }
  Recount(from_word);
  for (const std::uint32_t first : other.firsts_) {
    firsts_.push_back(static_cast<std::uint32_t>(first + by));
  }
  starts_.insert(starts_.end(), other.starts_.begin(), other.starts_.end());
  lines_ += other.lines_;
  end_ = static_cast<std::uint32_t>(other.end_ + by);
}

void LineTable::ReplaceFront(const LineTable& front, std::int64_t by) {
  const std::size_t words = front.lines_ / kBits;
  const std::size_t kept_from = words < ranks_.size() ? ranks_[words] : firsts_.size();
  std::vector<std::uint32_t> firsts(front.firsts_);
  firsts.reserve(front.firsts_.size() + firsts_.size() - kept_from);
  for (std::size_t k = kept_from; k < firsts_.size(); ++k) {
    firsts.push_back(static_cast<std::uint32_t>(firsts_[k] + by));
  }
  std::vector<LineStart> starts(front.starts_);
  starts.insert(starts.end(), starts_.begin() + static_cast<std::ptrdiff_t>(kept_from),
                starts_.end());
  std::copy(front.marks_.begin(), front.marks_.begin() + static_cast<std::ptrdiff_t>(words),
            marks_.begin());
  firsts_ = std::move(firsts);
  starts_ = std::move(starts);
  Recount(0);
  end_ = static_cast<std::uint32_t>(end_ + by);
}

}  // namespace quillmark
