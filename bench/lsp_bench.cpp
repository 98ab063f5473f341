// quillmark-lsp from the request to its answer: formatting a 1 MiB and a 20 MiB page, and
// the diagnostics after one typed character on the 1 MiB page, each beside quillmark-cli's
// time on the same text (the result for formatting, --warn --check for the diagnostics).
//   lsp_bench [ROUNDS]
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/corpus.h"
#include "tests/lsp/lsp_support.h"

namespace {

using nlohmann::json;
using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration span) {
  return std::chrono::duration<double, std::milli>(span).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The command line on `file` as standard input, its output dropped: the wall time.
double CliMilliseconds(const std::string& arguments, const std::string& file) {
  const std::string command =
      std::string(QUILLMARK_CLI) + " " + arguments + " < " + file + " > /dev/null 2>&1";
  const auto start = Clock::now();
  const int status = std::system(command.c_str());
  const auto stop = Clock::now();
  if (status == -1 || !WIFEXITED(status)) std::fprintf(stderr, "quillmark-cli failed\n");
  return Milliseconds(stop - start);
}

struct Row {
  std::string what;
  std::vector<double> server;
  std::vector<double> cli;
};

void Print(const Row& row) {
  std::printf("%-44s  server %8.1f ms (min %8.1f)   quillmark-cli %8.1f ms (min %8.1f)\n",
              row.what.c_str(), Median(row.server),
              *std::min_element(row.server.begin(), row.server.end()), Median(row.cli),
              *std::min_element(row.cli.begin(), row.cli.end()));
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 5;
  const std::string folder = std::filesystem::temp_directory_path() / "quillmark-lsp-bench";
  std::filesystem::create_directories(folder);
  const std::string kFormat = "--structured --html --no-banner --eol keep --no-config";
  for (const std::size_t mebibytes : {std::size_t{1}, std::size_t{20}}) {
    const std::string text = quillmark::MakeAspCorpus(mebibytes << 20);
    const std::string file = folder + "/page" + std::to_string(mebibytes) + ".asp";
    std::ofstream(file, std::ios::binary) << text;
    quillmark::LspProcess server({"--delay", "0"}, folder);
    server.Initialize();
    const std::string uri = quillmark::FileUri(file);
    server.Notify(
        "textDocument/didOpen",
        {{"textDocument", {{"uri", uri}, {"languageId", "asp"}, {"version", 1}, {"text", text}}}});
    (void)server.NextFor(nullptr, "textDocument/publishDiagnostics");

    Row format{"formatting, " + std::to_string(mebibytes) + " MiB page", {}, {}};
    for (int round = 0; round < rounds; ++round) {
      const auto start = Clock::now();
      server.Request(100 + round, "textDocument/formatting",
                     {{"textDocument", {{"uri", uri}}},
                      {"options", {{"tabSize", 2}, {"insertSpaces", true}}}});
      const std::optional<json> answer = server.NextFor(100 + round);
      format.server.push_back(Milliseconds(Clock::now() - start));
      if (!answer || !(*answer)["result"].is_array()) std::fprintf(stderr, "no edits\n");
      format.cli.push_back(CliMilliseconds(kFormat, file));
    }
    Print(format);
    if (mebibytes != 1) continue;

    Row typed{"diagnostics after one typed character, 1 MiB", {}, {}};
    for (int round = 0; round < rounds; ++round) {
      const auto start = Clock::now();
      server.Notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", 2 + round}}},
                     {"contentChanges",
                      {{{"range",
                         {{"start", {{"line", 3}, {"character", 0}}},
                          {"end", {{"line", 3}, {"character", 0}}}}},
                        {"text", " "}}}}});
      (void)server.NextFor(nullptr, "textDocument/publishDiagnostics");
      typed.server.push_back(Milliseconds(Clock::now() - start));
      typed.cli.push_back(CliMilliseconds("--structured --html --warn --check --no-config", file));
    }
    Print(typed);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
