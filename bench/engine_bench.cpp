// Throughput of the engine and of the whole bytes-to-result path, beside the cheapest
// possible line handling: cutting bytes into lines and joining them back with CR LF.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstring>
#include <ctime>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/corpus.h"
#include "commands/beautify_bytes.h"
#include "engine/classic/keyword_scan.h"
#include "engine/classic/signature.h"
#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/staged_driver.h"
#include "engine/streaming_driver.h"
#include "engine/text.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

const std::string& Pages(std::size_t bytes) {
  static std::map<std::size_t, std::string> made;
  auto [at, fresh] = made.try_emplace(bytes);
  if (fresh) at->second = MakeAspCorpus(bytes);
  return at->second;
}

const std::string& QuotedLine(std::size_t bytes) {
  static std::map<std::size_t, std::string> made;
  auto [at, fresh] = made.try_emplace(bytes);
  if (fresh) at->second = MakeQuotedLine(bytes);
  return at->second;
}

// The floor: lines as views into the input, cut at CR LF, lone CR and lone LF, then every
// line written back followed by CR LF. Nothing else happens to a line.
std::string SplitAndJoin(std::string_view bytes) {
  std::vector<std::string_view> lines;
  const char* const end = bytes.data() + bytes.size();
  const char* line = bytes.data();
  while (line < end) {
    const char* stop = line;
    while (stop < end && *stop != '\n' && *stop != '\r') ++stop;
    lines.emplace_back(line, static_cast<std::size_t>(stop - line));
    if (stop < end && *stop == '\r' && stop + 1 < end && stop[1] == '\n') ++stop;
    line = stop + 1;
  }
  std::string text;
  text.reserve(bytes.size() + 2 * lines.size());
  for (const std::string_view piece : lines) {
    text.append(piece);
    text.append("\r\n");
  }
  return text;
}

std::tm FixedMoment() { return fixed_moment::Moment(); }

void SetBytes(benchmark::State& state, std::size_t bytes) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
}

void RunSplitJoin(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    std::string text = SplitAndJoin(input);
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state, input.size());
}

// The signature of every line of `input`.
std::vector<std::string> SignaturesOf(const std::string& input) {
  TLineList lines;
  lines.SetText(input);
  std::vector<std::string> signatures;
  for (int i = 0; i < lines.Count(); ++i) {
    signatures.push_back(LineSignature(lines.View(i)));
  }
  return signatures;
}

// Both default script lists looked up in every signature: the keyword scan, beside the plain
// loop it stands for (every entry tried with TextPos, first hit wins), which it exists to beat.
void RunKeywordScan(benchmark::State& state, const std::string& input) {
  const std::vector<std::string> signatures = SignaturesOf(input);
  const TBeautifySettings settings;
  const KeywordScan scan(settings.outdent, settings.indent);
  for (auto _ : state) {
    int found = 0;
    for (const std::string& signature : signatures) {
      const KeywordScan::Matches matches = scan.FirstMatches(signature);
      found += matches.closing != KeywordScan::kNotFound;
      found += matches.opening != KeywordScan::kNotFound;
    }
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, input.size());
}

void RunPlainKeywordLoop(benchmark::State& state, const std::string& input) {
  const std::vector<std::string> signatures = SignaturesOf(input);
  const TBeautifySettings settings;
  auto first_of = [](const std::vector<std::string>& list, const std::string& signature) {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (TextPos(list[i], signature) > 0) return static_cast<int>(i);
    }
    return -1;
  };
  for (auto _ : state) {
    int found = 0;
    for (const std::string& signature : signatures) {
      found += first_of(settings.outdent, signature) >= 0;
      found += first_of(settings.indent, signature) >= 0;
    }
    benchmark::DoNotOptimize(found);
  }
  SetBytes(state, input.size());
}

// The pristine list is copied inside the timed loop: one buffer and one span array, cheap
// beside the run itself (LineListCopy shows how cheap).
void RunBeautifyLinesWith(benchmark::State& state, const std::string& input,
                          const TBeautifySettings& settings) {
  TLineList pristine;
  pristine.SetText(input);
  SilentProgress progress;
  for (auto _ : state) {
    TLineList lines = pristine;
    BeautifyLines(lines, settings, progress);
    benchmark::DoNotOptimize(lines);
  }
  SetBytes(state, input.size());
}

void RunBeautifyLines(benchmark::State& state, const std::string& input) {
  RunBeautifyLinesWith(state, input, TBeautifySettings{});
}

TBeautifySettings StructuredSettings(bool html) {
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = html;
  return settings;
}

// The structured rules beside the classic ones, with the same toggles and with HTML on.
void RunStructuredLines(benchmark::State& state, const std::string& input) {
  RunBeautifyLinesWith(state, input, StructuredSettings(false));
}

void RunStructuredLinesHtml(benchmark::State& state, const std::string& input) {
  RunBeautifyLinesWith(state, input, StructuredSettings(true));
}

void RunLineListCopy(benchmark::State& state, const std::string& input) {
  TLineList pristine;
  pristine.SetText(input);
  for (auto _ : state) {
    TLineList lines = pristine;
    benchmark::DoNotOptimize(lines);
  }
  SetBytes(state, input.size());
}

// Bytes into a line list and straight back: the list's share of the whole path.
void RunLineListRoundTrip(benchmark::State& state, const std::string& input) {
  for (auto _ : state) {
    TLineList lines;
    lines.SetText(input);
    std::string text = lines.Text();
    benchmark::DoNotOptimize(text.data());
  }
  SetBytes(state, input.size());
}

// Counts what it is given and keeps nothing, as a stream to a file does.
class CountingSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { count += bytes.size(); }
  std::size_t count = 0;
};

// Every stage on each line before the next, the result in blocks: the command line's run
// on one thread, from the bytes to the last block.
void RunTextRun(benchmark::State& state, const std::string& input, RuleSet rules,
                TIndentUnit unit = TIndentUnit::iuSpace2) {
  TBeautifySettings settings;
  settings.rules = rules;
  settings.IndentUnit = unit;
  for (auto _ : state) {
    CountingSink sink;
    const TextRun run(input, settings);
    run.WriteAll(sink);
    benchmark::DoNotOptimize(sink.count);
  }
  SetBytes(state, input.size());
}

void RunTextRunClassic(benchmark::State& state, const std::string& input) {
  RunTextRun(state, input, RuleSet::kClassic);
}

void RunTextRunStructured(benchmark::State& state, const std::string& input) {
  RunTextRun(state, input, RuleSet::kStructured);
}

// The unit read off the text's margins first, as the structured rules' default does.
void RunTextRunStructuredAuto(benchmark::State& state, const std::string& input) {
  RunTextRun(state, input, RuleSet::kStructured, TIndentUnit::iuAuto);
}

void RunBeautifyStaged(benchmark::State& state, const std::string& input) {
  const TBeautifySettings settings;
  SilentProgress progress;
  const std::optional<std::tm> moment = FixedMoment();
  for (auto _ : state) {
    std::string result = BeautifyStaged(input, settings, progress, moment);
    benchmark::DoNotOptimize(result.data());
  }
  SetBytes(state, input.size());
}

struct Input {
  const char* name;
  const std::string& (*make)(std::size_t);
  std::size_t bytes;
};

struct Kind {
  const char* name;
  void (*run)(benchmark::State&, const std::string&);
};

void RegisterAll() {
  const Input inputs[] = {
      {"pages_1MB", &Pages, kMiB},
      {"pages_64MB", &Pages, 64 * kMiB},
      {"line_16MB", &QuotedLine, 16 * kMiB},
  };
  const Kind kinds[] = {
      {"SplitJoin", &RunSplitJoin},
      {"LineListCopy", &RunLineListCopy},
      {"LineListRoundTrip", &RunLineListRoundTrip},
      {"BeautifyLines", &RunBeautifyLines},
      {"StructuredLines", &RunStructuredLines},
      {"StructuredLinesHtml", &RunStructuredLinesHtml},
      {"BeautifyStaged", &RunBeautifyStaged},
      {"TextRun", &RunTextRunClassic},
      {"TextRunStructured", &RunTextRunStructured},
      {"TextRunStructuredAuto", &RunTextRunStructuredAuto},
      {"KeywordScan", &RunKeywordScan},
      {"PlainKeywordLoop", &RunPlainKeywordLoop},
  };
  for (const Input& input : inputs) {
    for (const Kind& kind : kinds) {
      const std::string name = std::string(kind.name) + "/" + input.name;
      auto* bench = benchmark::RegisterBenchmark(
          name.c_str(),
          [input, kind](benchmark::State& state) { kind.run(state, input.make(input.bytes)); });
      bench->Unit(benchmark::kMillisecond)->UseRealTime();
      if (input.bytes > kMiB) bench->MinTime(1.0);
    }
  }
}

}  // namespace

int Main(int argc, char** argv) {
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
