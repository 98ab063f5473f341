// A document's settings from its URI and the editor's indent.
#include "lsp/document_settings.h"

#include <string>
#include <vector>

#include "cli/editor_config.h"
#include "cli/settings_lookup.h"

namespace quillmark {

namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

SettingValue ValueOf(std::string_view name, std::string_view value) {
  const Setting* setting = SettingNamed(name);
  return {setting, *ValueIndex(*setting, value)};
}

// The unit of the editor's indent: the widest blank unit there is when a tab is wider.
std::size_t UnitIndex(const EditorIndent& indent) {
  const Setting& unit = *SettingNamed("unit");
  if (!indent.insert_spaces) return *ValueIndex(unit, "tab1");
  for (std::size_t width = indent.tab_size; width > 1; --width) {
    if (const auto found = ValueIndex(unit, "space" + std::to_string(width))) return *found;
  }
  return *ValueIndex(unit, "space1");
}

}  // namespace

std::optional<std::string> PathOfUri(std::string_view uri) {
  constexpr std::string_view kScheme = "file://";
  if (uri.substr(0, kScheme.size()) != kScheme) return std::nullopt;
  std::string_view rest = uri.substr(kScheme.size());
  // The authority: empty or "localhost" on this machine.
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const std::string_view host = rest.substr(0, slash);
  if (!host.empty() && host != "localhost") return std::nullopt;
  rest = rest.substr(slash);
  std::string path;
  for (std::size_t at = 0; at < rest.size(); ++at) {
    if (rest[at] == '%' && at + 2 < rest.size() && HexValue(rest[at + 1]) >= 0 &&
        HexValue(rest[at + 2]) >= 0) {
      path += static_cast<char>(HexValue(rest[at + 1]) * 16 + HexValue(rest[at + 2]));
      at += 2;
    } else if (rest[at] == '?' || rest[at] == '#') {
      break;
    } else {
      path += rest[at];
    }
  }
  return path;
}

DocumentSettings SettingsOfDocument(std::string_view uri,
                                    const std::optional<EditorIndent>& indent) {
  FormatSettings defaults;
  defaults.settings.rules = RuleSet::kStructured;
  defaults.settings.HtmlIndention = true;
  defaults = Applied(defaults, std::vector<SettingValue>{ValueOf("body-indent", "auto"),
                                                         ValueOf("block-indent", "auto")});
  if (indent) {
    const SettingValue unit{SettingNamed("unit"), UnitIndex(*indent)};
    defaults = Applied(defaults, std::span(&unit, 1));
  }
  const std::optional<std::string> path = PathOfUri(uri);
  SettingsLookup lookup({ValueOf("banner", "no"), ValueOf("eol", "keep")},
                        {path ? SettingsSource::Kind::kNearest : SettingsSource::Kind::kNone, {}},
                        defaults);
  // A site's .editorconfig says its indent beneath its .quillmark, as for the command line.
  EditorConfigFound beneath;
  EditorConfigTrust trust;
  if (path) beneath = EditorConfigOf(*path, trust);
  if (!beneath.error.empty()) return {{}, beneath.error, {}};
  const SettingsLookup::Found found = lookup.For(path.value_or("-"), beneath.values);
  std::vector<std::string> notes = lookup.TakeNotes();
  if (!beneath.note.empty()) notes.push_back(std::move(beneath.note));
  if (found.format == nullptr) return {{}, found.error, std::move(notes)};
  return {*found.format, {}, std::move(notes)};
}

}  // namespace quillmark
