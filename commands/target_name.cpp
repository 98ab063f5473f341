// Target names: the source's folder, "beautified ", the source's file name.
#include "commands/target_name.h"

namespace quillmark {

namespace {

// Index just after the last separator of `path`; 0 when it has none.
std::size_t FileNameStart(std::string_view path) {
  for (std::size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i;
  }
  return 0;
}

}  // namespace

bool IsPathSeparator(char c) {
#ifdef _WIN32
  return c == '\\' || c == '/' || c == ':';
#else
  return c == '/';
#endif
}

std::string FolderPart(std::string_view path) {
  return std::string(path.substr(0, FileNameStart(path)));
}

std::string FileNamePart(std::string_view path) {
  return std::string(path.substr(FileNameStart(path)));
}

std::string TargetName(std::string_view source) {
  std::string target = FolderPart(source);
  target += kTargetPrefix;
  target += FileNamePart(source);
  return target;
}

}  // namespace quillmark
