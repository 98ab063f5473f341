// The editor's encodings on a large page: the rules of commands/encoding through the QString
// adapter, beside Qt's own UTF-8 conversions that the editor used before.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <string>

#include <QString>

#include "app/qt_encoding.h"
#include "bench/corpus.h"
#include "engine/text.h"

namespace quillmark {

namespace {

constexpr std::size_t kPageBytes = std::size_t{32} << 20;

// The generated pages with an accented word and a euro sign on every line, as UTF-8.
const std::string& Utf8Page() {
  static const std::string page = [] {
    const std::string pages = MakeAspCorpus(kPageBytes);
    std::string text;
    text.reserve(pages.size() + pages.size() / 8);
    for (const char c : pages) {
      if (c == '\n') text += " caf\xC3\xA9 \xE2\x82\xAC";
      text += c;
    }
    return text;
  }();
  return page;
}

// The same page in code page 1252.
const std::string& Cp1252Page() {
  static const std::string page = [] {
    std::string text;
    for (const char c : Utf8Page()) {
      if (static_cast<unsigned char>(c) < 0x80) {
        text += c;
      } else if (static_cast<unsigned char>(c) >= 0xC0) {
        text += '\xE9';
      }
    }
    return text;
  }();
  return page;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
}

void BM_ShowUtf8(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeToQString(page, TextEncoding::kUtf8));
  SetBytes(state, page.size());
}

void BM_ShowUtf8WithQt(benchmark::State& state) {
  const std::string& page = Utf8Page();
  for (auto _ : state) {
    benchmark::DoNotOptimize(IsValidUtf8(page));
    benchmark::DoNotOptimize(QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size())));
  }
  SetBytes(state, page.size());
}

void BM_ShowCp1252(benchmark::State& state) {
  const std::string& page = Cp1252Page();
  for (auto _ : state) benchmark::DoNotOptimize(DecodeToQString(page, TextEncoding::kCp1252));
  SetBytes(state, page.size());
}

void BM_TextAsUtf8(benchmark::State& state) {
  const std::string& page = Utf8Page();
  const QString shown = QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
  for (auto _ : state) benchmark::DoNotOptimize(EncodeUtf8(Utf16Of(shown)));
  SetBytes(state, page.size());
}

void BM_TextAsUtf8WithQt(benchmark::State& state) {
  const std::string& page = Utf8Page();
  const QString shown = QString::fromUtf8(page.data(), static_cast<qsizetype>(page.size()));
  for (auto _ : state) benchmark::DoNotOptimize(shown.toUtf8());
  SetBytes(state, page.size());
}

void BM_TextAsCp1252(benchmark::State& state) {
  const std::string& page = Cp1252Page();
  const QString shown = DecodeToQString(page, TextEncoding::kCp1252).text;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Encode(Utf16Of(shown), TextEncoding::kCp1252));
  }
  SetBytes(state, page.size());
}

BENCHMARK(BM_ShowUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowUtf8WithQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ShowCp1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAsUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAsUtf8WithQt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextAsCp1252)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillmark

BENCHMARK_MAIN();
