// Which settings each input of a run takes: the command line's over those of its settings
// file over the defaults.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cli/settings_file.h"
#include "cli/settings_table.h"

namespace quillmark {

/// Where an input's settings file comes from.
struct SettingsSource {
  enum class Kind { kNearest, kGiven, kNone } kind = Kind::kNearest;
  std::string file;  ///< for kGiven: the file every input takes
};

/// The settings of the inputs of one run. Each settings file is read once, and each folder
/// looked at once, however many inputs share them.
class SettingsLookup {
 public:
  /// `given`: the settings of the command line, which win over any file's; `defaults`: what
  /// an input has where neither names a setting.
  SettingsLookup(std::vector<SettingValue> given, SettingsSource source,
                 FormatSettings defaults = FormatSettings());

  /// What looking up one input gave: its settings, or why there are none.
  struct Found {
    const FormatSettings* format = nullptr;  ///< valid as long as the lookup
    std::string error;                       ///< when refused: the settings file's message
  };

  /// The settings of the input `input` ("-" for standard input). Under kNearest they come
  /// from the nearest `.quillmark` in the input's folder or a folder above it (for standard
  /// input, from the working folder up), named in messages by its path from the working
  /// folder; under kGiven from the given file; under kNone from no file. `beneath` (the
  /// input's .editorconfig) gives what neither the file nor the command line sets.
  [[nodiscard]] Found For(const std::string& input, const std::vector<SettingValue>& beneath = {});

 private:
  // The nearest settings file at or above `folder`; empty when there is none.
  const std::string& NearestFile(const std::filesystem::path& folder);
  Found FromFile(const std::string& file, const std::vector<SettingValue>& beneath);

  std::vector<SettingValue> given_;
  SettingsSource source_;
  FormatSettings defaults_;
  std::filesystem::path working_folder_;
  FormatSettings without_file_;
  std::map<std::filesystem::path, std::string> nearest_;
  std::map<std::string, std::pair<std::unique_ptr<FormatSettings>, std::string>> files_;
};

}  // namespace quillmark
