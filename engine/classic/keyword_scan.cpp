// The keyword scan.
#include "engine/classic/keyword_scan.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quillmark {

namespace {

// Whether `entry`, whose first two bytes are known to match, stands at `text`.
bool Occurs(const std::string& entry, const char* text, std::size_t left) {
  const std::size_t size = entry.size();
  if (size > left) return false;
  for (std::size_t k = 2; k < size; ++k) {
    if (entry[k] != text[k]) return false;
  }
  return true;
}

std::uint64_t Load8(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

KeywordScan::KeywordScan(const std::vector<std::string>& closing,
                         const std::vector<std::string>& opening)
    : closing_(closing), opening_(opening) {
  const std::array<const std::vector<std::string>*, 2> lists = {&closing_, &opening_};
  for (std::size_t list = 0; list < 2; ++list) {
    const std::vector<std::string>& entries = *lists[list];
    next_[list].assign(entries.size(), kNotFound);
    heads_[list].resize(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
      char bytes[8] = {};
      char mask[8] = {};
      for (std::size_t k = 0; k < entries[i].size() && k < 8; ++k) {
        bytes[k] = entries[i][k];
        mask[k] = '\xFF';
      }
      heads_[list][i] = {Load8(bytes), Load8(mask)};
    }
    // Chain from the back so that every chain runs in list order.
    for (std::size_t i = entries.size(); i-- > 0;) {
      const std::string& entry = entries[i];
      if (entry.empty()) continue;
      const auto first = static_cast<unsigned char>(entry[0]);
      Start& start = by_first_[first];
      can_start_[first] = true;
      if (entry.size() == 1) {
        start.single[list] = static_cast<int>(i);
        continue;
      }
      if (start.table == kNotFound) {
        start.table = static_cast<int>(by_second_.size());
        by_second_.emplace_back();
        for (auto& heads : by_second_.back()) heads.fill(kNotFound);
      }
      int& head = by_second_[static_cast<std::size_t>(start.table)]
                            [static_cast<unsigned char>(entry[1])][list];
      next_[list][i] = head;
      head = static_cast<int>(i);
    }
  }
  for (int c = 0; c < 256; ++c) {
    if (!can_start_[static_cast<std::size_t>(c)]) continue;
    only_start_ = only_start_ == -1 ? c : -2;
  }
  if (only_start_ < 0) only_start_ = -1;
  // A one-byte entry of that byte matches wherever it stands, whatever follows.
  if (only_start_ >= 0) {
    const Start& start = by_first_[static_cast<std::size_t>(only_start_)];
    const bool single = start.single[0] != kNotFound || start.single[1] != kNotFound;
    for (std::size_t c = 0; c < 256; ++c) {
      can_follow_only_start_[c] =
          single || (start.table != kNotFound &&
                     (by_second_[static_cast<std::size_t>(start.table)][c][0] != kNotFound ||
                      by_second_[static_cast<std::size_t>(start.table)][c][1] != kNotFound));
    }
  }
}

void KeywordScan::TryAt(const char* text, std::size_t size, std::size_t at,
                        std::size_t readable_after, std::array<int, 2>& best) const {
  const std::array<const std::vector<std::string>*, 2> lists = {&closing_, &opening_};
  const Start& start = by_first_[static_cast<unsigned char>(text[at])];
  if (start.single[0] < best[0]) best[0] = start.single[0];
  if (start.single[1] < best[1]) best[1] = start.single[1];
  if (start.table == kNotFound || at + 1 == size) return;
  const auto& heads =
      by_second_[static_cast<std::size_t>(start.table)][static_cast<unsigned char>(text[at + 1])];
  for (std::size_t list = 0; list < 2; ++list) {
    const std::vector<std::string>& entries = *lists[list];
    // A chain ends in kNotFound, which is never below best.
    const Head* const list_heads = heads_[list].data();
    const int* const list_next = next_[list].data();
    if (size - at + readable_after >= 8) {
      // Most entries are eight bytes or shorter: one comparison each.
      const std::uint64_t here = Load8(text + at);
      for (int i = heads[list]; i < best[list]; i = list_next[i]) {
        const Head& head = list_heads[i];
        if ((here & head.mask) != head.bytes) continue;
        const std::string& entry = entries[static_cast<std::size_t>(i)];
        if (entry.size() <= size - at &&
            (entry.size() <= 8 ||
             std::memcmp(entry.data() + 8, text + at + 8, entry.size() - 8) == 0)) {
          best[list] = i;
          break;
        }
      }
      continue;
    }
    for (int i = heads[list]; i < best[list]; i = list_next[i]) {
      if (Occurs(entries[static_cast<std::size_t>(i)], text + at, size - at)) {
        best[list] = i;
        break;
      }
    }
  }
}

KeywordScan::Matches KeywordScan::FirstMatches(std::string_view signature,
                                               std::size_t readable_after) const {
  std::array<int, 2> best = {kNotFound, kNotFound};
  const std::size_t size = signature.size();
  const char* const text = signature.data();
#if defined(__SSE2__)
  // With one byte that starts every entry (the word mark, for the default lists), its
  // places are found sixteen bytes at a time.
  if (only_start_ >= 0 && readable_after >= 16) {
    const __m128i start = _mm_set1_epi8(static_cast<char>(only_start_));
    for (std::size_t block = 0; block < size; block += 16) {
      auto mask = static_cast<unsigned>(_mm_movemask_epi8(
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + block)), start)));
      if (size - block < 16) mask &= (1u << (size - block)) - 1;
      for (; mask != 0; mask &= mask - 1) {
        const std::size_t at = block + static_cast<std::size_t>(__builtin_ctz(mask));
        // Most words begin no entry: their first letter tells.
        if (at + 1 < size && !can_follow_only_start_[static_cast<unsigned char>(text[at + 1])]) {
          continue;
        }
        TryAt(text, size, at, readable_after, best);
        // Entry 0 of both lists found: nothing can beat it.
        if ((best[0] | best[1]) == 0) return {best[0], best[1]};
      }
    }
    return {best[0], best[1]};
  }
#endif
  for (std::size_t at = 0; at < size && (best[0] | best[1]) != 0; ++at) {
    // Most bytes start no entry (with the default lists, all but the word mark do).
    while (!can_start_[static_cast<unsigned char>(text[at])]) {
      if (++at == size) return {best[0], best[1]};
    }
    TryAt(text, size, at, readable_after, best);
  }
  return {best[0], best[1]};
}

namespace {

// A scan with the lists it refers to, which never move.
struct OwnedScan {
  OwnedScan(const std::vector<std::string>& closing_list,
            const std::vector<std::string>& opening_list)
      : closing(closing_list), opening(opening_list), scan(closing, opening) {}
  std::vector<std::string> closing;
  std::vector<std::string> opening;
  KeywordScan scan;
};

}  // namespace

std::shared_ptr<const KeywordScan> SharedKeywordScan(const std::vector<std::string>& closing,
                                                     const std::vector<std::string>& opening) {
  // Settings files may give a folder lists of its own; most runs have one pair.
  constexpr std::size_t kKept = 8;
  static std::mutex guard;
  static std::vector<std::shared_ptr<const OwnedScan>> kept;
  const std::lock_guard<std::mutex> lock(guard);
  const auto found = std::find_if(kept.begin(), kept.end(), [&](const auto& owned) {
    return owned->closing == closing && owned->opening == opening;
  });
  std::shared_ptr<const OwnedScan> owned;
  if (found != kept.end()) {
    owned = *found;
    kept.erase(found);
  } else {
    owned = std::make_shared<const OwnedScan>(closing, opening);
    if (kept.size() == kKept) kept.erase(kept.begin());
  }
  kept.push_back(owned);  // the latest last
  return {owned, &owned->scan};
}

}  // namespace quillmark
