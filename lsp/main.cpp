// quillmark-lsp: the language server, on standard input and output.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include <CLI/CLI.hpp>

#include "commands/version.h"
#include "lsp/server_loop.h"

namespace {

constexpr const char* kUsage =
    "Usage: quillmark-lsp [options]\n"
    "A language server for Classic ASP pages, HTML and VBScript: formatting, range\n"
    "formatting and the unmatched constructs as diagnostics, over standard input and\n"
    "output.\n"
    "  --stdio        talk over standard input and output (the only way; for the\n"
    "                 clients that name it)\n"
    "  --delay MS     send a document's diagnostics MS milliseconds after its last\n"
    "                 change (default: 200)\n"
    "  -h, --help; --version\n"
    "Each document takes the settings of the .quillmark files at and above its\n"
    "folder; where they name none, the structured rules with HTML indentation, the\n"
    "editor's indent width, each line's own line break and no banner.\n";

}  // namespace

int main(int argc, char** argv) {
  CLI::App app{"A language server for Classic ASP pages", "quillmark-lsp"};
  app.set_help_flag();
  bool help = false;
  bool stdio = false;
  unsigned delay = 200;
  app.add_flag("-h,--help", help);
  app.add_flag("--stdio", stdio);
  app.add_option("--delay", delay)->check(CLI::Range(0u, 60000u));
  app.set_version_flag("--version", "quillmark-lsp " QUILLMARK_VERSION);
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForVersion& version) {
    std::printf("%s\n", version.what());
    return 0;
  } catch (const CLI::ParseError& error) {
    std::fprintf(stderr, "quillmark-lsp: %s (see --help)\n", error.what());
    return 2;
  }
  if (help) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  // A client that goes away mid-answer ends the run by the failed write, not by a signal.
  std::signal(SIGPIPE, SIG_IGN);
  return quillmark::ServeLanguageClient(0, 1, std::chrono::milliseconds(delay));
}
