// Finding the settings files of each input, upwards from its folder, and stacking them.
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
      return Of({}, Layers(), beneath);
    case SettingsSource::Kind::kGiven:
      if (!given_file_) {
        SettingsFile read = ReadSettingsFile(source_.file);
        given_file_ =
            std::make_unique<Layers>(Layers{std::move(read.values), std::move(read.error)});
      }
      return Of("given\n" + source_.file, *given_file_, beneath);
    case SettingsSource::Kind::kNearest:
      break;
  }
  const fs::path folder =
      input == "-" ? working_folder_ : (working_folder_ / input).lexically_normal().parent_path();
  return Of("folder\n" + folder.string(), LayersOf(folder), beneath);
}

std::vector<std::string> SettingsLookup::TakeNotes() { return std::exchange(notes_, {}); }

SettingsLookup::Found SettingsLookup::Of(const std::string& key, const Layers& layers,
                                         const std::vector<SettingValue>& beneath) {
  if (!layers.error.empty()) return {nullptr, layers.error};
  if (layers.values.empty() && beneath.empty()) return {&without_file_, {}};
  // One record for each stack of files and what lies beneath it.
  std::string full = key;
  for (const SettingValue& value : beneath) {
    full += '\n' + std::string(value.setting->name) + '=' + std::to_string(value.value);
  }
  auto [at, fresh] = formats_.try_emplace(std::move(full));
  if (fresh) {
    at->second = std::make_unique<FormatSettings>(
        Applied(Applied(Applied(defaults_, beneath), layers.values), given_));
  }
  return {at->second.get(), {}};
}

const SettingsLookup::Layers& SettingsLookup::LayersOf(const fs::path& folder) {
  if (const auto known = folders_.find(folder); known != folders_.end()) return known->second;
  const fs::path candidate = folder / kSettingsFileName;
  std::error_code unknown;
  SettingsFile own;
  if (fs::exists(fs::symlink_status(candidate, unknown)) && !fs::is_directory(candidate, unknown)) {
    own = ReadSettingsFile(candidate.lexically_proximate(working_folder_).string(),
                           SettingsTrust::kOwnUserOrRoot);
    if (!own.note.empty()) notes_.push_back(own.note);
  }
  Layers layers;
  // The root of the file system, or a file that says it is one, has nothing above it.
  if (!own.root && own.error.empty() && folder.has_relative_path()) {
    layers = LayersOf(folder.parent_path());
  }
  if (layers.error.empty()) layers.error = std::move(own.error);
  if (layers.error.empty()) {
    layers.values.insert(layers.values.end(), own.values.begin(), own.values.end());
  } else {
    layers.values.clear();
  }
  return folders_.emplace(folder, std::move(layers)).first->second;
}

}  // namespace quillmark
