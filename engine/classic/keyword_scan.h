// The keyword scan: the first entry of a closing and of an opening keyword list that occurs
// in a line signature, both found in one pass over the signature.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// Finds, for two keyword lists, the first entry of each (in list order) that occurs in a
/// signature: the same answer as trying every entry with `TextPos(entry, signature) > 0`
/// and stopping at the first hit. It exists for speed: that plain loop, run for both lists
/// on every line, scans the signature once per entry. Here each position of the signature
/// tries only the entries that begin with the two bytes found there (the default entries all
/// begin with the word mark, so one byte alone would tell them apart nowhere), and an entry
/// later in its list than one already found is never tried. Keeps references to both lists:
/// they must outlive the scan and stay unchanged.
class KeywordScan {
 public:
  /// The index that stands for "no entry": greater than every entry's index, so that any
  /// entry found beats it.
  static constexpr int kNotFound = std::numeric_limits<int>::max();

  /// The 0-based index of the first entry of each list that occurs; `kNotFound` for none.
  struct Matches {
    int closing = kNotFound;
    int opening = kNotFound;
  };

  /// An empty entry never occurs.
  KeywordScan(const std::vector<std::string>& closing, const std::vector<std::string>& opening);

  /// `readable_after`: how many bytes past the end of `signature` may be read (none need
  /// be); with 8 or more, entries are compared eight bytes at a time, and with 16 or more
  /// the places where entries may start are found sixteen at a time.
  [[nodiscard]] Matches FirstMatches(std::string_view signature,
                                     std::size_t readable_after = 0) const;

  /// Entry `i` of the opening list; `i` an index that `FirstMatches` gave.
  [[nodiscard]] const std::string& Opening(int i) const {
    return opening_[static_cast<std::size_t>(i)];
  }

 private:
  // What can start at a byte: per list the first one-byte entry that is that byte, and the
  // index of its table of chains by the second byte.
  struct Start {
    std::array<int, 2> single = {kNotFound, kNotFound};
    int table = kNotFound;
  };
  // Per second byte, per list, the first entry of the chain of entries that begin with
  // the two bytes, in list order.
  using Heads = std::array<std::array<int, 2>, 256>;

  void TryAt(const char* text, std::size_t size, std::size_t at, std::size_t readable_after,
             std::array<int, 2>& best) const;

  const std::vector<std::string>& closing_;
  const std::vector<std::string>& opening_;
  std::array<bool, 256> can_start_{};
  int only_start_ = -1;  // the one byte every entry starts with; -1 when there are more or none
  std::array<bool, 256> can_follow_only_start_{};  // second bytes of entries after it
  std::array<Start, 256> by_first_{};
  std::vector<Heads> by_second_;
  std::array<std::vector<int>, 2> next_;  // per list, per entry: the next one in its chain
  // Per list, per entry: its first eight bytes (zero past its end) and which of them count.
  struct Head {
    std::uint64_t bytes = 0;
    std::uint64_t mask = 0;
  };
  std::array<std::vector<Head>, 2> heads_;
};

/// The scan of two lists equal to `closing` and `opening`, built once and shared: a run of many
/// small files with the same lists builds the tables for the first alone. Holds copies of the
/// lists; safe on any thread. The scans of the few lists asked for last are kept.
[[nodiscard]] std::shared_ptr<const KeywordScan> SharedKeywordScan(
    const std::vector<std::string>& closing, const std::vector<std::string>& opening);

}  // namespace quillmark
