// The table of settings: adding one is adding its row.
#include "cli/settings_table.h"

#include <algorithm>

namespace quillmark {

namespace {

const std::vector<std::string_view> kNoYes = {"no", "yes"};

constexpr TIndentUnit kUnits[] = {
    TIndentUnit::iuSpace1, TIndentUnit::iuSpace2, TIndentUnit::iuSpace3, TIndentUnit::iuSpace4,
    TIndentUnit::iuSpace5, TIndentUnit::iuSpace6, TIndentUnit::iuSpace7, TIndentUnit::iuSpace8,
    TIndentUnit::iuTab1,   TIndentUnit::iuTab2,   TIndentUnit::iuAuto};

constexpr Convention kConventions[] = {Convention::kAuto, Convention::kIndent, Convention::kFlat};

constexpr LineBreakChoice kLineBreaks[] = {LineBreakChoice::kCrLf, LineBreakChoice::kLf,
                                           LineBreakChoice::kKeep};

const std::vector<Setting>& Rows() {
  static const std::vector<Setting> rows = {
      {"html", "--html,!--no-html", kNoYes,
       [](FormatSettings& format, std::size_t value) {
         format.settings.HtmlIndention = value == 1;
       }},
      {"script", "--script,!--no-script", kNoYes,
       [](FormatSettings& format, std::size_t value) {
         format.settings.ScriptIndention = value == 1;
       }},
      {"structured", "--structured,!--classic", kNoYes,
       [](FormatSettings& format, std::size_t value) {
         format.settings.rules = value == 1 ? RuleSet::kStructured : RuleSet::kClassic;
         // Each rule set's own unit, until one is named: the structured rules follow the
         // text's margins, the classic rules put two blanks.
         if (!format.unit_named) {
           format.settings.IndentUnit = value == 1 ? TIndentUnit::iuAuto : TIndentUnit::iuSpace2;
         }
       }},
      {"unit",
       "",
       {"space1", "space2", "space3", "space4", "space5", "space6", "space7", "space8", "tab1",
        "tab2", "auto"},
       [](FormatSettings& format, std::size_t value) {
         format.settings.IndentUnit = kUnits[value];
         format.unit_named = true;
       }},
      {"body-indent",
       "",
       {"auto", "on", "off"},
       [](FormatSettings& format, std::size_t value) {
         format.settings.body_children = kConventions[value];
       }},
      {"block-indent",
       "",
       {"auto", "on", "off"},
       [](FormatSettings& format, std::size_t value) {
         format.settings.block_code = kConventions[value];
       }},
      {"script-indent",
       "",
       {"auto", "on", "off"},
       [](FormatSettings& format, std::size_t value) {
         format.settings.script_content = kConventions[value];
       }},
      {"html-indent",
       "",
       {"auto", "on", "off"},
       [](FormatSettings& format, std::size_t value) {
         format.settings.html_children = kConventions[value];
       }},
      {"banner", "--banner,!--no-banner", kNoYes,
       [](FormatSettings& format, std::size_t value) { format.banner = value == 1; }},
      {"eol",
       "",
       {"crlf", "lf", "keep"},
       [](FormatSettings& format, std::size_t value) { format.line_breaks = kLineBreaks[value]; }},
      // No warning named is none to fail on, so that --no-warn silences a site's
      // fail-on-warning too.
      {"warn", "--warn,!--no-warn", kNoYes,
       [](FormatSettings& format, std::size_t value) {
         format.warn = value == 1;
         if (value == 0) format.fail_on_warning = false;
       }},
      {"fail-on-warning", "--fail-on-warning,!--no-fail-on-warning", kNoYes,
       [](FormatSettings& format, std::size_t value) { format.fail_on_warning = value == 1; }},
  };
  return rows;
}

}  // namespace

std::span<const Setting> Settings() { return Rows(); }

const Setting* SettingNamed(std::string_view name) {
  for (const Setting& setting : Rows()) {
    if (setting.name == name) return &setting;
  }
  return nullptr;
}

std::optional<std::size_t> ValueIndex(const Setting& setting, std::string_view text) {
  const auto found = std::find(setting.values.begin(), setting.values.end(), text);
  if (found == setting.values.end()) return std::nullopt;
  return static_cast<std::size_t>(found - setting.values.begin());
}

std::string ValueSet(const Setting& setting) {
  std::string set = "{";
  for (const std::string_view value : setting.values) {
    if (set.size() > 1) set += ',';
    set += value;
  }
  return set + "}";
}

FormatSettings Applied(FormatSettings format, std::span<const SettingValue> values) {
  for (const SettingValue& given : values) given.setting->apply(format, given.value);
  return format;
}

}  // namespace quillmark
