// Finding the settings file of each input, upwards from its folder.
#include "cli/settings_lookup.h"

#include <system_error>
#include <utility>

namespace quillmark {

namespace fs = std::filesystem;

SettingsLookup::SettingsLookup(std::vector<SettingValue> given, SettingsSource source,
                               FormatSettings defaults)
    : given_(std::move(given)),
      source_(std::move(source)),
      defaults_(std::move(defaults)),
      without_file_(Applied(defaults_, given_)) {
  std::error_code unknown;
  working_folder_ = fs::current_path(unknown);
}

SettingsLookup::Found SettingsLookup::For(const std::string& input,
                                          const std::vector<SettingValue>& beneath) {
  switch (source_.kind) {
    case SettingsSource::Kind::kNone:
      if (!beneath.empty()) return FromFile({}, beneath);
      return {&without_file_, {}};
    case SettingsSource::Kind::kGiven:
      return FromFile(source_.file, beneath);
    case SettingsSource::Kind::kNearest:
      break;
  }
  const fs::path folder =
      input == "-" ? working_folder_ : (working_folder_ / input).lexically_normal().parent_path();
  const std::string& file = NearestFile(folder);
  if (file.empty() && beneath.empty()) return {&without_file_, {}};
  return FromFile(file, beneath);
}

const std::string& SettingsLookup::NearestFile(const fs::path& folder) {
  std::vector<fs::path> passed;  // folders without a file of their own, below the one found
  fs::path at = folder;
  std::string found;
  while (true) {
    if (const auto known = nearest_.find(at); known != nearest_.end()) {
      found = known->second;
      break;
    }
    const fs::path candidate = at / kSettingsFileName;
    std::error_code unknown;
    if (fs::exists(candidate, unknown) && !fs::is_directory(candidate, unknown)) {
      found = candidate.lexically_proximate(working_folder_).string();
      nearest_[at] = found;
      break;
    }
    passed.push_back(at);
    if (!at.has_relative_path()) break;  // the root: nowhere further up
    at = at.parent_path();
  }
  for (const fs::path& below : passed) nearest_[below] = found;
  return nearest_[folder];
}

// `file` empty: no settings file, only what is beneath.
SettingsLookup::Found SettingsLookup::FromFile(const std::string& file,
                                               const std::vector<SettingValue>& beneath) {
  // One record for each file and what lies beneath it.
  std::string key = file;
  for (const SettingValue& value : beneath) {
    key += '\n' + std::string(value.setting->name) + '=' + std::to_string(value.value);
  }
  auto [at, fresh] = files_.try_emplace(key);
  if (fresh) {
    SettingsFile read = file.empty() ? SettingsFile() : ReadSettingsFile(file);
    if (read.error.empty()) {
      FormatSettings format = Applied(Applied(Applied(defaults_, beneath), read.values), given_);
      at->second.first = std::make_unique<FormatSettings>(std::move(format));
    }
    at->second.second = std::move(read.error);
  }
  return {at->second.first.get(), at->second.second};
}

}  // namespace quillmark
