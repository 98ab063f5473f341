// Which files a folder stands for.
#include "commands/site_pages.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "commands/file_io.h"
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

std::vector<std::string> CollectPages(const std::string& folder,
                                      const std::vector<std::string>& extensions) {
  std::vector<std::string> names;
  for (SitePage& page : CollectPagesBelow(folder, extensions))
    names.push_back(std::move(page.name));
  return names;
}

std::vector<SitePage> CollectPagesBelow(const std::string& folder,
                                        const std::vector<std::string>& extensions) {
  namespace fs = std::filesystem;
  std::vector<SitePage> pages;
  // Each entry's path is the folder's, a separator unless it ends in one, and the rest.
  const std::size_t root_size = fs::path(folder).string().size();
  std::error_code error;
  fs::recursive_directory_iterator walk(folder, error);
  std::string where = folder;  // the entry the walk stands on, named when it fails
  while (!error && walk != fs::recursive_directory_iterator()) {
    where = walk->path().string();
    const std::string file_name = FileNamePart(where);
    std::error_code kind_error;
    if (!file_name.starts_with(kTargetPrefix) && !file_name.starts_with(kTemporaryPrefix) &&
        HasExtension(file_name, extensions) &&
        walk->symlink_status(kind_error).type() == std::filesystem::file_type::regular) {
      std::string below = walk->path().generic_string().substr(root_size);
      below.erase(0, below.find_first_not_of('/'));
      pages.push_back({where, std::move(below)});
    }
    walk.increment(error);
  }
  // A folder that cannot be read must not silently shrink the batch.
  if (error) throw QuillmarkError("Cannot open file " + where);
  std::sort(pages.begin(), pages.end(),
            [](const SitePage& a, const SitePage& b) { return a.name < b.name; });
  return pages;
}

}  // namespace quillmark
