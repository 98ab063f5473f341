// Reading a settings file line by line into the settings of the table.
#include "cli/settings_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <optional>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/line_cut.h"
#include "engine/text.h"

namespace quillmark {

namespace {

// "space1, space2 or tab1": the values a refusal lists.
std::string ValueList(const Setting& setting) {
  if (!setting.flags.empty()) return "yes or no";
  std::string list;
  for (std::size_t i = 0; i < setting.values.size(); ++i) {
    if (i > 0) list += i + 1 == setting.values.size() ? " or " : ", ";
    list += setting.values[i];
  }
  return list;
}

// The line that ends the search upwards; no setting of a result.
constexpr std::string_view kRootName = "root";

// How much of a line a message quotes.
constexpr std::size_t kQuotedBytes = 40;

// The setting one line gives, none for a comment or an empty line; `error` says why a line
// is refused.
std::optional<SettingValue> SettingOf(std::string_view line, std::string& error) {
  line = WithoutMargin(line.substr(0, line.find('#')));
  if (line.empty()) return std::nullopt;
  const std::size_t equals = line.find('=');
  const std::string_view name = WithoutMargin(line.substr(0, std::min(equals, line.size())));
  if (equals == std::string_view::npos || name.empty()) {
    error = "a setting is written as name = value, not '" + QuotedText(line) + "'";
    return std::nullopt;
  }
  const std::string_view value = WithoutMargin(line.substr(equals + 1));
  if (name == kRootName) {
    if (value == "yes") return SettingValue{nullptr, 1};
    if (value == "no") return SettingValue{nullptr, 0};
    error = "root takes yes or no, not '" + QuotedText(value) + "'";
    return std::nullopt;
  }
  const Setting* setting = SettingNamed(name);
  if (setting == nullptr) {
    error = "no setting is called '" + QuotedText(name) + "'";
    return std::nullopt;
  }
  const std::optional<std::size_t> index = ValueIndex(*setting, value);
  if (!index) {
    error =
        std::string(name) + " takes " + ValueList(*setting) + ", not '" + QuotedText(value) + "'";
    return std::nullopt;
  }
  return SettingValue{setting, *index};
}

#ifndef _WIN32
// A descriptor closed with its owner.
struct OpenSettings {
  OpenSettings() = default;
  OpenSettings(const OpenSettings&) = delete;
  OpenSettings& operator=(const OpenSettings&) = delete;
  ~OpenSettings() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

bool Trusted(const struct stat& info) { return info.st_uid == 0 || info.st_uid == ::geteuid(); }

std::string PassedOver(const std::string& name, const struct stat& info) {
  return "ignoring " + name + ", which belongs to user " + std::to_string(info.st_uid) +
         ", neither this user nor root";
}
#endif

}  // namespace

std::string QuotedText(std::string_view text) {
  std::string quoted;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (i == kQuotedBytes) return quoted + "...";
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte == 0x7F || byte == '\'') {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      quoted += escaped;
    } else {
      quoted += static_cast<char>(byte);
    }
  }
  return quoted;
}

SettingsFile ParseSettingsFile(std::string_view name, std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  SettingsFile file;
  std::size_t number = 0;
  LineCutter lines(text);
  for (TextLine line; lines.Next(line);) {
    ++number;
    std::string error;
    if (const std::optional<SettingValue> value = SettingOf(line.line, error)) {
      if (value->setting == nullptr) {
        file.root = value->value == 1;
      } else {
        file.values.push_back(*value);
      }
    } else if (!error.empty()) {
      file.values.clear();
      file.root = false;
      file.error = std::string(name) + ":" + std::to_string(number) + ": " + error;
      break;
    }
  }
  return file;
}

SettingsFile ReadSettingsFile(const std::string& name, SettingsTrust trust) {
  SettingsFile refused;
#ifdef _WIN32
  static_cast<void>(trust);
  try {
    const std::string bytes = ReadFileBytes(name, kSettingsFileLimit);
    return ParseSettingsFile(name, bytes);
  } catch (const QuillmarkError& error) {
    refused.error = error.what();
    return refused;
  }
#else
  // The name's own owner first: a link another user made is passed over before it is
  // followed anywhere.
  struct stat info {};
  if (trust == SettingsTrust::kOwnUserOrRoot && ::lstat(name.c_str(), &info) == 0 &&
      !Trusted(info)) {
    refused.note = PassedOver(name, info);
    return refused;
  }
  OpenSettings file;
  file.fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (file.fd < 0 || ::fstat(file.fd, &info) != 0) {
    refused.error = "Cannot open file " + name;
    return refused;
  }
  if (trust == SettingsTrust::kOwnUserOrRoot && !Trusted(info)) {
    refused.note = PassedOver(name, info);
    return refused;
  }
  if (!S_ISREG(info.st_mode)) {
    refused.error = name + " is not a regular file";
    return refused;
  }
  // One byte past the limit tells a file that is too large, whatever its size said.
  std::string bytes(kSettingsFileLimit + 1, '\0');
  std::size_t got = 0;
  while (got < bytes.size()) {
    const ssize_t read = ::read(file.fd, bytes.data() + got, bytes.size() - got);
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) {
      refused.error = "Cannot open file " + name;
      return refused;
    }
    if (read == 0) break;
    got += static_cast<std::size_t>(read);
  }
  if (got > kSettingsFileLimit) {
    refused.error = name + " is larger than 64 KiB";
    return refused;
  }
  bytes.resize(got);
  return ParseSettingsFile(name, bytes);
#endif
}

}  // namespace quillmark
