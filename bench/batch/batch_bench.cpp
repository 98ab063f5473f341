// batch_bench: quillmark-cli --save over a generated site of 2,000 pages, at one job and at one
// job per core, beside the engine's own in-memory throughput on the same pages; and --check
// over 20,000 small pages at the default jobs and at the most, 4096.
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/corpus.h"
#include "commands/beautify_bytes.h"
#include "commands/file_write.h"
#include "commands/ordered_delivery.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kPages = 2000;
constexpr std::size_t kMinBytes = 2 << 10;
constexpr std::size_t kMaxBytes = 50 << 10;
constexpr int kRounds = 3;  // the best of three of each figure

// Page `i`: generated ASP, cut at a line break to a size between 2 and 50 KiB.
std::string Page(int i, std::mt19937& sizes) {
  const std::size_t size = std::uniform_int_distribution<std::size_t>(kMinBytes, kMaxBytes)(sizes);
  std::string page = MakeAspCorpus(size, static_cast<std::uint32_t>(i + 1));
  const std::size_t cut = page.find('\n', size);
  if (cut != std::string::npos) page.resize(cut + 1);
  return page;
}

double Seconds(Clock::duration duration) { return std::chrono::duration<double>(duration).count(); }

// Seconds of one run of quillmark-cli --save -r over `site` with `jobs` jobs.
double TimeCli(const std::string& cli, const fs::path& site, unsigned jobs) {
  const std::string command =
      "'" + cli + "' --save -r -j " + std::to_string(jobs) + " '" + site.string() + "'";
  const Clock::time_point start = Clock::now();
  const int status = std::system(command.c_str());
  const Clock::time_point stop = Clock::now();
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "batch_bench: %s failed\n", command.c_str());
    std::exit(1);
  }
  return Seconds(stop - start);
}

// Seconds of the best of kRounds runs of quillmark-cli --check --structured -r over `site`
// with `jobs` jobs.
double TimeCheck(const std::string& cli, const fs::path& site, unsigned jobs) {
  const std::string command = "'" + cli + "' --check --structured -r -j " + std::to_string(jobs) +
                              " '" + site.string() + "' 2>/dev/null";
  double best = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    const Clock::time_point start = Clock::now();
    static_cast<void>(std::system(command.c_str()));
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

// The most jobs against the default over many small pages: the threads that wait for their
// turn must not all be woken for every page.
void ManySmallPages(const std::string& cli, const fs::path& site, unsigned cores) {
  constexpr int kSmallPages = 20000;
  for (int i = 0; i < kSmallPages; ++i) {
    const fs::path folder = site / ("part" + std::to_string(i % 200));
    if (i < 200) fs::create_directories(folder);
    std::FILE* page = std::fopen((folder / ("page" + std::to_string(i) + ".asp")).c_str(), "wb");
    if (page == nullptr) return;
    std::fputs("<% If a Then %>\r\nb\r\n<% End If %>\r\n", page);
    std::fclose(page);
  }
  const double usual = TimeCheck(cli, site, cores);
  const double most = TimeCheck(cli, site, 4096);
  std::printf(
      "--check -r over %d small pages: -j %u %.3f s, -j 4096 %.3f s (%.2f x; target "
      "within 2 x)\n",
      kSmallPages, cores, usual, most, most / usual);
  fs::remove_all(site);
}

}  // namespace

int Main(int argc, char** argv) {
  const std::string cli = argc > 1 ? argv[1] : QUILLMARK_CLI;
  const fs::path site =
      argc > 2 ? fs::path(argv[2]) : fs::temp_directory_path() / "quillmark-batch-bench";
  unsigned cores = std::thread::hardware_concurrency();
  if (cores == 0) cores = 1;

  fs::remove_all(site);
  std::mt19937 sizes(2026);
  std::vector<std::string> pages;
  std::size_t total = 0;
  for (int i = 0; i < kPages; ++i) {
    pages.push_back(Page(i, sizes));
    total += pages.back().size();
    const fs::path folder = site / ("part" + std::to_string(i % 20));
    fs::create_directories(folder);
    WriteFileAtomically((folder / ("page" + std::to_string(i) + ".asp")).string(), pages.back());
  }
  const double megabytes = static_cast<double>(total) / 1e6;

  // The engine alone: bytes in memory to result bytes in memory, on one thread and on one
  // thread per core through the batch runner, which tells the machine's own limit apart from
  // the files'.
  const TBeautifySettings settings;
  const std::optional<std::tm> moment = fixed_moment::Moment();
  std::vector<std::size_t> sizes_out(pages.size(), 0);
  auto engine_run = [&](unsigned jobs) {
    const Clock::time_point start = Clock::now();
    RunInOrder(
        pages.size(), jobs,
        [&](std::size_t i) {
          SilentProgress progress;
          sizes_out[i] = BeautifyStaged(pages[i], settings, progress, moment).size();
        },
        [](std::size_t) { return true; });
    return Seconds(Clock::now() - start);
  };
  double engine_best = 1e300;
  double engine_parallel = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    engine_best = std::min(engine_best, engine_run(1));
    engine_parallel = std::min(engine_parallel, engine_run(cores));
  }
  std::size_t sink = 0;
  for (const std::size_t size : sizes_out) sink += size;

  double serial = 1e300;
  double parallel = 1e300;
  for (int round = 0; round < kRounds; ++round) {
    serial = std::min(serial, TimeCli(cli, site, 1));
    parallel = std::min(parallel, TimeCli(cli, site, cores));
  }

  const double engine_rate = megabytes / engine_best;
  const double serial_rate = megabytes / serial;
  const double speedup = serial / parallel;
  std::printf("pages: %d, %.1f MB, in %s (result bytes checked: %zu)\n", kPages, megabytes,
              site.c_str(), sink);
  std::printf("engine in memory, 1 thread: %8.3f s  %7.1f MB/s\n", engine_best, engine_rate);
  std::printf("engine in memory, %u threads: %7.3f s  %7.1f MB/s  (speed-up %.2f)\n", cores,
              engine_parallel, megabytes / engine_parallel, engine_best / engine_parallel);
  std::printf(
      "quillmark-cli --save -j 1:  %8.3f s  %7.1f MB/s  (%.0f %% of the engine; target 60 %%)\n",
      serial, serial_rate, 100.0 * serial_rate / engine_rate);
  std::printf("quillmark-cli --save -j %-3u %8.3f s  %7.1f MB/s\n", cores, parallel,
              megabytes / parallel);
  std::printf("speed-up at %u cores: %.2f (%.2f x cores; target 0.7 x cores from 4 cores)\n", cores,
              speedup, speedup / cores);
  fs::remove_all(site);
  ManySmallPages(cli, site, cores);
  return 0;
}

}  // namespace quillmark

int main(int argc, char** argv) { return quillmark::Main(argc, argv); }
