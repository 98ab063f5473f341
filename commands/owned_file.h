// Reading a small file a run finds for itself in the folders above a page (a settings file,
// an ignore file), trusting it only as git trusts a repository.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace quillmark {

/// Which of the files a run looks for it reads: any it is given, or, when it looks for them
/// itself, only those of its own user or of root, so that a file another user planted in a
/// shared folder changes nothing.
enum class FileTrust { kAny, kOwnUserOrRoot };

/// What reading one such file gave: its bytes, or why it was refused or passed over.
struct OwnedFile {
  std::string bytes;
  std::string error;  ///< empty when the file was read; else the message, which names it
  std::string note;   ///< when it was passed over for its owner: why, naming it
};

/// The user the file `name` belongs to when that is neither this user nor root; none when it
/// is missing, of this user or of root, or on a system without owners. A link is judged by
/// its own owner first, then by its target's.
[[nodiscard]] std::optional<unsigned long> UntrustedOwner(const std::string& name);

/// The bytes of the file `name`, at most `limit` of them. Only a regular file is read,
/// opened without waiting (a FIFO never holds the run) and told by the open file itself;
/// refused with "Cannot open file NAME", "NAME is not a regular file" or "NAME is larger
/// than L KiB". Under kOwnUserOrRoot a file, or a link of that name, that belongs to neither
/// this user nor root is not read: no bytes and no error then, and `note` says why.
[[nodiscard]] OwnedFile ReadOwnedFile(const std::string& name, std::size_t limit, FileTrust trust);

}  // namespace quillmark
