// The settings a result depends on besides its bytes, one row each, as the command line and a
// settings file both name them.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_breaks.h"
#include "engine/settings.h"

namespace quillmark {

/// What one input's result depends on besides its bytes, and what is said of it. A fresh
/// record holds the defaults.
struct FormatSettings {
  TBeautifySettings settings;
  bool banner = true;
  LineBreakChoice line_breaks = LineBreakChoice::kCrLf;
  bool warn = false;             ///< its unmatched constructs on standard error
  bool fail_on_warning = false;  ///< as `warn`, and a warning makes the exit status 1
  bool unit_named = false;       ///< a unit was given, which the rule set's own does not replace
};

/// One setting. Its values are named; the command line gives a yes/no setting as a pair of
/// flags and any other as a long option with its value (`--unit tab1`), a settings file as
/// `unit = tab1` or `html = yes`.
struct Setting {
  std::string_view name;                 ///< the long option's name without its dashes
  std::string_view flags;                ///< a yes/no setting's flags as CLI11 takes them
                                         ///< ("--html,!--no-html"); empty for any other
  std::vector<std::string_view> values;  ///< in the help's order; "no", "yes" for a flag
  void (*apply)(FormatSettings& format, std::size_t value);  ///< sets values[value]
};

/// Every setting, in the help's order.
[[nodiscard]] std::span<const Setting> Settings();

/// The setting called `name`; null when there is none.
[[nodiscard]] const Setting* SettingNamed(std::string_view name);

/// The index of `text` among `setting.values` (exact, case-sensitive); none when absent.
[[nodiscard]] std::optional<std::size_t> ValueIndex(const Setting& setting, std::string_view text);

/// The values of `setting` as a set is written in a message: "{space1,space2,tab1}".
[[nodiscard]] std::string ValueSet(const Setting& setting);

/// A setting given one of its values.
struct SettingValue {
  const Setting* setting;
  std::size_t value;
};

/// `format` with each of `values` set on it in order, so a later one wins.
[[nodiscard]] FormatSettings Applied(FormatSettings format, std::span<const SettingValue> values);

}  // namespace quillmark
