// The pages of a folder that a run leaves out: those of a site's .quillmarkignore and those of
// the command line's patterns.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "commands/ignore_rules.h"

namespace quillmark {

/// The name of the ignore file looked for in a page's folder and in the folders above it.
inline constexpr std::string_view kIgnoreFileName = ".quillmarkignore";

/// Leaves out of the pages a folder stands for those that the nearest ignore file above each
/// of them, or the patterns the run was given, name. Each ignore file is read once, each
/// folder looked at once, however many pages share them.
class PageFilter {
 public:
  /// `excluded`: patterns as lines of an ignore file, matched against each page's path below
  /// the folder it was found in; with `ignore_files`, each page's nearest `.quillmarkignore`
  /// (in its folder or a folder above it) applies too, its patterns against the page's path
  /// below the ignore file's folder.
  PageFilter(const std::vector<std::string>& excluded, bool ignore_files);

  /// `pages`, the files found below `folder` (each `folder` joined with its path below it),
  /// without those left out, in their order. Throws "Cannot open file NAME" when an ignore
  /// file cannot be read.
  [[nodiscard]] std::vector<std::string> Kept(const std::string& folder,
                                              std::vector<std::string> pages);

 private:
  struct IgnoreFile {
    std::filesystem::path folder;  ///< where its patterns' paths begin
    IgnoreRules rules;
  };

  // The nearest ignore file at or above `folder` (absolute and normal); null when none is.
  const IgnoreFile* Nearest(const std::filesystem::path& folder);

  IgnoreRules excluded_;
  bool ignore_files_;
  std::filesystem::path working_folder_;
  std::map<std::filesystem::path, const IgnoreFile*> nearest_;
  std::map<std::filesystem::path, IgnoreFile> files_;
};

}  // namespace quillmark
