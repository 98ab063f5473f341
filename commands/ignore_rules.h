// Patterns that leave files out of a folder's pages, written as git's ignore files write them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// True when `pattern` matches all of `path`, as git matches an ignore pattern: `*` stands
/// for any run of characters but "/", `?` for one character but "/", `[a-z]`, `[!0-9]` and
/// `[^0-9]` for one of a set (never "/"), a backslash takes the next character as it is; `**`
/// between slashes, or at either end next to one, stands for any number of folders (none
/// too). Exact and case-sensitive. A `[` without its `]` matches nothing.
[[nodiscard]] bool GlobMatches(std::string_view pattern, std::string_view path);

/// The patterns of one ignore file, or of the command line, for the files below one folder.
class IgnoreRules {
 public:
  IgnoreRules() = default;

  /// The rules of `text`, one pattern a line (lines end at LF, CR LF or a lone CR), as git's
  /// ignore files take them: an empty line and one that begins with `#` give none, blanks at
  /// the end are no part of a pattern unless a backslash keeps one, `!` in front takes back
  /// what an earlier pattern left out, `/` at the end matches folders alone, and a pattern
  /// with a `/` elsewhere is matched against the whole path below the folder, any other
  /// against the name alone, in any depth. `\#` and `\!` begin a pattern with that character.
  explicit IgnoreRules(std::string_view text);

  /// One more pattern, written as one line of an ignore file; later ones win.
  void Add(std::string_view line);

  /// True when no pattern was given.
  [[nodiscard]] bool Empty() const { return rules_.empty(); }

  /// True when the file `path` ("/" between its parts, below the rules' folder) is left out:
  /// one of the folders it lies in is, or, when none is, the file itself is. Of the patterns
  /// that match a name, the last decides; a file in a folder left out cannot be taken back.
  [[nodiscard]] bool Ignores(std::string_view path) const;

  /// What the last pattern that matches the file or folder `path` (as for Ignores) says:
  /// true when it leaves it out, false when it takes it back; none when none matches. The
  /// folders `path` lies in are not looked at.
  [[nodiscard]] std::optional<bool> Verdict(std::string_view path, bool folder) const;

 private:
  struct Rule {
    std::string pattern;
    bool negated = false;
    bool folders_only = false;
    bool whole_path = false;
  };

  std::vector<Rule> rules_;
};

}  // namespace quillmark
