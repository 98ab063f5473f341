// A settings file, `.quillmark`: the settings of the long options, one `name = value` a line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_table.h"
#include "commands/owned_file.h"

namespace quillmark {

/// The name of the settings file looked for beside an input and in the folders above it.
inline constexpr std::string_view kSettingsFileName = ".quillmark";

/// The most bytes a settings file may hold: far beyond any list of settings, and small
/// enough that a link to a device or a huge file costs nothing before it is refused.
inline constexpr std::size_t kSettingsFileLimit = std::size_t{64} << 10;

/// What a settings file gives: its settings in the order of its lines, or why it is refused.
struct SettingsFile {
  std::vector<SettingValue> values;
  bool root = false;  ///< `root = yes`: no settings file further up counts
  std::string error;  ///< empty when the file was read; else the message, which names it
  std::string note;   ///< when it was passed over for its owner: why, naming it
};

/// Which settings files a run reads: any it is given, or, when it looks for them itself,
/// only those of its own user or of root, as git trusts a repository.
using SettingsTrust = FileTrust;

/// At most the first few dozen bytes of `text`, each control byte (and a quote) written as
/// \xNN, and "..." where it was cut: a line of a file as a message may quote it.
[[nodiscard]] std::string QuotedText(std::string_view text);

/// The settings of `text`, the bytes of the settings file `name`. One setting a line:
/// `name = value`, a setting's name (a long option's without its dashes; `banner` for
/// --no-banner) and one of its values ("yes" or "no" for a flag), blanks and tabs around
/// both. A `#` begins a comment to the end of its line; a line of only blanks and a comment
/// is skipped. Lines end at CR LF, LF or a lone CR; a leading UTF-8 byte-order mark is no
/// text. A later line wins over an earlier one for the same setting. `root = yes` (or no)
/// says whether the search for settings files ends here. Refused, naming the line counted
/// from 1: "NAME:3: no setting is called 'colour'", "NAME:3: unit takes space1, space2,
/// space3, tab1 or tab2, not 'tab3'", "NAME:3: html takes yes or no, not 'true'", "NAME:3: a
/// setting is written as name = value, not 'html'"; what is quoted is QuotedText.
[[nodiscard]] SettingsFile ParseSettingsFile(std::string_view name, std::string_view text);

/// ParseSettingsFile of the file `name`. Only a regular file is read, opened without
/// waiting (a FIFO never holds the run) and told by the open file itself; refused with
/// "Cannot open file NAME", "NAME is not a regular file" or "NAME is larger than 64
/// KiB". Under kOwnUserOrRoot a file, or a link of that name, that belongs to neither this
/// user nor root is not read: no values and no error then, and `note` says why.
[[nodiscard]] SettingsFile ReadSettingsFile(const std::string& name,
                                            SettingsTrust trust = SettingsTrust::kAny);

}  // namespace quillmark
