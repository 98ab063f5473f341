// make_corpus: writes a generated Classic ASP corpus to a file, for timing the programs.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/corpus.h"

namespace quillmark {

namespace {

// "20000000", "512K" or "20M": a count of bytes, the suffixes counting 1024 and 1024².
bool ParseSize(std::string_view text, std::size_t& bytes) {
  std::size_t scale = 1;
  if (!text.empty() && (text.back() == 'K' || text.back() == 'k')) scale = std::size_t{1} << 10;
  if (!text.empty() && (text.back() == 'M' || text.back() == 'm')) scale = std::size_t{1} << 20;
  if (scale != 1) text.remove_suffix(1);
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return false;
  }
  bytes = static_cast<std::size_t>(std::strtoull(std::string(text).c_str(), nullptr, 10)) * scale;
  return true;
}

}  // namespace

int Main(int argc, char** argv) {
  std::size_t bytes = 0;
  if (argc < 3 || argc > 4 || !ParseSize(argv[1], bytes)) {
    std::fputs("usage: make_corpus SIZE FILE [SEED]   (SIZE in bytes, or with K or M)\n", stderr);
    return 2;
  }
  const auto seed = argc == 4 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 10)) : 1u;
  const std::string corpus = MakeAspCorpus(bytes, seed);
  std::FILE* file = std::fopen(argv[2], "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "make_corpus: cannot create %s: %s\n", argv[2], std::strerror(errno));
    return 1;
  }
  const bool written = std::fwrite(corpus.data(), 1, corpus.size(), file) == corpus.size();
  if (std::fclose(file) != 0 || !written) {
    std::fprintf(stderr, "make_corpus: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
