// Holds the structured rules to their promises on real pages: every file under the folders
// given, under every setting (both toggles, every unit), through the structured fuzz target's
// checks, and the whole way from bytes to result with and without the banner: the line count
// and the byte-order mark as the classic rules keep them, and a second run that changes no
// byte.
//
//   corpus_promises FOLDER...
//
// Prints one line per setting with the number of files checked; a broken promise aborts with
// the file's name and what broke.
#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "commands/beautify_bytes.h"
#include "commands/encoding.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "fuzz/expect.h"
#include "fuzz/reference_model.h"
#include "tests/fixed_moment.h"

namespace quillmark {
int FuzzOne(const std::uint8_t* data, std::size_t size);
}  // namespace quillmark

namespace {

const char* g_current = "";

extern "C" void NameTheFile(int) {
  std::fprintf(stderr, "while checking %s\n", g_current);
  std::signal(SIGABRT, SIG_DFL);
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::size_t CountLines(const std::string& result) {
  std::size_t count = 0;
  for (std::size_t at = result.find("\r\n"); at != std::string::npos;
       at = result.find("\r\n", at + 2)) {
    ++count;
  }
  return count;
}

void CheckBytes(const std::string& bytes, quillmark::TBeautifySettings settings) {
  using quillmark::Expect;
  quillmark::SilentProgress progress;
  const std::tm moment = quillmark::fixed_moment::Moment();
  for (const bool banner : {false, true}) {
    const std::optional<std::tm> stamp = banner ? std::optional<std::tm>(moment) : std::nullopt;
    settings.rules = quillmark::RuleSet::kClassic;
    const std::string classic = quillmark::BeautifyStaged(bytes, settings, progress, stamp);
    settings.rules = quillmark::RuleSet::kStructured;
    const std::string structured = quillmark::BeautifyStaged(bytes, settings, progress, stamp);
    Expect(CountLines(structured) == CountLines(classic), "line count not the classic one");
    Expect(structured.starts_with(quillmark::kUtf8Bom) == classic.starts_with(quillmark::kUtf8Bom),
           "byte-order mark not as in classic");
    Expect(quillmark::BeautifyStaged(structured, settings, progress, stamp) == structured,
           "a second run changed the bytes");
  }
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  std::vector<fs::path> files;
  for (int i = 1; i < argc; ++i) {
    if (!fs::is_directory(argv[i])) {
      std::fprintf(stderr, "not a folder: %s\n", argv[i]);
      return 2;
    }
    for (const auto& entry : fs::recursive_directory_iterator(argv[i])) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: corpus_promises FOLDER...\n");
    return 2;
  }
  std::sort(files.begin(), files.end());
  std::signal(SIGABRT, NameTheFile);

  std::vector<std::string> contents;
  for (const fs::path& file : files) contents.push_back(ReadAll(file));
  // Bits 0 and 1 the toggles, bits 2 to 4 the unit, bits 5 to 7 a row of the four
  // conventions as the fuzz target reads it (all auto first; each of auto, on and off in
  // some row, with the others set and on auto): every toggle and unit with every row once.
  for (int conventions = 0; conventions < 8; ++conventions) {
    for (int toggles = 0; toggles < 4; ++toggles) {
      for (int unit = 0; unit < 5; ++unit) {
        const auto byte = static_cast<std::uint8_t>(toggles | unit << 2 | conventions << 5);
        const quillmark::TBeautifySettings settings = quillmark::model::SettingsFromByte(byte);
        for (std::size_t i = 0; i < files.size(); ++i) {
          const std::string name = files[i].string();
          g_current = name.c_str();
          std::string input(1, static_cast<char>(byte));
          input += contents[i];
          quillmark::FuzzOne(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
          CheckBytes(contents[i], settings);
        }
        std::printf("conventions %d html %-3s script %-3s unit %d: %zu files keep every promise\n",
                    conventions, settings.HtmlIndention ? "on" : "off",
                    settings.ScriptIndention ? "on" : "off", unit, files.size());
      }
    }
  }
  return 0;
}
