// The pages a folder of a site stands for.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// The endings of the files a folder of a Classic ASP site is beautified for: its pages, its
/// application file, its include files and its scripts.
inline const std::vector<std::string> kSiteExtensions = {".asp", ".asa",  ".inc",
                                                         ".htm", ".html", ".vbs"};

/// True when `file_name` ends in one of `extensions` (each with its dot), in any letter case.
[[nodiscard]] bool HasExtension(std::string_view file_name,
                                const std::vector<std::string>& extensions);

/// The regular files below `folder`, in every depth, neither reached through a symbolic link
/// nor one themselves (as find(1) walks, so that nothing outside the folder is taken and no
/// file twice), whose names end in one of `extensions`
/// (HasExtension) and do not begin with "beautified " (earlier results) or with the
/// temporary files' prefix, sorted by their full names byte by byte. Each name is `folder`
/// joined with the path below it. Throws "Cannot open file NAME" when `folder`, a folder
/// below it or an entry of one cannot be read.
[[nodiscard]] std::vector<std::string> CollectPages(
    const std::string& folder, const std::vector<std::string>& extensions = kSiteExtensions);

/// A page CollectPagesBelow found: its name as CollectPages gives it, and its path below
/// the folder, "/" between its parts; or a folder or entry below it that could not be read.
struct SitePage {
  std::string name;
  std::string below;
  std::string error;  ///< when it could not be read: "Cannot open file NAME"
};

/// The pages CollectPages gives, in its order, each with its path below `folder`, from
/// which PageBeneath opens it. A folder below that cannot be read (one that can be listed
/// but not entered, one deeper than the system's longest path) or an entry whose kind
/// cannot be told is an entry of its own, with its error, in its place, and the walk goes
/// on. Throws "Cannot open file NAME" when `folder` itself cannot be read.
[[nodiscard]] std::vector<SitePage> CollectPagesBelow(
    const std::string& folder, const std::vector<std::string>& extensions = kSiteExtensions);

}  // namespace quillmark
