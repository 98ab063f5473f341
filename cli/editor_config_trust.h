// Whether the .editorconfig files the EditorConfig library would read for a file are all of
// this user or root, since the library opens them itself, trusting any.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace quillmark {

/// The .editorconfig files above the files of one run, each folder looked at once however
/// many files share it.
class EditorConfigTrust {
 public:
  EditorConfigTrust();

  /// What looking at the files above one file gave.
  struct Verdict {
    bool trusted = true;
    std::string note;  ///< why not, naming the file; given the first time only
  };

  /// Trusted when every `.editorconfig` in the folder of `file` and the folders above it, up
  /// to one that says `root = true`, is a regular file of this user or root (a link judged
  /// by its own owner and its target's); else the note names the nearest that is not and
  /// says that the EditorConfig settings of the files below its folder are ignored. Names
  /// are shown from the working folder.
  [[nodiscard]] Verdict For(const std::string& file);

 private:
  // What UntrustedFor says of the files of `folder` (absolute and normal).
  const std::string& OfFolder(const std::filesystem::path& folder);

  std::filesystem::path working_folder_;
  std::map<std::filesystem::path, std::string> folders_;
  std::set<std::string> said_;
};

}  // namespace quillmark
