// quillmark-cli: beautifies standard input to standard output.
#include <clocale>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

#include "banner.h"
#include "error.h"
#include "beautify_bytes.h"
#include "options.h"

namespace {

void UseBinaryStreams() {
#ifdef _WIN32
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
#endif
}

std::string ReadAll(std::FILE* stream) {
  std::string bytes;
  char chunk[1 << 16];
  std::size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, got);
  if (std::ferror(stream)) throw QuillmarkError("Cannot open file -");
  return bytes;
}

void WriteAll(std::FILE* stream, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), stream) != bytes.size() ||
      std::fflush(stream) != 0) {
    throw QuillmarkError("Stream write error");
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_TIME, "");
  UseBinaryStreams();
  const CliParse parse = ParseCommandLine(argc, argv);
  if (!parse.run) {
    std::fputs(parse.message.c_str(), parse.exit_code == 0 ? stdout : stderr);
    return parse.exit_code;
  }
  try {
    const CliOptions& options = parse.options;
    TSilentProgress progress;
    std::optional<std::tm> moment;
    if (options.banner) moment = BannerMoment();
    WriteAll(stdout, BeautifyBytes(ReadAll(stdin), options.settings, progress, moment));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "quillmark-cli: %s\n", error.what());
    return 1;
  }
  return 0;
}
