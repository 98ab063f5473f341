// The pages of a folder that a run leaves out: those of a site's .quillmarkignore files and
// those of the command line's patterns.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ignore_rules.h"
#include "commands/owned_file.h"

namespace quillmark {

/// The name of the ignore files looked for in a page's folder and in the folders above it.
inline constexpr std::string_view kIgnoreFileName = ".quillmarkignore";

/// The most bytes an ignore file may hold, as for a settings file.
inline constexpr std::size_t kIgnoreFileLimit = std::size_t{64} << 10;

/// Leaves out of the pages a folder stands for those that the ignore files above them, or
/// the patterns the run was given, name. Each ignore file is read once, each folder looked at
/// once, however many pages share them.
class PageFilter {
 public:
  /// True for a folder above which no ignore file applies.
  using TopTest = std::function<bool(const std::filesystem::path& folder)>;

  /// `excluded`: patterns as lines of an ignore file, matched against each page's path below
  /// the folder it was found in. With `ignore_files`, the `.quillmarkignore` files in each
  /// page's folder and the folders above it apply too, up to the root of the file system or
  /// a folder for which `top` is true, as git's ignore files do: each one's patterns match
  /// the paths below its own folder, and of the files whose patterns match a name the
  /// nearest decides.
  PageFilter(const std::vector<std::string>& excluded, bool ignore_files, TopTest top = {});

  /// `pages`, the files found below `folder` (each `folder` joined with its path below it),
  /// without those left out, in their order. An ignore file (or a link of that name) of
  /// neither this user nor root is passed over, with a note. Throws "Cannot open file NAME",
  /// "NAME is not a regular file" or "NAME is larger than 64 KiB" when one cannot be read.
  [[nodiscard]] std::vector<std::string> Kept(const std::string& folder,
                                              std::vector<std::string> pages);

  /// The notes said of the ignore files looked at since the last call, each once.
  [[nodiscard]] std::vector<std::string> TakeNotes();

 private:
  struct IgnoreFile {
    std::filesystem::path folder;  ///< where its patterns' paths begin
    IgnoreRules rules;
  };
  using Stack = std::vector<const IgnoreFile*>;

  // The ignore files at and above `folder` (absolute and normal), the nearest first.
  const Stack& StackOf(const std::filesystem::path& folder);
  // Whether the ignore files leave out the file or folder `path` (absolute and normal) itself,
  // without looking at the folders it lies in.
  bool LeftOut(const std::filesystem::path& path, bool folder);
  // Whether the ignore files leave out the folder `folder` or one it lies in.
  bool FolderLeftOut(const std::filesystem::path& folder);

  IgnoreRules excluded_;
  bool ignore_files_;
  TopTest top_;
  std::filesystem::path working_folder_;
  std::map<std::filesystem::path, Stack> stacks_;
  std::map<std::filesystem::path, IgnoreFile> files_;
  std::map<std::filesystem::path, bool> folders_left_out_;
  std::vector<std::string> notes_;
};

}  // namespace quillmark
