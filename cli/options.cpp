// The options of quillmark-cli.
#include "cli/options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <map>
#include <sstream>
#include <thread>

#include "commands/version.h"

namespace quillmark {

namespace {

const std::map<std::string, TIndentUnit>& Units() {
  static const std::map<std::string, TIndentUnit> units = {{"space1", TIndentUnit::iuSpace1},
                                                           {"space2", TIndentUnit::iuSpace2},
                                                           {"space3", TIndentUnit::iuSpace3},
                                                           {"tab1", TIndentUnit::iuTab1},
                                                           {"tab2", TIndentUnit::iuTab2}};
  return units;
}

const std::map<std::string, Convention>& Conventions() {
  static const std::map<std::string, Convention> conventions = {
      {"auto", Convention::kAuto}, {"on", Convention::kIndent}, {"off", Convention::kFlat}};
  return conventions;
}

// One job per core; 1 where the number is not known.
unsigned DefaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : cores;
}

// The help, written for its reader rather than made from the options; a test holds it to
// the options the parser takes.
constexpr const char* kUsage = R"(Usage: quillmark-cli [OPTION]... [FILE]...
Re-indent Classic ASP pages, HTML and VBScript. Each FILE's result goes to standard output,
in the order of the files; with no FILE, or with -, standard input is read.

Indentation:
      --html            indent HTML by its tags (default: off)
      --no-html         leave HTML as it stands
      --script          indent script by its keywords (default: on)
      --no-script       leave script as it stands
      --classic         indent by the keyword lists (default)
      --structured      indent matched pairs of VBScript and HTML constructs; only margins
                        change
      --unit UNIT       width of one level: space1, space2, space3, tab1 or tab2
                        (default: space2)
      --body-indent WHEN
                        structured: the children of <head> and <body> one level in: on,
                        off, or auto, as the text's own margins show it (default: auto;
                        on for a text without margins)
      --block-indent WHEN
                        structured: the code inside a multi-line <% %> block one level in:
                        on, off, or auto (default: auto; off for a text without margins)

Results:
      --no-banner       leave out the comment line that names the tool and the time
      --eol EOL         line breaks: crlf, lf, or keep each input's own (default: crlf)
  -s, --save            write each result next to its file, named "beautified " and the
                        file's name
  -i, --in-place        write each result over its own file
      --check           write nothing; name each file whose result would differ from it
  Of --save, --in-place and --check one at most; standard input's result always goes to
  standard output.

Files:
  -r, --recursive       a folder stands for the files below it whose names end in one of
                        the extensions, in any letter case, without earlier results
      --ext LIST        the extensions for -r, separated by commas
                        (default: asp,asa,inc,htm,html,vbs)
  -j, --jobs N          threads, 1 to 4096: files beautified at once, or, for one long
                        file alone, the parts of it (default: the number of cores)

  -h, --help            show this help and exit
      --version         show the version and exit

Environment:
  SOURCE_DATE_EPOCH     seconds since 1970-01-01 00:00 UTC: the banner shows that moment, in
                        UTC, so that results can be reproduced; empty counts as unset

Exit status: 0 when every file succeeded; 1 when a file failed, or with --check when one
would change; 2 for a usage error; 128 + N when signal N ended the run.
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

}  // namespace

std::string_view UsageText() { return kUsage; }

CliParse ParseCommandLine(int argc, const char* const* argv) {
  CliParse parse;
  CliOptions& options = parse.options;
  CLI::App app{"Re-indents Classic ASP pages, HTML and VBScript.", "quillmark-cli"};
  app.set_version_flag("--version", "quillmark-cli " QUILLMARK_VERSION);
  app.add_flag("--html,!--no-html", options.settings.HtmlIndention,
               "HTML indentation (default off)");
  app.add_flag("--script,!--no-script", options.settings.ScriptIndention,
               "script indentation (default on)");
  bool structured = false;
  app.add_flag("--structured,!--classic", structured,
               "indent matched pairs of VBScript and HTML constructs, changing nothing but "
               "margins (default: --classic, the keyword lists)");
  std::string unit = "space2";
  app.add_option("--unit", unit, "width of one level (default space2)")
      ->check(CLI::IsMember({"space1", "space2", "space3", "tab1", "tab2"}));
  std::string body_indent = "auto";
  app.add_option("--body-indent", body_indent,
                 "structured: the children of <head> and <body> one level in (default auto)")
      ->check(CLI::IsMember({"auto", "on", "off"}));
  std::string block_indent = "auto";
  app.add_option("--block-indent", block_indent,
                 "structured: the code inside a multi-line <% %> block one level in (default "
                 "auto)")
      ->check(CLI::IsMember({"auto", "on", "off"}));
  bool no_banner = false;
  app.add_flag("--no-banner", no_banner, "leave the banner comment out");
  CLI::Option* save =
      app.add_flag("-s,--save", options.save,
                   "write each result next to its file, named \"beautified \" and the file's name");
  CLI::Option* in_place =
      app.add_flag("-i,--in-place", options.in_place,
                   "write each result over its own file (standard input still goes to standard "
                   "output)");
  in_place->excludes(save);
  app.add_flag("--check", options.check,
               "write nothing; name each file whose result differs from it, exit 1 if any does")
      ->excludes(save)
      ->excludes(in_place);
  std::string eol = "crlf";
  app.add_option("--eol", eol,
                 "line breaks of the results: crlf, lf, or keep each input's first one "
                 "(default crlf)")
      ->check(CLI::IsMember({"crlf", "lf", "keep"}));
  app.add_flag("-r,--recursive", options.recursive,
               "a folder stands for the files below it with one of the extensions");
  std::string extensions = "asp,asa,inc,htm,html,vbs";
  app.add_option("--ext", extensions, "the extensions for -r, separated by commas");
  options.jobs = DefaultJobs();
  app.add_option("-j,--jobs", options.jobs,
                 "threads: files at once, or the parts of one long file (default: the cores)")
      ->check(CLI::Range(1u, 4096u));
  app.add_option("FILE", options.files,
                 "files to beautify; - or none: standard input to standard output");
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    parse.run = false;
    parse.message = kUsage;
    return parse;
  } catch (const CLI::CallForVersion& version) {
    parse.run = false;
    parse.message = std::string(version.what()) + "\n";
    return parse;
  } catch (const CLI::ParseError& error) {
    parse.run = false;
    parse.exit_code = 2;
    parse.message = std::string("quillmark-cli: ") + error.what() + " (see --help)\n";
    return parse;
  }
  // Two readers of one stream would each get some of its bytes.
  if (std::count(options.files.begin(), options.files.end(), "-") > 1) {
    parse.run = false;
    parse.exit_code = 2;
    parse.message = "quillmark-cli: standard input (-) can be given only once (see --help)\n";
    return parse;
  }
  if (!ParseExtensions(extensions, options.extensions)) {
    parse.run = false;
    parse.exit_code = 2;
    parse.message = "quillmark-cli: --ext takes extensions separated by commas, not '" +
                    extensions + "' (see --help)\n";
    return parse;
  }
  options.settings.IndentUnit = Units().at(unit);
  options.line_breaks = eol == "lf"     ? LineBreakChoice::kLf
                        : eol == "keep" ? LineBreakChoice::kKeep
                                        : LineBreakChoice::kCrLf;
  options.settings.rules = structured ? RuleSet::kStructured : RuleSet::kClassic;
  options.settings.body_children = Conventions().at(body_indent);
  options.settings.block_code = Conventions().at(block_indent);
  options.banner = !no_banner;
  return parse;
}

}  // namespace quillmark
