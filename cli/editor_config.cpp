// Reading .editorconfig files through the EditorConfig library, and their properties as units
// and line breaks.
#include "cli/editor_config.h"

#include <charconv>
#include <filesystem>
#include <map>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef QUILLMARK_EDITORCONFIG
#include <editorconfig/editorconfig.h>
#endif

namespace quillmark {

namespace {

// A property's count; none for "tab", "unset" or anything but digits.
[[maybe_unused]] std::optional<int> CountOf(const std::map<std::string, std::string>& properties,
                                            const char* name) {
  const auto found = properties.find(name);
  if (found == properties.end()) return std::nullopt;
  const std::string& text = found->second;
  int count = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
  if (error != std::errc() || end != text.data() + text.size() || count <= 0) return std::nullopt;
  return count;
}

// The setting `name` at the value called `value`, when the table has both.
[[maybe_unused]] void Take(std::vector<SettingValue>& values, std::string_view name,
                           const std::string& value) {
  const Setting* setting = SettingNamed(name);
  if (setting == nullptr) return;
  if (const std::optional<std::size_t> index = ValueIndex(*setting, value)) {
    values.push_back({setting, *index});
  }
}

// The unit and line break `properties` (names and values in lower case, as the library
// gives them) stand for.
[[maybe_unused]] std::vector<SettingValue> SettingsOf(
    const std::map<std::string, std::string>& properties) {
  std::vector<SettingValue> values;
  const auto style = properties.find("indent_style");
  const std::string indent_style = style == properties.end() ? "" : style->second;
  const std::optional<int> size = CountOf(properties, "indent_size");
  if (indent_style == "tab") {
    // A level is indent_size columns, a tab tab_width of them; "tab" means one tab.
    const std::optional<int> tab_width = CountOf(properties, "tab_width");
    int tabs = 1;
    if (size && tab_width && *size % *tab_width == 0) tabs = *size / *tab_width;
    Take(values, "unit", "tab" + std::to_string(tabs));
  } else if ((indent_style == "space" || indent_style.empty()) && size) {
    Take(values, "unit", "space" + std::to_string(*size));
  }
  if (const auto eol = properties.find("end_of_line"); eol != properties.end()) {
    Take(values, "eol", eol->second);
  }
  return values;
}

}  // namespace

EditorConfigFound EditorConfigOf(const std::string& file, EditorConfigTrust& trust) {
  EditorConfigFound found;
#ifdef QUILLMARK_EDITORCONFIG
  // The library opens every file it finds, so each is looked at before it is asked.
  EditorConfigTrust::Verdict verdict = trust.For(file);
  if (!verdict.trusted) {
    found.note = std::move(verdict.note);
    return found;
  }
  namespace fs = std::filesystem;
  std::error_code unknown;
  const fs::path working_folder = fs::current_path(unknown);
  // The library wants the whole path, and matches its sections against it.
  const std::string full = (working_folder / file).lexically_normal().generic_string();
  const editorconfig_handle handle = editorconfig_handle_init();
  if (handle == nullptr) return found;
  const int parsed = editorconfig_parse(full.c_str(), handle);
  if (parsed > 0) {
    const char* name = editorconfig_handle_get_err_file(handle);
    const fs::path shown =
        fs::path(name == nullptr ? "" : name).lexically_proximate(working_folder);
    found.error = shown.string() + ":" + std::to_string(parsed) + ": this line is not EditorConfig";
  } else if (parsed == 0) {
    std::map<std::string, std::string> properties;
    const int count = editorconfig_handle_get_name_value_count(handle);
    for (int i = 0; i < count; ++i) {
      const char* name = nullptr;
      const char* value = nullptr;
      editorconfig_handle_get_name_value(handle, i, &name, &value);
      if (name != nullptr && value != nullptr && std::string_view(value) != "unset") {
        properties[name] = value;
      }
    }
    found.values = SettingsOf(properties);
  }
  editorconfig_handle_destroy(handle);
  // One of another user's may have come since the files were looked at, for the library to
  // read: what it read then counts for nothing.
  verdict = trust.Again(file);
  if (!verdict.trusted) {
    found = EditorConfigFound();
    found.note = std::move(verdict.note);
  }
#else
  static_cast<void>(file);
  static_cast<void>(trust);
#endif
  return found;
}

}  // namespace quillmark
