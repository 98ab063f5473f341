// Finding the settings files of each input, upwards from its folder, and stacking them.
#include "cli/settings_lookup.h"

#include <system_error>
#include <utility>

namespace quillmark {

namespace fs = std::filesystem;

SettingsLookup::SettingsLookup(std::vector<SettingValue> given, SettingsSource source)
    : given_(std::move(given)),
      source_(std::move(source)),
      without_file_(Applied(FormatSettings(), given_)) {
  std::error_code unknown;
  working_folder_ = fs::current_path(unknown);
}

SettingsLookup::Found SettingsLookup::For(const std::string& input) {
  switch (source_.kind) {
    case SettingsSource::Kind::kNone:
      return {&without_file_, {}};
    case SettingsSource::Kind::kGiven:
      if (!given_file_) {
        given_file_ = std::make_unique<Layers>();
        SettingsFile read = ReadSettingsFile(source_.file);
        given_file_->values = std::move(read.values);
        given_file_->error = std::move(read.error);
        if (given_file_->error.empty()) {
          given_file_->format = std::make_unique<FormatSettings>(
              Applied(Applied(FormatSettings(), given_file_->values), given_));
        }
      }
      return Of(*given_file_);
    case SettingsSource::Kind::kNearest:
      break;
  }
  const fs::path folder =
      input == "-" ? working_folder_ : (working_folder_ / input).lexically_normal().parent_path();
  return Of(LayersOf(folder));
}

std::vector<std::string> SettingsLookup::TakeNotes() { return std::exchange(notes_, {}); }

SettingsLookup::Found SettingsLookup::Of(const Layers& layers) const {
  if (!layers.error.empty()) return {nullptr, layers.error};
  return {layers.format ? layers.format.get() : &without_file_, {}};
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
    const Layers& above = LayersOf(folder.parent_path());
    layers.values = above.values;
    layers.error = above.error;
  }
  if (layers.error.empty()) layers.error = std::move(own.error);
  if (layers.error.empty()) {
    layers.values.insert(layers.values.end(), own.values.begin(), own.values.end());
    if (!layers.values.empty()) {
      layers.format = std::make_unique<FormatSettings>(
          Applied(Applied(FormatSettings(), layers.values), given_));
    }
  } else {
    layers.values.clear();
  }
  return folders_.emplace(folder, std::move(layers)).first->second;
}

}  // namespace quillmark
