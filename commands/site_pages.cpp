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

std::vector<std::string> CollectPages(const std::string& folder,
                                      const std::vector<std::string>& extensions) {
  namespace fs = std::filesystem;
  std::vector<std::string> pages;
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
      pages.push_back(where);
    }
    walk.increment(error);
  }
  // A folder that cannot be read must not silently shrink the batch.
  if (error) throw QuillmarkError("Cannot open file " + where);
  std::sort(pages.begin(), pages.end());
  return pages;
}

}  // namespace quillmark
