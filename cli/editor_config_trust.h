// Whether the .editorconfig files the EditorConfig library would read for a file are all of
// this user or root, since the library opens them itself, trusting any.
#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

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

  /// For again, after the library read the files, without what was kept of the folders:
  /// an `.editorconfig` another user made in one of them since For looked is found. Costs
  /// one look at each of those folders.
  [[nodiscard]] Verdict Again(const std::string& file);

 private:
  // What was found of one folder (absolute and normal).
  struct Folder {
    std::string note;                    // empty when its files may be read
    std::vector<std::string> looked_at;  // the .editorconfig names of it and those above it,
                                         // up to a root
  };

  const Folder& OfFolder(const std::filesystem::path& folder);
  // The note on `candidate` of another user, as the note names it; empty when it is not.
  std::string OfAnotherUser(const std::string& candidate) const;
  Verdict Said(const std::string& note);

  std::filesystem::path working_folder_;
  std::map<std::filesystem::path, Folder> folders_;
  std::set<std::string> said_;
};

}  // namespace quillmark
