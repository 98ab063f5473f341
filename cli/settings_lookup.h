// Which settings each input of a run takes: the command line's over those of its settings
// files over the defaults.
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
  /// from every `.quillmark` in the input's folder and the folders above it (for standard
  /// input, from the working folder up), stacked from the top down so that a nearer file
  /// wins, up to the first that says `root = yes`; a file of neither this user nor root is
  /// passed over (SettingsTrust) with a note. Files are named in messages by their paths
  /// from the working folder. Under kGiven they come from the given file; under kNone from
  /// no file. `beneath` (the input's .editorconfig) gives what neither the files nor the
  /// command line sets.
  [[nodiscard]] Found For(const std::string& input, const std::vector<SettingValue>& beneath = {});

  /// The notes said of the files looked at since the last call, each once.
  [[nodiscard]] std::vector<std::string> TakeNotes();

 private:
  // What the files at and above one folder give, once looked at.
  struct Layers {
    std::vector<SettingValue> values;  // from the top down: a later value wins
    std::string error;
  };

  // The settings files at and above `folder`, stacked.
  const Layers& LayersOf(const std::filesystem::path& folder);
  // The settings of `layers` (known as `key`) over `beneath`, made once for each.
  Found Of(const std::string& key, const Layers& layers, const std::vector<SettingValue>& beneath);

  std::vector<SettingValue> given_;
  SettingsSource source_;
  FormatSettings defaults_;
  std::filesystem::path working_folder_;
  FormatSettings without_file_;
  std::map<std::filesystem::path, Layers> folders_;
  std::unique_ptr<Layers> given_file_;
  std::map<std::string, std::unique_ptr<FormatSettings>> formats_;
  std::vector<std::string> notes_;
};

}  // namespace quillmark
