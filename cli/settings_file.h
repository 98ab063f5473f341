// A settings file, `.quillmark`: the settings of the long options, one `name = value` a line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_table.h"

namespace quillmark {

/// The name of the settings file looked for beside an input and in the folders above it.
inline constexpr std::string_view kSettingsFileName = ".quillmark";

/// What a settings file gives: its settings in the order of its lines, or why it is refused.
struct SettingsFile {
  std::vector<SettingValue> values;
  std::string error;  ///< empty when the file was read; else the message, which names it
};

/// The settings of `text`, the bytes of the settings file `name`. One setting a line:
/// `name = value`, a setting's name (a long option's without its dashes; `banner` for
/// --no-banner) and one of its values ("yes" or "no" for a flag), blanks and tabs around
/// both. A `#` begins a comment to the end of its line; a line of only blanks and a comment
/// is skipped. Lines end at CR LF, LF or a lone CR; a leading UTF-8 byte-order mark is no
/// text. A later line wins over an earlier one for the same setting. Refused, naming the
/// line counted from 1: "NAME:3: no setting is called 'colour'", "NAME:3: unit takes space1,
/// space2, space3, tab1 or tab2, not 'tab3'", "NAME:3: html takes yes or no, not 'true'", "NAME:3:
/// a setting is written as name = value, not 'html'".
[[nodiscard]] SettingsFile ParseSettingsFile(std::string_view name, std::string_view text);

/// ParseSettingsFile of the file `name`, read whole; refused with "Cannot open file NAME"
/// when it cannot be read.
[[nodiscard]] SettingsFile ReadSettingsFile(const std::string& name);

}  // namespace quillmark
