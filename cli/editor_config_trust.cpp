// Looking at the .editorconfig files above a file before the EditorConfig library reads them.
#include "cli/editor_config_trust.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <system_error>

#include "commands/owned_file.h"
#include "engine/line_cut.h"
#include "engine/text.h"

namespace quillmark {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kEditorConfigName = ".editorconfig";

// Only the lines before the first section are read for `root`; a file past this is no root,
// so the folders above it are looked at too.
constexpr std::size_t kPreambleLimit = std::size_t{1} << 20;

std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// Whether the text of an .editorconfig says `root = true` before its first section, as the
// library reads it: names and values in any case, `#` and `;` lines are comments.
bool SaysRoot(std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  bool root = false;
  bool in_preamble = true;
  ForEachTextLine(text, [&](const TextLine& line) {
    const std::string_view trimmed = WithoutMargin(line.line);
    if (!in_preamble || trimmed.empty() || trimmed.front() == '#' || trimmed.front() == ';') {
      return;
    }
    if (trimmed.front() == '[') {
      in_preamble = false;
      return;
    }
    const std::size_t equals = trimmed.find_first_of("=:");
    if (equals == std::string_view::npos) return;
    if (Lower(WithoutMargin(trimmed.substr(0, equals))) == "root") {
      root = Lower(WithoutMargin(trimmed.substr(equals + 1))) == "true";
    }
  });
  return root;
}

}  // namespace

EditorConfigTrust::EditorConfigTrust() {
  std::error_code unknown;
  working_folder_ = fs::current_path(unknown);
}

EditorConfigTrust::Verdict EditorConfigTrust::For(const std::string& file) {
  return Said(OfFolder((working_folder_ / file).lexically_normal().parent_path()).note);
}

EditorConfigTrust::Verdict EditorConfigTrust::Again(const std::string& file) {
  const Folder& folder = OfFolder((working_folder_ / file).lexically_normal().parent_path());
  if (!folder.note.empty()) return Said(folder.note);
  for (const std::string& looked_at : folder.looked_at) {
    if (std::string note = OfAnotherUser(looked_at); !note.empty()) {
      return Said(note);
    }
  }
  return {};
}

EditorConfigTrust::Verdict EditorConfigTrust::Said(const std::string& note) {
  if (note.empty()) return {};
  return {false, said_.insert(note).second ? note : std::string()};
}

std::string EditorConfigTrust::OfAnotherUser(const std::string& candidate) const {
  const std::optional<unsigned long> owner = UntrustedOwner(candidate);
  if (!owner) return {};
  const std::string folder = fs::path(candidate).parent_path().string();
  return "ignoring the EditorConfig settings of the files below " +
         (folder.empty() ? std::string(".") : folder) + ", since " + candidate +
         " belongs to user " + std::to_string(*owner) + ", neither this user nor root";
}

const EditorConfigTrust::Folder& EditorConfigTrust::OfFolder(const fs::path& folder) {
  if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
  const fs::path candidate = folder / kEditorConfigName;
  const std::string shown = candidate.lexically_proximate(working_folder_).string();
  Folder found;
  found.looked_at.push_back(shown);
  bool root = false;
  std::error_code unknown;
  if (fs::exists(fs::symlink_status(candidate, unknown))) {
    found.note = OfAnotherUser(shown);
    if (found.note.empty()) {
      const OwnedFile read = ReadOwnedFile(shown, kPreambleLimit, FileTrust::kOwnUserOrRoot);
      if (read.error.ends_with(" is not a regular file")) {
        found.note = "ignoring the EditorConfig settings of the files below " +
                     folder.lexically_proximate(working_folder_).string() + ", since " + shown +
                     " is not a regular file";
      } else {
        root = read.error.empty() && SaysRoot(read.bytes);
      }
    }
  }
  if (found.note.empty() && !root && folder.has_relative_path()) {
    const Folder& above = OfFolder(folder.parent_path());
    found.note = above.note;
    found.looked_at.insert(found.looked_at.end(), above.looked_at.begin(), above.looked_at.end());
  }
  return folders_.emplace(folder, std::move(found)).first->second;
}

}  // namespace quillmark
