// Which files a folder stands for.
#include "commands/site_pages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/file_write.h"
#include "commands/target_name.h"
#include "engine/error.h"
#include "engine/text.h"

namespace quillmark {

bool HasExtension(std::string_view file_name, const std::vector<std::string>& extensions) {
  const std::string upper = UpperText(file_name);
  for (const std::string& extension : extensions) {
    if (upper.ends_with(UpperText(extension))) return true;
  }
  return false;
}

namespace {

// The pages of the folder `folder` and the folders below it, each named `shown` joined with
// its path and `below` joined with it; a folder that cannot be read, or an entry whose kind
// cannot be told, is a page that failed, so the walk goes on without losing it.
void Walk(const std::filesystem::path& folder, const std::string& shown, const std::string& below,
          const std::vector<std::string>& extensions, std::vector<SitePage>& pages) {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  const auto join = [](const std::string& base, const std::string& name) {
    if (base.empty()) return name;
    return base.ends_with('/') ? base + name : base + "/" + name;
  };
  for (; !error && entries != fs::directory_iterator(); entries.increment(error)) {
    const std::string file_name = entries->path().filename().string();
    const std::string name = (fs::path(shown) / file_name).string();
    std::error_code kind_error;
    const fs::file_type kind = entries->symlink_status(kind_error).type();
    if (kind_error || kind == fs::file_type::unknown) {
      pages.push_back({name, join(below, file_name), "Cannot open file " + name});
    } else if (kind == fs::file_type::directory) {
      Walk(entries->path(), name, join(below, file_name), extensions, pages);
    } else if (kind == fs::file_type::regular && !file_name.starts_with(kTargetPrefix) &&
               !file_name.starts_with(kTemporaryPrefix) && HasExtension(file_name, extensions)) {
      pages.push_back({name, join(below, file_name), {}});
    }
  }
  // A folder that cannot be read must not silently shrink the batch.
  if (error) pages.push_back({shown, below, "Cannot open file " + shown});
}

}  // namespace

std::vector<std::string> CollectPages(const std::string& folder,
                                      const std::vector<std::string>& extensions) {
  std::vector<std::string> names;
  for (SitePage& page : CollectPagesBelow(folder, extensions)) {
    if (!page.error.empty()) throw QuillmarkError(page.error);
    names.push_back(std::move(page.name));
  }
  return names;
}

std::vector<SitePage> CollectPagesBelow(const std::string& folder,
                                        const std::vector<std::string>& extensions) {
  std::vector<SitePage> pages;
  Walk(folder, folder, "", extensions, pages);
  if (pages.size() == 1 && pages.front().name == folder && !pages.front().error.empty()) {
    throw QuillmarkError(pages.front().error);
  }
  std::sort(pages.begin(), pages.end(),
            [](const SitePage& a, const SitePage& b) { return a.name < b.name; });
  return pages;
}

}  // namespace quillmark
