// Finding each page's ignore file, upwards from its folder, and the pages it leaves out.
#include "commands/page_filter.h"

#include <system_error>

#include "engine/file_bytes.h"

namespace quillmark {

namespace fs = std::filesystem;

PageFilter::PageFilter(const std::vector<std::string>& excluded, bool ignore_files)
    : ignore_files_(ignore_files) {
  for (const std::string& pattern : excluded) excluded_.Add(pattern);
  std::error_code unknown;
  working_folder_ = fs::current_path(unknown);
}

std::vector<std::string> PageFilter::Kept(const std::string& folder,
                                          std::vector<std::string> pages) {
  if (excluded_.Empty() && !ignore_files_) return pages;
  std::vector<std::string> kept;
  for (std::string& page : pages) {
    const fs::path absolute = (working_folder_ / page).lexically_normal();
    if (!excluded_.Empty() &&
        excluded_.Ignores(fs::path(page).lexically_relative(folder).generic_string())) {
      continue;
    }
    if (ignore_files_) {
      const IgnoreFile* file = Nearest(absolute.parent_path());
      if (file != nullptr &&
          file->rules.Ignores(absolute.lexically_relative(file->folder).generic_string())) {
        continue;
      }
    }
    kept.push_back(std::move(page));
  }
  return kept;
}

const PageFilter::IgnoreFile* PageFilter::Nearest(const fs::path& folder) {
  std::vector<fs::path> passed;  // folders without a file of their own, below the one found
  fs::path at = folder;
  const IgnoreFile* found = nullptr;
  while (true) {
    if (const auto known = nearest_.find(at); known != nearest_.end()) {
      found = known->second;
      break;
    }
    const fs::path candidate = at / kIgnoreFileName;
    std::error_code unknown;
    if (fs::exists(candidate, unknown) && !fs::is_directory(candidate, unknown)) {
      const std::string bytes =
          ReadFileBytes(candidate.lexically_proximate(working_folder_).string());
      found = &files_.try_emplace(at, IgnoreFile{at, IgnoreRules(bytes)}).first->second;
      nearest_[at] = found;
      break;
    }
    passed.push_back(at);
    if (!at.has_relative_path()) break;  // the root: nowhere further up
    at = at.parent_path();
  }
  for (const fs::path& below : passed) nearest_[below] = found;
  return found;
}

}  // namespace quillmark
