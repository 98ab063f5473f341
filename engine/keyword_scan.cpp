// The keyword scan.
#include "engine/keyword_scan.h"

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

}  // namespace

KeywordScan::KeywordScan(const std::vector<std::string>& closing,
                         const std::vector<std::string>& opening)
    : closing_(closing), opening_(opening) {
  const std::array<const std::vector<std::string>*, 2> lists = {&closing_, &opening_};
  for (std::size_t list = 0; list < 2; ++list) {
    const std::vector<std::string>& entries = *lists[list];
    next_[list].assign(entries.size(), kNotFound);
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
}

KeywordScan::Matches KeywordScan::FirstMatches(std::string_view signature) const {
  const std::array<const std::vector<std::string>*, 2> lists = {&closing_, &opening_};
  std::array<int, 2> best = {kNotFound, kNotFound};
  const std::size_t size = signature.size();
  const char* const text = signature.data();
  // Entry 0 of both lists found: nothing can beat it.
  for (std::size_t at = 0; at < size && (best[0] | best[1]) != 0; ++at) {
    // Most bytes start no entry (with the default lists, all but the word mark do).
    while (!can_start_[static_cast<unsigned char>(text[at])]) {
      if (++at == size) return {best[0], best[1]};
    }
    const Start& start = by_first_[static_cast<unsigned char>(text[at])];
    if (start.single[0] < best[0]) best[0] = start.single[0];
    if (start.single[1] < best[1]) best[1] = start.single[1];
    if (start.table == kNotFound || at + 1 == size) continue;
    const auto& heads =
        by_second_[static_cast<std::size_t>(start.table)][static_cast<unsigned char>(text[at + 1])];
    for (std::size_t list = 0; list < 2; ++list) {
      const std::vector<std::string>& entries = *lists[list];
      // A chain ends in kNotFound, which is never below best.
      for (int i = heads[list]; i < best[list]; i = next_[list][static_cast<std::size_t>(i)]) {
        if (Occurs(entries[static_cast<std::size_t>(i)], text + at, size - at)) {
          best[list] = i;
          break;
        }
      }
    }
  }
  return {best[0], best[1]};
}

}  // namespace quillmark
