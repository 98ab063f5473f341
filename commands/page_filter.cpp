// Finding the ignore files above each page, and the pages they leave out.
#include "commands/page_filter.h"

#include <system_error>
#include <utility>

#include "engine/error.h"

namespace quillmark {

namespace fs = std::filesystem;

PageFilter::PageFilter(const std::vector<std::string>& excluded, bool ignore_files, TopTest top)
    : ignore_files_(ignore_files), top_(std::move(top)) {
  for (const std::string& pattern : excluded) excluded_.Add(pattern);
  std::error_code unknown;
  working_folder_ = fs::current_path(unknown);
}

std::vector<std::string> PageFilter::Kept(const std::string& folder,
                                          std::vector<std::string> pages) {
  if (excluded_.Empty() && !ignore_files_) return pages;
  std::vector<std::string> kept;
  for (std::string& page : pages) {
    if (!excluded_.Empty() &&
        excluded_.Ignores(fs::path(page).lexically_relative(folder).generic_string())) {
      continue;
    }
    if (ignore_files_) {
      const fs::path absolute = (working_folder_ / page).lexically_normal();
      if (FolderLeftOut(absolute.parent_path()) || LeftOut(absolute, false)) continue;
    }
    kept.push_back(std::move(page));
  }
  return kept;
}

std::vector<std::string> PageFilter::TakeNotes() { return std::exchange(notes_, {}); }

const PageFilter::Stack& PageFilter::StackOf(const fs::path& folder) {
  if (const auto known = stacks_.find(folder); known != stacks_.end()) return known->second;
  Stack stack;
  const fs::path candidate = folder / kIgnoreFileName;
  std::error_code unknown;
  // Only a regular file is an ignore file (a FIFO would hold the run up for ever); one of
  // another user, or a link of that name, is passed over with a note, judged by its owner
  // before it is followed.
  const std::string shown = candidate.lexically_proximate(working_folder_).string();
  if (fs::is_regular_file(candidate, unknown) || UntrustedOwner(shown)) {
    OwnedFile read = ReadOwnedFile(shown, kIgnoreFileLimit, FileTrust::kOwnUserOrRoot);
    if (!read.error.empty()) throw QuillmarkError(read.error);
    if (!read.note.empty()) {
      notes_.push_back(std::move(read.note));
    } else {
      stack.push_back(
          &files_.try_emplace(folder, IgnoreFile{folder, IgnoreRules(read.bytes)}).first->second);
    }
  }
  if (folder.has_relative_path() && !(top_ && top_(folder))) {
    const Stack& above = StackOf(folder.parent_path());
    stack.insert(stack.end(), above.begin(), above.end());
  }
  return stacks_.emplace(folder, std::move(stack)).first->second;
}

bool PageFilter::LeftOut(const fs::path& path, bool folder) {
  for (const IgnoreFile* file : StackOf(path.parent_path())) {
    const std::string below = path.lexically_relative(file->folder).generic_string();
    if (const std::optional<bool> verdict = file->rules.Verdict(below, folder)) return *verdict;
  }
  return false;
}

bool PageFilter::FolderLeftOut(const fs::path& folder) {
  // The root lies in no folder, and nothing above a top folder applies to it.
  if (!folder.has_relative_path() || (top_ && top_(folder))) return false;
  if (const auto known = folders_left_out_.find(folder); known != folders_left_out_.end()) {
    return known->second;
  }
  // A folder with no ignore file above it is left out by none, nor is any folder above it.
  const bool left_out = !StackOf(folder.parent_path()).empty() &&
                        (FolderLeftOut(folder.parent_path()) || LeftOut(folder, true));
  folders_left_out_.emplace(folder, left_out);
  return left_out;
}

}  // namespace quillmark
