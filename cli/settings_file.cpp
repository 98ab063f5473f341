// Reading a settings file line by line into the settings of the table.
#include "cli/settings_file.h"

#include <cstdio>
#include <optional>
#include <utility>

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
  OwnedFile read = ReadOwnedFile(name, kSettingsFileLimit, trust);
  if (!read.error.empty() || !read.note.empty()) {
    SettingsFile refused;
    refused.error = std::move(read.error);
    refused.note = std::move(read.note);
    return refused;
  }
  return ParseSettingsFile(name, read.bytes);
}

}  // namespace quillmark
