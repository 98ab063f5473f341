// A private folder for a test's files, removed with everything in it afterwards, the plain
// file helpers the file tests check results with, and the message a failing call throws.
#pragma once

#include <stdlib.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

#include "engine/error.h"

namespace quillmark {

class TempFolder {
 public:
  TempFolder() {
#ifdef _WIN32
    for (int attempt = 0; path_.empty(); ++attempt) {
      const auto candidate =
          std::filesystem::temp_directory_path() /
          ("quillmark-test-" + std::to_string(std::rand()) + "-" + std::to_string(attempt));
      if (std::filesystem::create_directory(candidate)) path_ = candidate;
      if (attempt > 100) throw std::runtime_error("no temporary folder");
    }
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmark-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
#endif
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  /// `name` inside the folder.
  [[nodiscard]] std::string operator/(const std::string& name) const {
    return (path_ / name).string();
  }
  [[nodiscard]] const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline void WriteBytes(const std::string& name, const std::string& bytes) {
  std::ofstream out(name, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out.flush()) throw std::runtime_error("cannot write " + name);
}

inline std::string ReadBytes(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + name);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The names of the entries right inside `folder`.
inline std::set<std::string> EntriesOf(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

/// Every byte value once, 0 included, in ascending order.
inline std::string AllByteValues() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

/// The message of the QuillmarkError `action` throws, or "" when it throws none.
template <typename Action>
std::string ErrorOf(Action action) {
  try {
    action();
  } catch (const QuillmarkError& error) {
    return error.what();
  }
  return "";
}

/// Runs `command` through the shell; true when it exited with 0.
inline bool Shell(const std::string& command) { return std::system(command.c_str()) == 0; }

/// Makes `name` immutable with chattr for its lifetime; Held() is false when the file
/// system or the user's rights refuse it.
class Immutable {
 public:
  explicit Immutable(std::string name) : name_(std::move(name)) {
    held_ = Shell("chattr +i '" + name_ + "' 2>/dev/null");
  }
  Immutable(const Immutable&) = delete;
  Immutable& operator=(const Immutable&) = delete;
  ~Immutable() {
    if (held_) static_cast<void>(Shell("chattr -i '" + name_ + "'"));
  }
  [[nodiscard]] bool Held() const { return held_; }

 private:
  std::string name_;
  bool held_ = false;
};

}  // namespace quillmark
