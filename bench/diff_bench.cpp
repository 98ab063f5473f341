// The unified diff of --diff on texts of 100,000 lines that differ in the ways that cost it
// most: every line changed, every other line, few distinct lines in no common order, and
// the lines reversed; with the peak memory of the process after each, which must stay a few
// times the texts' size, never the lines squared.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <random>
#include <string>
#include <vector>

#include "commands/unified_diff.h"

namespace quillmark {

namespace {

constexpr int kLines = 100000;

struct Texts {
  std::string before;
  std::string after;
};

Texts EveryLine() {
  Texts texts;
  for (int i = 0; i < kLines; ++i) {
    texts.before += "x = " + std::to_string(i) + "\r\n";
    texts.after += "  x = " + std::to_string(i) + "\r\n";
  }
  return texts;
}

Texts EveryOtherLine() {
  Texts texts;
  for (int i = 0; i < kLines; ++i) {
    texts.before += "x = " + std::to_string(i) + "\r\n";
    texts.after += (i % 2 == 0 ? "  x = " : "x = ") + std::to_string(i) + "\r\n";
  }
  return texts;
}

Texts FewDistinctLines() {
  const char* const lines[] = {"End If", "Next", "%>", "", "  End If", "    Next", "<td>", "</td>"};
  std::mt19937 random(5);
  Texts texts;
  for (int i = 0; i < kLines; ++i) texts.before += std::string(lines[random() % 8]) + "\r\n";
  for (int i = 0; i < kLines; ++i) texts.after += std::string(lines[random() % 8]) + "\r\n";
  return texts;
}

Texts Reversed() {
  Texts texts;
  for (int i = 0; i < kLines; ++i) texts.before += "x = " + std::to_string(i) + "\r\n";
  for (int i = kLines - 1; i >= 0; --i) texts.after += "x = " + std::to_string(i) + "\r\n";
  return texts;
}

void Diff(benchmark::State& state, Texts (*make)()) {
  const Texts texts = make();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::string diff = UnifiedDiff(texts.before, texts.after, "a/x", "b/x");
    bytes = diff.size();
    benchmark::DoNotOptimize(diff.data());
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["diff_MB"] = static_cast<double>(bytes) / 1e6;
  state.counters["texts_MB"] = static_cast<double>(texts.before.size() + texts.after.size()) / 1e6;
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1e3;
}

BENCHMARK_CAPTURE(Diff, EveryLine, EveryLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, EveryOtherLine, EveryOtherLine)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, FewDistinctLines, FewDistinctLines)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Diff, Reversed, Reversed)->Unit(benchmark::kMillisecond);

}  // namespace

}  // namespace quillmark

BENCHMARK_MAIN();
