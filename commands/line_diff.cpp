// Shortest edit scripts between sequences of lines: Myers' search from both ends at once, in
// linear space, after the lines that only one side has are set aside, with a bound on the
// work past which a stretch is marked changed whole.
#include "commands/line_diff.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

namespace quillmark {

namespace {

// What one search from both ends may take (diagonal steps and lines compared, about) before
// it settles for the furthest point it reached, and what all of them together may take
// before every stretch left is marked changed whole: about a second at worst.
constexpr long long kSearchWork = 1LL << 22;
constexpr long long kTotalWork = 1LL << 28;
constexpr long kLeastDepth = 64;  // the search depth kept however long the stretch

// A stretch still to compare: lines [a_lo, a_hi) of one side against [b_lo, b_hi).
struct Stretch {
  long a_lo, a_hi, b_lo, b_hi;
};

// A point of the edit graph: a lines of one side and b of the other behind it.
struct Point {
  long a, b;
};

// The edit script between two sequences of line numbers (equal lines, equal numbers).
class ScriptSearch {
 public:
  ScriptSearch(const std::vector<int>& a, const std::vector<int>& b)
      : a_(a),
        b_(b),
        a_changed_(a.size()),
        b_changed_(b.size()),
        forward_(a.size() + b.size() + 8),
        backward_(a.size() + b.size() + 8) {}

  // Flags every line that the script changes.
  void Run() {
    std::vector<Stretch> pending = {
        {0, static_cast<long>(a_.size()), 0, static_cast<long>(b_.size())}};
    while (!pending.empty()) {
      Stretch s = pending.back();
      pending.pop_back();
      while (s.a_lo < s.a_hi && s.b_lo < s.b_hi && a_[s.a_lo] == b_[s.b_lo]) ++s.a_lo, ++s.b_lo;
      while (s.a_lo < s.a_hi && s.b_lo < s.b_hi && a_[s.a_hi - 1] == b_[s.b_hi - 1]) {
        --s.a_hi, --s.b_hi;
      }
      const std::optional<Point> split = Split(s);
      if (!split) {
        MarkWhole(s);
        continue;
      }
      pending.push_back({split->a, s.a_hi, split->b, s.b_hi});
      pending.push_back({s.a_lo, split->a, s.b_lo, split->b});
    }
  }

  [[nodiscard]] const std::vector<bool>& AChanged() const { return a_changed_; }
  [[nodiscard]] const std::vector<bool>& BChanged() const { return b_changed_; }

 private:
  void MarkWhole(const Stretch& s) {
    std::fill(a_changed_.begin() + s.a_lo, a_changed_.begin() + s.a_hi, true);
    std::fill(b_changed_.begin() + s.b_lo, b_changed_.begin() + s.b_hi, true);
  }

  // A point on a shortest path through `s` (whose ends differ), strictly inside it; none
  // when `s` is best marked changed whole: one side is empty, or the work is spent.
  std::optional<Point> Split(const Stretch& s);

  // The furthest point the forward search reached, strictly inside `s`.
  std::optional<Point> FurthestForward(const Stretch& s, long offset, long length) const;

  const std::vector<int>& a_;
  const std::vector<int>& b_;
  std::vector<bool> a_changed_;
  std::vector<bool> b_changed_;
  std::vector<long> forward_;   // furthest a reached on each diagonal from the start
  std::vector<long> backward_;  // the same from the end, counted backwards
  long long work_left_ = kTotalWork;
};

std::optional<Point> ScriptSearch::Split(const Stretch& s) {
  const long n = s.a_hi - s.a_lo;
  const long m = s.b_hi - s.b_lo;
  if (n == 0 || m == 0 || work_left_ <= 0) return std::nullopt;
  const long most = (n + m + 1) / 2;
  const long depth =
      std::min(most, std::max(kLeastDepth, static_cast<long>(kSearchWork / (n + m))));
  const long offset = depth + 1;
  const long length = 2 * depth + 3;
  std::fill_n(forward_.begin(), length, -1);
  std::fill_n(backward_.begin(), length, -1);
  forward_[offset + 1] = 0;
  backward_[offset + 1] = 0;
  const long delta = n - m;
  const bool odd = delta % 2 != 0;  // the paths meet while searching forward
  const int* a = a_.data() + s.a_lo;
  const int* b = b_.data() + s.b_lo;
  long k1_start = 0, k1_end = 0, k2_start = 0, k2_end = 0;  // diagonals run off the graph
  for (long d = 0; d < depth && work_left_ > 0; ++d) {
    for (long k1 = -d + k1_start; k1 <= d - k1_end; k1 += 2) {
      const long at = offset + k1;
      long x = k1 == -d || (k1 != d && forward_[at - 1] < forward_[at + 1]) ? forward_[at + 1]
                                                                            : forward_[at - 1] + 1;
      long y = x - k1;
      const long from = x;
      while (x < n && y < m && a[x] == b[y]) ++x, ++y;
      work_left_ -= 1 + (x - from);
      forward_[at] = x;
      if (x > n) {
        k1_end += 2;
      } else if (y > m) {
        k1_start += 2;
      } else if (odd) {
        const long other = offset + delta - k1;
        if (other >= 0 && other < length && backward_[other] != -1 && x >= n - backward_[other]) {
          return Point{s.a_lo + x, s.b_lo + y};
        }
      }
    }
    for (long k2 = -d + k2_start; k2 <= d - k2_end; k2 += 2) {
      const long at = offset + k2;
      long x = k2 == -d || (k2 != d && backward_[at - 1] < backward_[at + 1])
                   ? backward_[at + 1]
                   : backward_[at - 1] + 1;
      long y = x - k2;
      const long from = x;
      while (x < n && y < m && a[n - x - 1] == b[m - y - 1]) ++x, ++y;
      work_left_ -= 1 + (x - from);
      backward_[at] = x;
      if (x > n) {
        k2_end += 2;
      } else if (y > m) {
        k2_start += 2;
      } else if (!odd) {
        const long other = offset + delta - k2;
        if (other >= 0 && other < length && forward_[other] != -1) {
          const long fx = forward_[other];
          const long fy = fx - (other - offset);
          if (fx >= n - x) return Point{s.a_lo + fx, s.b_lo + fy};
        }
      }
    }
  }
  // Cut short: split where the forward search got furthest, so that the part behind the
  // point is found exactly and the rest searched again.
  return FurthestForward(s, offset, length);
}

std::optional<Point> ScriptSearch::FurthestForward(const Stretch& s, long offset,
                                                   long length) const {
  const long n = s.a_hi - s.a_lo;
  const long m = s.b_hi - s.b_lo;
  std::optional<Point> best;
  long best_sum = 0;
  for (long at = 0; at < length; ++at) {
    const long x = forward_[at];
    const long y = x - (at - offset);
    if (x < 0 || x > n || y < 0 || y > m || x + y <= best_sum || (x == n && y == m)) continue;
    best = Point{s.a_lo + x, s.b_lo + y};
    best_sum = x + y;
  }
  return best;
}

}  // namespace

LineChanges DiffLines(std::span<const std::string_view> before,
                      std::span<const std::string_view> after) {
  LineChanges changes{std::vector<bool>(before.size()), std::vector<bool>(after.size())};
  std::size_t head = 0;
  while (head < before.size() && head < after.size() && before[head] == after[head]) ++head;
  std::size_t tail = 0;
  while (tail < before.size() - head && tail < after.size() - head &&
         before[before.size() - 1 - tail] == after[after.size() - 1 - tail]) {
    ++tail;
  }
  // Equal lines get equal numbers; a line only one side has can pair with nothing, so it is
  // changed at once and left out of the search, which keeps the search short when most
  // lines change.
  std::unordered_map<std::string_view, int> numbers;
  std::vector<int> a_numbers, b_numbers;
  for (std::size_t i = head; i < before.size() - tail; ++i) {
    a_numbers.push_back(
        numbers.try_emplace(before[i], static_cast<int>(numbers.size())).first->second);
  }
  std::vector<char> in_b(numbers.size() + after.size(), 0);
  std::vector<char> in_a(in_b.size(), 0);
  for (const int number : a_numbers) in_a[number] = 1;
  for (std::size_t i = head; i < after.size() - tail; ++i) {
    b_numbers.push_back(
        numbers.try_emplace(after[i], static_cast<int>(numbers.size())).first->second);
    in_b[b_numbers.back()] = 1;
  }
  std::vector<int> a, b;
  std::vector<std::size_t> a_at, b_at;  // where each line searched stands in its side
  for (std::size_t i = 0; i < a_numbers.size(); ++i) {
    if (in_b[a_numbers[i]]) {
      a.push_back(a_numbers[i]);
      a_at.push_back(head + i);
    } else {
      changes.deleted[head + i] = true;
    }
  }
  for (std::size_t i = 0; i < b_numbers.size(); ++i) {
    if (in_a[b_numbers[i]]) {
      b.push_back(b_numbers[i]);
      b_at.push_back(head + i);
    } else {
      changes.inserted[head + i] = true;
    }
  }
  ScriptSearch search(a, b);
  search.Run();
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (search.AChanged()[i]) changes.deleted[a_at[i]] = true;
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (search.BChanged()[i]) changes.inserted[b_at[i]] = true;
  }
  return changes;
}

}  // namespace quillmark
