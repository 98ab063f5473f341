// The options of quillmark-cli.
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <memory>
#include <thread>
#if defined(__linux__)
#include <sched.h>
#endif

#include "commands/version.h"

namespace quillmark {

namespace {

constexpr unsigned kMaxJobs = 4096;

// One job per core the process may run on, as nproc counts them: a CPU mask (taskset, a
// container, a CI job) leaves the other cores to others. The machine's count where the mask
// cannot be read; 1 where neither is known.
unsigned DefaultJobs() {
#if defined(__linux__)
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof(allowed), &allowed) == 0) {
    const int count = CPU_COUNT(&allowed);
    if (count > 0) return std::min(static_cast<unsigned>(count), kMaxJobs);
  }
#endif
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : std::min(cores, kMaxJobs);
}

// The help, written for its reader rather than made from the options; a test holds it to
// the options the parser takes.
constexpr const char* kUsage = R"(Usage: quillmark-cli [OPTION]... [FILE]...
Re-indent Classic ASP pages, HTML and VBScript. Each FILE's result goes to
standard output, in the order of the files; with no FILE, or with -, standard
input is read. The file whose turn it is writes its result a part at a time, as
it is made; later results wait in memory, 64 MiB in all, until their turn. A
file that fails leaves nothing of itself there, unless part of its result went
out already: standard output then ends with that part.

Indentation:
      --html            indent HTML by its tags (default: off)
      --no-html         leave HTML as it stands
      --script          indent script by its keywords (default: on)
      --no-script       leave script as it stands
      --classic         indent by the keyword lists (default)
      --structured      indent matched pairs of VBScript and HTML constructs;
                        only margins, trailing blanks and tabs, and the line
                        breaks (as --eol says) change; lines between the
                        comments ' quillmark: off and ' quillmark: on
                        (<!-- --> in markup, // in client script) keep all of
                        their bytes
      --unit UNIT       width of one level: space1, space2, space3, space4,
                        space5, space6, space7, space8, tab1, tab2, or auto:
                        the tabs or blanks, and the number of them a level,
                        that most of the text's indented lines have at the
                        levels the structured rules give them (space2 for a
                        text without margins), their default; the classic
                        rules take auto as space2 (default: space2)
      --body-indent WHEN
                        structured: the children of <head> and <body> one
                        level in: on, off, or auto, as the text's own margins
                        show it (default: auto; on for a text without margins)
      --block-indent WHEN
                        structured: the code inside a multi-line <% %> block
                        one level in: on, off, or auto (default: auto; off for
                        a text without margins)
      --script-indent WHEN
                        structured: the content of <script> and <style> one
                        level in: on, off, or auto (default: auto; on for a
                        text without margins)
      --html-indent WHEN
                        structured: the children of <html> one level in: on,
                        off, or auto (default: auto; off for a text without
                        margins)

Results:
      --no-banner       leave out the comment line that names the tool and the
                        time
      --banner          put it on top (default)
      --eol EOL         line breaks: crlf, lf, or keep each line's own
                        (default: crlf)
  -s, --save            write each result next to its file, named "beautified "
                        and the file's name
  -i, --in-place        write each result over its own file, which keeps its
                        owner, group, bits, attributes and ACLs; a file that is
                        no regular file, has other hard links or is written by
                        another program meanwhile stays as it is
      --check           write nothing; name on standard error each file whose
                        result would differ from it (the classic rules move
                        their own results again: check with --structured)
  -l, --list-different  write nothing; list on standard output each file whose
                        result would differ from it, one a line, a name with a
                        control byte quoted as --diff quotes it (the classic
                        rules move their own results again, as for --check)
      --diff            write nothing; show how each file's result would differ
                        from it, as a unified diff on standard output (as
                        diff -u, a/FILE and b/FILE), each line with its own
                        break bytes and names quoted as git quotes them, so
                        that patch -p1 and git apply give every byte back
  Of --save, --in-place, --check, --list-different and --diff one at most;
  standard input's result always goes to standard output. A temporary file a
  killed run left is removed by a later run into its folder only when it is this
  user's, has the exact name a run gives and its maker is known to be gone; any
  other stays (remove it by hand when no run is under way).

Warnings:
      --warn            structured: name on standard error each construct whose
                        opener or closer is missing, as FILE:LINE:COLUMN:
                        warning: 'If' has no 'End If' (VBScript blocks and <%
                        without %>; with --html, the containers and raw
                        elements a page must close, and the braces of client
                        script); the exit status stays as it is
      --no-warn         name none, and fail on none (default)
      --fail-on-warning as --warn, and exit with status 1 when a warning was
                        given
      --no-fail-on-warning
                        a warning leaves the exit status as it is (default)

Files:
  -r, --recursive       a folder stands for the files below it whose names end
                        in one of the extensions, in any letter case, without
                        earlier results and those an ignore file or --exclude
                        leaves out; no symbolic link below it is followed, and
                        no file is taken twice
      --ext LIST        the extensions for -r, separated by commas
                        (default: asp,asa,inc,htm,html,vbs)
      --exclude PATTERN with -r, leave out the files that PATTERN matches, as a
                        line of a .gitignore matches the paths below the folder
                        (vendor/, *.min.html, /old/**); may be given again
  -j, --jobs N          threads, 1 to 4096: files beautified at once, or, for
                        one long file alone, the parts of it
                        (default: the number of cores it may run on)
  Under -r, the files named .quillmarkignore in a page's folder and the folders
  above it, up to one whose .quillmark says root = yes, leave out the pages
  their lines match, as nested .gitignore files do (each from its own folder
  down, a nearer one winning); a .gitignore is not read. A FILE named here is
  always taken.

Editors:
      --lines N:M       the whole text is beautified, but only lines N to M
                        (counted from 1, both included) take the result; every
                        other line keeps its bytes. Repeatable; a range past the
                        last line is cut there. No banner is written with it:
                        it would change the first line
      --stdin-filepath PATH
                        standard input stands for the file PATH: its settings
                        file is looked for from PATH's folder, and messages,
                        warnings and --diff name PATH; PATH is never read or
                        written and need not exist

Settings file:
  Settings files stack: each input takes every file named .quillmark in its
  folder and the folders above it (standard input: from the working folder up,
  or from the folder of --stdin-filepath), a nearer one winning, up to one that
  says root = yes; the options given here win over them all. A .quillmark,
  .quillmarkignore or .editorconfig (or a link of that name) of neither this
  user nor root is not used, with a note naming it (another user's, or no
  regular, .editorconfig leaves out all of a file's); only a regular .quillmark
  or .quillmarkignore of at most 64 KiB is read. One setting a line,
  "name = value", "#" for a comment; the names are those of the options above
  without their dashes, with their values, yes or no for a flag: html, script,
  structured, unit, body-indent, block-indent, script-indent, html-indent,
  banner, eol, warn, fail-on-warning. An unknown name or value is a usage error
  that names the file and the line.
      --config FILE     the settings of FILE for every input instead
      --no-config       no settings file
  Beneath both, the .editorconfig files of a FILE's folder and the folders above
  it (up to root = true) give it, by the sections that match its name,
  indent_style and indent_size (as the unit: tab is tab1, or tab2 when
  indent_size is twice tab_width; space or no style with indent_size N is
  spaceN) and end_of_line (lf or crlf, as --eol); standard input takes those of
  the PATH of --stdin-filepath, and none without it.
      --no-editorconfig read no .editorconfig

  -h, --help            show this help and exit
      --version         show the version and exit

Environment:
  SOURCE_DATE_EPOCH     seconds since 1970-01-01 00:00 UTC: the banner shows
                        that moment, in UTC, so that results can be reproduced;
                        empty counts as unset

Exit status: 0 when every file succeeded; 1 when a file failed, or when one
would change under --check, -l or --diff, or with --fail-on-warning when a
warning was given; 2 for a usage error; 128 + N when signal N ended the run.
)";

// The extensions of --ext: each with its dot; none of them empty.
bool ParseExtensions(const std::string& list, std::vector<std::string>& extensions) {
  extensions.clear();
  std::size_t from = 0;
  while (true) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    std::string extension = list.substr(from, comma - from);
    if (!extension.empty() && extension.front() != '.') extension.insert(0, 1, '.');
    if (extension.size() < 2) return false;
    extensions.push_back(std::move(extension));
    if (comma == list.size()) return true;
    from = comma + 1;
  }
}

// A check that takes only the values of `setting`, with CLI11's own words for a refusal.
CLI::Validator OneOf(const Setting& setting) {
  return CLI::Validator(
      [&setting](std::string& text) {
        return ValueIndex(setting, text) ? std::string() : text + " not in " + ValueSet(setting);
      },
      ValueSet(setting));
}

// The options of the settings, one for each row of the table, and afterwards which of them
// the command line gave and with which value.
class SettingOptions {
 public:
  explicit SettingOptions(CLI::App& app)
      : flags_(std::make_unique<bool[]>(Settings().size())), values_(Settings().size()) {
    for (std::size_t row = 0; row < Settings().size(); ++row) {
      const Setting& setting = Settings()[row];
      if (!setting.flags.empty()) {
        options_.push_back(app.add_flag(std::string(setting.flags), flags_[row]));
      } else {
        options_.push_back(
            app.add_option("--" + std::string(setting.name), values_[row])->check(OneOf(setting)));
      }
    }
  }

  // The settings given, in the table's order; the last of a flag pair counts.
  [[nodiscard]] std::vector<SettingValue> Given() const {
    std::vector<SettingValue> given;
    for (std::size_t row = 0; row < Settings().size(); ++row) {
      if (options_[row]->count() == 0) continue;
      const Setting& setting = Settings()[row];
      const std::size_t value =
          setting.flags.empty() ? *ValueIndex(setting, values_[row]) : (flags_[row] ? 1 : 0);
      given.push_back({&setting, value});
    }
    return given;
  }

 private:
  std::vector<CLI::Option*> options_;
  std::unique_ptr<bool[]> flags_;
  std::vector<std::string> values_;
};

// What becomes of the results: printed, saved, put in place, or only compared with their
// files, by name or line by line.
void AddResultOptions(CLI::App& app, CliOptions& options) {
  CLI::Option* save = app.add_flag("-s,--save", options.save);
  CLI::Option* in_place = app.add_flag("-i,--in-place", options.in_place)->excludes(save);
  CLI::Option* check = app.add_flag("--check", options.check)->excludes(save)->excludes(in_place);
  CLI::Option* diff =
      app.add_flag("--diff", options.diff)->excludes(save)->excludes(in_place)->excludes(check);
  app.add_flag("-l,--list-different", options.list_different)
      ->excludes(save)
      ->excludes(in_place)
      ->excludes(check)
      ->excludes(diff);
}

// Which files, and how many at once. `extensions` takes --ext's text, parsed afterwards.
void AddFileOptions(CLI::App& app, CliOptions& options, std::string& extensions) {
  app.add_flag("-r,--recursive", options.recursive);
  app.add_option("--ext", extensions);
  app.add_option("--exclude", options.excluded)->allow_extra_args(false);
  options.jobs = DefaultJobs();
  app.add_option("-j,--jobs", options.jobs)->check(CLI::Range(1u, kMaxJobs));
  app.add_option("FILE", options.files);
}

// Which settings file the inputs take: `config` for all, or with `no_config` none. An empty
// name is no file, and counting it as none would silently read the nearest instead.
void AddSettingsFileOptions(CLI::App& app, std::string& config, bool& no_config,
                            bool& no_editorconfig) {
  CLI::Option* given =
      app.add_option("--config", config)
          ->check(CLI::Validator(
              [](std::string& name) {
                return name.empty() ? std::string("takes the name of a settings file, not ''")
                                    : std::string();
              },
              "FILE"));
  app.add_flag("--no-config", no_config)->excludes(given);
  app.add_flag("--no-editorconfig", no_editorconfig);
}

// What an editor tells of the text it sends: the lines it asks for (`lines` takes each
// --lines text, parsed afterwards) and the file standard input stands for.
void AddEditorOptions(CLI::App& app, CliOptions& options, std::vector<std::string>& lines) {
  app.add_option("--lines", lines)->allow_extra_args(false)->take_all();
  app.add_option("--stdin-filepath", options.stdin_filepath);
}

// What the parser cannot check itself; empty when all is well.
std::string Refusal(CliOptions& options, const std::string& extensions,
                    const std::vector<std::string>& lines) {
  // Two readers of one stream would each get some of its bytes.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    return "standard input (-) can be given only once";
  }
  if (!ParseExtensions(extensions, options.extensions)) {
    return "--ext takes extensions separated by commas, not '" + extensions + "'";
  }
  for (const std::string& text : lines) {
    const std::optional<LineRange> range = ParseLineRange(text);
    if (!range) {
      return "--lines takes N:M, the first and the last line counted from 1, N at most M, "
             "not '" +
             text + "'";
    }
    options.lines.push_back(*range);
  }
  return {};
}

CliParse Stop(int exit_code, std::string message) {
  CliParse parse;
  parse.run = false;
  parse.exit_code = exit_code;
  parse.message = std::move(message);
  return parse;
}

}  // namespace

std::string_view UsageText() { return kUsage; }

CliParse ParseCommandLine(int argc, const char* const* argv) {
  CliParse parse;
  CliOptions& options = parse.options;
  CLI::App app{"Re-indents Classic ASP pages, HTML and VBScript.", "quillmark-cli"};
  app.set_version_flag("--version", "quillmark-cli " QUILLMARK_VERSION);
  const SettingOptions settings(app);
  AddResultOptions(app, options);
  std::string extensions = "asp,asa,inc,htm,html,vbs";
  AddFileOptions(app, options, extensions);
  std::string config;
  bool no_config = false;
  bool no_editorconfig = false;
  AddSettingsFileOptions(app, config, no_config, no_editorconfig);
  std::vector<std::string> lines;
  AddEditorOptions(app, options, lines);
  std::string refusal;
  try {
    app.parse(argc, argv);
    refusal = Refusal(options, extensions, lines);
  } catch (const CLI::CallForHelp&) {
    return Stop(0, kUsage);
  } catch (const CLI::CallForVersion& version) {
    return Stop(0, std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    refusal = error.what();
  }
  if (!refusal.empty()) return Stop(2, "quillmark-cli: " + refusal + " (see --help)\n");
  options.given = settings.Given();
  options.format = Applied(FormatSettings(), options.given);
  if (!config.empty()) options.settings_file = {SettingsSource::Kind::kGiven, config};
  if (no_config) options.settings_file = {SettingsSource::Kind::kNone, {}};
  options.editorconfig = !no_editorconfig;
  return parse;
}

}  // namespace quillmark
