// The settings a document is formatted and checked with: the editor's indent width, the
// document's own `.quillmark`, and the defaults of a server that works inside an editor.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_table.h"

namespace quillmark {

/// The local path a `file:` URI names, its escapes decoded; none for any other scheme.
[[nodiscard]] std::optional<std::string> PathOfUri(std::string_view uri);

/// What a formatting request says of the indent: the width of a tab, and blanks or tabs.
struct EditorIndent {
  std::size_t tab_size = 2;
  bool insert_spaces = true;
};

/// A document's settings, or why it has none.
struct DocumentSettings {
  FormatSettings format;
  std::string error;  ///< the settings file's (or .editorconfig's) message when it is refused
  std::vector<std::string> notes;  ///< what was said of the files, as of one passed over
};

/// The settings of the document `uri`. Where its settings files (the `.quillmark` files at
/// and above its folder; none for a document without a path) and, beneath them, its
/// `.editorconfig` files name nothing, the structured
/// rules with HTML indentation and both conventions `auto`, and the unit `indent` gives: one
/// tab a level for tabs, else as many blanks as a tab is wide, up to the widest blank unit,
/// named so that the structured rules keep it rather than follow the text (without `indent`,
/// two blanks). A result keeps each line's own break and gets no banner whatever the file
/// says, since the editor owns its line breaks and a banner would change with every run.
[[nodiscard]] DocumentSettings SettingsOfDocument(std::string_view uri,
                                                  const std::optional<EditorIndent>& indent);

}  // namespace quillmark
