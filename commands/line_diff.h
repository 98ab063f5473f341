// Which lines of two texts an edit script changes: the fewest changes where finding them is
// cheap, a coarser script where the texts differ too much for that.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace quillmark {

/// For each line of two sequences, whether an edit script that turns the first into the
/// second deletes it (`deleted`, one flag per line of the first) or inserts it (`inserted`,
/// one per line of the second). The lines left unflagged are equal in pairs, in order: the
/// common subsequence the script keeps.
struct LineChanges {
  std::vector<bool> deleted;
  std::vector<bool> inserted;
};

/// The changes that turn `before` into `after`, lines compared byte for byte. The script is
/// the shortest (it keeps a longest common subsequence) unless finding it would take too
/// long: where the texts differ by thousands of changes that are not one block, parts of
/// them are marked changed whole instead, so time stays within a fixed bound beyond the
/// linear work. Memory is linear in the number of lines.
[[nodiscard]] LineChanges DiffLines(std::span<const std::string_view> before,
                                    std::span<const std::string_view> after);

}  // namespace quillmark
