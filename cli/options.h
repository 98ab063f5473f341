// The command line of quillmark-cli, parsed.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/settings_lookup.h"
#include "cli/settings_table.h"
#include "commands/line_ranges.h"

namespace quillmark {

struct CliOptions {
  FormatSettings format;            ///< the defaults, with the settings the command line gives
  std::vector<SettingValue> given;  ///< the settings the command line gives, which win
  SettingsSource settings_file;     ///< where each input's settings file comes from
  std::vector<std::string> files;   ///< "-" stands for standard input; none means "-"
  bool save = false;                ///< each result to its TargetName instead of standard output
  bool in_place = false;            ///< each result over its own file
  bool check = false;               ///< nothing written; files that would change are named
  bool diff = false;                ///< nothing written; what would change is shown as a diff
  bool list_different = false;      ///< nothing written; files that would change are listed
  bool recursive = false;           ///< a folder stands for the pages below it
  std::vector<std::string> extensions;  ///< with -r, the endings taken, each with its dot
  std::vector<std::string> excluded;    ///< with -r, patterns of the pages left out
  bool editorconfig = true;             ///< an .editorconfig gives settings beneath the rest
  unsigned jobs = 1;             ///< files beautified at once; the cores it may run on unless given
  std::vector<LineRange> lines;  ///< only these lines take the result, without banner; none: all
  std::string stdin_filepath;    ///< the file standard input stands for; empty when not given

  /// True when each result is only compared with its file, its name said when it differs.
  [[nodiscard]] bool Compares() const { return check || list_different; }
};

/// What parsing asks of main: go on, or stop with `exit_code` after `message` (help and
/// version text go to standard output, a usage error to standard error).
struct CliParse {
  bool run = true;
  int exit_code = 0;
  std::string message;
  CliOptions options;
};

/// The text of --help: every option once, with its meaning and its default.
[[nodiscard]] std::string_view UsageText();

/// Parses `argv`; a usage error gives exit code 2 and a one-line message.
[[nodiscard]] CliParse ParseCommandLine(int argc, const char* const* argv);

}  // namespace quillmark
