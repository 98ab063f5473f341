// What a site's .editorconfig files say of an input, as settings of the table.
#pragma once

#include <string>
#include <vector>

#include "cli/editor_config_trust.h"
#include "cli/settings_table.h"

namespace quillmark {

/// What the `.editorconfig` files of one file give it, or why they cannot.
struct EditorConfigFound {
  std::vector<SettingValue> values;  ///< `unit` and `eol`, each when the files decide it
  std::string error;                 ///< why a file cannot be read; empty when all are
  std::string note;                  ///< why the files were passed over, said once a run
};

/// The settings the `.editorconfig` files in the folder of `file` and the folders above it
/// (up to one with `root = true`) give `file`, read by the EditorConfig library, nearer files
/// and later sections winning. `indent_style = tab` gives the unit tab1, or tab2 where
/// `indent_size` is twice `tab_width`; `indent_style = space`, or `indent_size` alone, gives
/// spaceN for `indent_size = N` where that unit exists; `end_of_line = lf` or `crlf` gives
/// eol. What has no unit or line break here (`end_of_line = cr`, `indent_size = 5` where
/// there is no space5) and `unset` give nothing. A file the library cannot read gives the
/// error "NAME:LINE: this line is not EditorConfig", NAME from the working folder. When
/// `trust` finds one of those files of another user, or no regular file, nothing, with
/// `trust`'s note. In a build without the library, nothing.
[[nodiscard]] EditorConfigFound EditorConfigOf(const std::string& file, EditorConfigTrust& trust);

}  // namespace quillmark
