// The pages below a folder walked by -r, each opened from that folder without following a
// link, so that a folder swapped for a link after the walk leads nowhere else.
#pragma once

#include <memory>
#include <string>

#include "commands/source_file.h"

namespace quillmark {

/// The folder `folder`, held open for the run: the root its pages are opened beneath. A link
/// given as the folder itself is followed, as the user named it. Throws "Cannot open file
/// NAME" when it cannot be opened.
[[nodiscard]] std::shared_ptr<const OpenFolder> OpenWalkRoot(const std::string& folder);

/// The page `below` ("/" between its parts, none of them "." or "..") of `root`, called
/// `name` in messages: its folder opened beneath `root` with no symbolic link on the way
/// (openat2's RESOLVE_BENEATH and RESOLVE_NO_SYMLINKS where the kernel has them, else one
/// step at a time with O_NOFOLLOW), the page itself then opened from there with O_NOFOLLOW.
/// Throws "Cannot open file NAME" when a step is a link, or gone, or no folder.
[[nodiscard]] SourceFile PageBeneath(const std::shared_ptr<const OpenFolder>& root,
                                     const std::string& below, std::string name);

/// PageBeneath with the folder opened one step at a time, as where the kernel has no
/// openat2; the same refusals.
[[nodiscard]] SourceFile PageBeneathStepwise(const std::shared_ptr<const OpenFolder>& root,
                                             const std::string& below, std::string name);

}  // namespace quillmark
