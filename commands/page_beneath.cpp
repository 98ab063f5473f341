// Opening a page's folder beneath the walk's root, step by step or in one call.
#include "commands/page_beneath.h"

#include <algorithm>
#include <cerrno>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/openat2.h>
#include <sys/syscall.h>
#endif
#endif

#include "engine/error.h"

namespace quillmark {

namespace {

#ifndef _WIN32
#ifdef O_PATH
constexpr int kFolderFlags = O_PATH | O_DIRECTORY | O_CLOEXEC;
#else
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;
#endif

// The folder `path` beneath `root` in one call; -1 with errno ENOSYS where the kernel (or a
// sandbox) does not have it.
int OpenBeneathAtOnce(int root, const std::string& path) {
#if defined(__linux__) && defined(SYS_openat2)
  open_how how{};
  how.flags = static_cast<unsigned long long>(kFolderFlags);
  how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long opened = ::syscall(SYS_openat2, root, path.c_str(), &how, sizeof how);
  // A sandbox that does not know the call refuses it with EPERM.
  if (opened < 0 && errno == EPERM) errno = ENOSYS;
  return static_cast<int>(opened);
#else
  static_cast<void>(root), static_cast<void>(path);
  errno = ENOSYS;
  return -1;
#endif
}

// The same, one folder at a time, none of them a link, none "." or "..".
int OpenBeneathStepwise(int root, const std::string& path) {
  int at = ::dup(root);
  std::size_t from = 0;
  while (at >= 0 && from < path.size()) {
    const std::size_t end = std::min(path.find('/', from), path.size());
    const std::string part = path.substr(from, end - from);
    from = end + 1;
    if (part.empty() || part == ".") continue;
    const int next = part == ".." ? -1 : ::openat(at, part.c_str(), kFolderFlags | O_NOFOLLOW);
    ::close(at);
    at = next;
  }
  return at;
}
#endif

}  // namespace

std::shared_ptr<const OpenFolder> OpenWalkRoot(const std::string& folder) {
#ifdef _WIN32
  static_cast<void>(folder);
  return nullptr;
#else
  const int descriptor = ::open(folder.c_str(), kFolderFlags);
  if (descriptor < 0) throw QuillmarkError("Cannot open file " + folder);
  return std::make_shared<const OpenFolder>(descriptor);
#endif
}

namespace {

// PageBeneath, its folder opened at once where the kernel can unless `stepwise`.
SourceFile OpenPage(const std::shared_ptr<const OpenFolder>& root, const std::string& below,
                    std::string name, bool stepwise) {
#ifdef _WIN32
  static_cast<void>(root), static_cast<void>(below), static_cast<void>(stepwise);
  return SourceFile(std::move(name));
#else
  const std::size_t slash = below.rfind('/');
  const std::string file = slash == std::string::npos ? below : below.substr(slash + 1);
  const std::string folder = slash == std::string::npos ? "." : below.substr(0, slash);
  int opened = -1;
  errno = ENOSYS;
  if (!stepwise) opened = OpenBeneathAtOnce(root->Descriptor(), folder);
  if (opened < 0 && errno == ENOSYS) opened = OpenBeneathStepwise(root->Descriptor(), folder);
  if (opened < 0 || file.empty() || file == "." || file == "..") {
    if (opened >= 0) ::close(opened);
    throw QuillmarkError("Cannot open file " + name);
  }
  return SourceFile(std::move(name), std::make_shared<const OpenFolder>(opened), file);
#endif
}

}  // namespace

SourceFile PageBeneath(const std::shared_ptr<const OpenFolder>& root, const std::string& below,
                       std::string name) {
  return OpenPage(root, below, std::move(name), false);
}

SourceFile PageBeneathStepwise(const std::shared_ptr<const OpenFolder>& root,
                               const std::string& below, std::string name) {
  return OpenPage(root, below, std::move(name), true);
}

}  // namespace quillmark
