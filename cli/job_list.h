// The files of a run as jobs: what the command line names, in order, folders expanded, a file
// named twice taken once where its result goes to a file, and each job's settings.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cli/options.h"
#include "cli/settings_lookup.h"
#include "cli/settings_table.h"
#include "commands/source_file.h"
#include "commands/unmatched_constructs.h"

namespace quillmark {

/// One file of the run, as the command line gave it or as a folder expanded to it.
struct Job {
  enum class Kind { kStandardInput, kFile, kFailed } kind = Kind::kFile;
  std::string name;
  std::string error;                       ///< the message when it failed
  bool would_change = false;               ///< under --check and --diff: its result differs from it
  const FormatSettings* format = nullptr;  ///< its settings: the command line's over its file's
  std::vector<UnmatchedConstruct> warnings = {};  ///< under --warn: its unmatched constructs
  bool unchecked = false;       ///< under --warn, beautified by rules that pair nothing
  bool standard_input = false;  ///< it reads standard input, failed or not
  std::string stands_for = {};  ///< standard input: the file it stands for, or empty
  /// For a page below a folder given with -r: that folder, held open, and the page's path
  /// below it; it is opened from there at its turn, following no link (PageBeneath).
  std::shared_ptr<const OpenFolder> root = nullptr;
  std::string below = {};

  /// The job as messages name it: standard input by the file it stands for, or, without
  /// one, as standard input, also once it failed.
  [[nodiscard]] std::string_view Shown() const {
    if (!standard_input) return name;
    return stands_for.empty() ? std::string_view("standard input") : stands_for;
  }
};

/// The arguments as jobs, in order: "-", files, and with -r the pages below each folder that
/// no ignore file or --exclude leaves out. A folder without -r, or one that cannot be read, is
/// a failed job in its place, and so is each folder or entry below one that cannot be read.
/// Where the results go to files, or are only checked, a file named twice is one job.
[[nodiscard]] std::vector<Job> Jobs(const CliOptions& options);

/// Which standard streams the run was started without.
struct ClosedStreams {
  bool input = false;
  bool output = false;
};

/// Fails each job that needs a standard stream the run was started without: reading a
/// closed standard input would give an empty text ("standard input is closed"), and a
/// result for a closed standard output would be lost, both with success ("standard output
/// is closed, so the result of NAME is not written").
void RefuseClosedStreams(std::vector<Job>& jobs, const CliOptions& options,
                         const ClosedStreams& closed);

/// Gives each job its settings, beneath them its .editorconfig's unless `editorconfig` is
/// off, and says the lookup's notes; false, after the message, when a settings file is
/// refused.
[[nodiscard]] bool TakeSettings(std::vector<Job>& jobs, SettingsLookup& lookup, bool editorconfig);

}  // namespace quillmark
