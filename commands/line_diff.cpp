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
    // Stretches count lines in signed numbers, as the diagonals do.
    const int* a = a_.data();
    const int* b = b_.data();
    while (!pending.empty()) {
      Stretch s = pending.back();
      pending.pop_back();
      while (s.a_lo < s.a_hi && s.b_lo < s.b_hi && a[s.a_lo] == b[s.b_lo]) ++s.a_lo, ++s.b_lo;
      while (s.a_lo < s.a_hi && s.b_lo < s.b_hi && a[s.a_hi - 1] == b[s.b_hi - 1]) {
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

  // One split's search: the stretch's lines and where the diagonals stand in forward_ and
  // backward_ (diagonal k at offset + k).
  struct Frame {
    const int* a;
    const int* b;
    long n;
    long m;
    long offset;
    long length;
    long delta;  // n - m: diagonal k forward meets diagonal delta - k backward
    bool odd;    // the paths meet while searching forward
  };

  // The diagonals of one search that ran off the graph at either end, searched no more.
  struct Edges {
    long start = 0;
    long end = 0;
  };

  // A point on a shortest path through `s` (whose ends differ), strictly inside it; none
  // when `s` is best marked changed whole: one side is empty, or the work is spent.
  std::optional<Point> Split(const Stretch& s);

  // Round `d` of the search from the start (or, kFromEnd, from the end): each of its
  // diagonals followed as far as the lines agree; the point where a path meets the other
  // search's, if one does in this round.
  template <bool kFromEnd>
  std::optional<Point> Round(const Stretch& s, const Frame& f, long d, Edges& edges);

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
  const Frame f{.a = a_.data() + s.a_lo,
                .b = b_.data() + s.b_lo,
                .n = n,
                .m = m,
                .offset = depth + 1,
                .length = 2 * depth + 3,
                .delta = n - m,
                .odd = (n - m) % 2 != 0};
  std::fill_n(forward_.begin(), f.length, -1);
  std::fill_n(backward_.begin(), f.length, -1);
  forward_.data()[f.offset + 1] = 0;
  backward_.data()[f.offset + 1] = 0;
  Edges forward_edges;
  Edges backward_edges;
  for (long d = 0; d < depth && work_left_ > 0; ++d) {
    if (const std::optional<Point> point = Round<false>(s, f, d, forward_edges)) return point;
    if (const std::optional<Point> point = Round<true>(s, f, d, backward_edges)) return point;
  }
  // Cut short: split where the forward search got furthest, so that the part behind the
  // point is found exactly and the rest searched again.
  return FurthestForward(s, f.offset, f.length);
}

template <bool kFromEnd>
std::optional<Point> ScriptSearch::Round(const Stretch& s, const Frame& f, long d, Edges& edges) {
  // Diagonals are signed, and so are their offsets.
  long* mine = (kFromEnd ? backward_ : forward_).data();
  const long* theirs = (kFromEnd ? forward_ : backward_).data();
  const bool meet = f.odd != kFromEnd;
  for (long k = -d + edges.start; k <= d - edges.end; k += 2) {
    const long at = f.offset + k;
    long x = k == -d || (k != d && mine[at - 1] < mine[at + 1]) ? mine[at + 1] : mine[at - 1] + 1;
    long y = x - k;
    const long from = x;
    if constexpr (kFromEnd) {
      while (x < f.n && y < f.m && f.a[f.n - x - 1] == f.b[f.m - y - 1]) ++x, ++y;
    } else {
      while (x < f.n && y < f.m && f.a[x] == f.b[y]) ++x, ++y;
    }
    work_left_ -= 1 + (x - from);
    mine[at] = x;
    if (x > f.n) {
      edges.end += 2;
    } else if (y > f.m) {
      edges.start += 2;
    } else if (meet) {
      const long other = f.offset + f.delta - k;
      if (other >= 0 && other < f.length && theirs[other] != -1 && x + theirs[other] >= f.n) {
        // Where the forward path stands: its own end, or the other search's.
        const long fx = kFromEnd ? theirs[other] : x;
        return Point{s.a_lo + fx, s.b_lo + fx - (kFromEnd ? other - f.offset : k)};
      }
    }
  }
  return std::nullopt;
}

std::optional<Point> ScriptSearch::FurthestForward(const Stretch& s, long offset,
                                                   long length) const {
  const long n = s.a_hi - s.a_lo;
  const long m = s.b_hi - s.b_lo;
  std::optional<Point> best;
  long best_sum = 0;
  for (long at = 0; at < length; ++at) {
    const long x = forward_.data()[at];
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
  for (const int number : a_numbers) in_a[static_cast<std::size_t>(number)] = 1;
  for (std::size_t i = head; i < after.size() - tail; ++i) {
    b_numbers.push_back(
        numbers.try_emplace(after[i], static_cast<int>(numbers.size())).first->second);
    in_b[static_cast<std::size_t>(b_numbers.back())] = 1;
  }
  std::vector<int> a, b;
  std::vector<std::size_t> a_at, b_at;  // where each line searched stands in its side
  for (std::size_t i = 0; i < a_numbers.size(); ++i) {
    if (in_b[static_cast<std::size_t>(a_numbers[i])]) {
      a.push_back(a_numbers[i]);
      a_at.push_back(head + i);
    } else {
      changes.deleted[head + i] = true;
    }
  }
  for (std::size_t i = 0; i < b_numbers.size(); ++i) {
    if (in_a[static_cast<std::size_t>(b_numbers[i])]) {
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
