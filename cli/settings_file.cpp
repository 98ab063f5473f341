// Reading a settings file line by line into the settings of the table.
#include "cli/settings_file.h"

#include <optional>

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

// The setting one line gives, none for a comment or an empty line; `error` says why a line
// is refused.
std::optional<SettingValue> SettingOf(std::string_view line, std::string& error) {
  line = WithoutMargin(line.substr(0, line.find('#')));
  if (line.empty()) return std::nullopt;
  const std::size_t equals = line.find('=');
  const std::string_view name = WithoutMargin(line.substr(0, std::min(equals, line.size())));
  if (equals == std::string_view::npos || name.empty()) {
    error = "a setting is written as name = value, not '" + std::string(line) + "'";
    return std::nullopt;
  }
  const std::string_view value = WithoutMargin(line.substr(equals + 1));
  const Setting* setting = SettingNamed(name);
  if (setting == nullptr) {
    error = "no setting is called '" + std::string(name) + "'";
    return std::nullopt;
  }
  const std::optional<std::size_t> index = ValueIndex(*setting, value);
  if (!index) {
    error =
        std::string(name) + " takes " + ValueList(*setting) + ", not '" + std::string(value) + "'";
    return std::nullopt;
  }
  return SettingValue{setting, *index};
}

}  // namespace

SettingsFile ParseSettingsFile(std::string_view name, std::string_view text) {
  if (text.starts_with(kUtf8Bom)) text.remove_prefix(kUtf8Bom.size());
  SettingsFile file;
  std::size_t number = 0;
  LineCutter lines(text);
  for (TextLine line; lines.Next(line);) {
    ++number;
    std::string error;
    if (const std::optional<SettingValue> value = SettingOf(line.line, error)) {
      file.values.push_back(*value);
    } else if (!error.empty()) {
      file.values.clear();
      file.error = std::string(name) + ":" + std::to_string(number) + ": " + error;
      break;
    }
  }
  return file;
}

SettingsFile ReadSettingsFile(const std::string& name) {
  try {
    return ParseSettingsFile(name, ReadFileBytes(name));
  } catch (const QuillmarkError& error) {
    SettingsFile refused;
    refused.error = error.what();
    return refused;
  }
}

}  // namespace quillmark
