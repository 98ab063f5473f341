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
  const std::string& note = OfFolder((working_folder_ / file).lexically_normal().parent_path());
  if (note.empty()) return {};
  return {false, said_.insert(note).second ? note : std::string()};
}

const std::string& EditorConfigTrust::OfFolder(const fs::path& folder) {
  if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
  const fs::path candidate = folder / kEditorConfigName;
  const std::string shown = candidate.lexically_proximate(working_folder_).string();
  const std::string below = folder.lexically_proximate(working_folder_).string();
  std::string note;
  bool root = false;
  std::error_code unknown;
  if (fs::exists(fs::symlink_status(candidate, unknown))) {
    const std::string ignoring =
        "ignoring the EditorConfig settings of the files below " + below + ", since " + shown;
    if (const std::optional<unsigned long> owner = UntrustedOwner(shown)) {
      note =
          ignoring + " belongs to user " + std::to_string(*owner) + ", neither this user nor root";
    } else {
      const OwnedFile read = ReadOwnedFile(shown, kPreambleLimit, FileTrust::kOwnUserOrRoot);
      if (read.error.ends_with(" is not a regular file")) {
        note = ignoring + " is not a regular file";
      } else {
        root = read.error.empty() && SaysRoot(read.bytes);
      }
    }
  }
  if (note.empty() && !root && folder.has_relative_path()) note = OfFolder(folder.parent_path());
  return folders_.emplace(folder, std::move(note)).first->second;
}

}  // namespace quillmark
