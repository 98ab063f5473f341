// Several files to standard output: their results in the order of the files whatever the
// number of threads, nothing of a file that fails between the others, and memory bounded by
// the largest file and the budget for held results, not by the number of files.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "commands/batch.h"
#include "commands/result_stream.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;  // its shadow memory and quarantine count too
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

constexpr std::size_t kMiB = std::size_t{1} << 20;

// About `bytes` of a page whose levels end where they began, numbered by `seed` so that no
// two files give the same result.
std::string Page(std::size_t bytes, int seed) {
  std::string page = "<% ' page " + std::to_string(seed) + "\r\n";
  while (page.size() < bytes) {
    page += "If a Then\r\n  x = \"s " + std::to_string(seed) +
            "\"\nFor i = 1 To 3\r\n<p><%= i %></p>\r\nNext\rEnd If\r\n";
  }
  return page + "%>\r\n";
}

// A program and the budget it holds later results in.
struct Program {
  const char* name;
  const char* path;
};
const Program kPrograms[] = {
    {"the budget of 64 KiB", QUILLMARK_CLI_SMALL_BUDGET},
    {"the budget of the installed program", QUILLMARK_CLI},
};

TEST(CliOrderedOutput, ManyFilesInOrderWithFailuresBetween) {
  const TempFolder folder;
  // Results below, near and far above the small budget, between files that fail: one that
  // cannot be read, one with a NUL byte, a folder without -r, a UTF-16 text.
  const std::size_t sizes[] = {200, 70000, 3000, 300000, 100, 150000, 40000, 900000};
  std::vector<std::string> args = {"--no-banner"};
  std::string expected;
  std::string messages;
  for (int i = 0; i < 40; ++i) {
    const std::string name = "p" + std::to_string(100 + i) + ".asp";
    switch (i % 10) {
      case 3:
        messages += "quillmark-cli: Cannot open file " + name + "\n";
        break;
      case 6:
        WriteBytes(folder / name, Page(sizes[i % 8], i) + std::string(1, '\0') + "x\r\n");
        messages += "quillmark-cli: " + name + " holds a NUL byte; only text is beautified\n";
        break;
      case 8:
        std::filesystem::create_directory(folder / name);
        messages +=
            "quillmark-cli: " + name + " is a folder; give -r to beautify the pages below it\n";
        break;
      case 9:
        WriteBytes(folder / name, std::string("\xFF\xFE<\0%\0", 6));
        messages +=
            "quillmark-cli: " + name + " is UTF-16 text; save it as UTF-8 or ANSI to beautify it\n";
        break;
      default: {
        const std::string page = Page(sizes[i % 8], i);
        WriteBytes(folder / name, page);
        expected += BeautifyStreamed(page, TBeautifySettings{}, std::nullopt);
      }
    }
    args.push_back(name);
  }
  for (const Program& program : kPrograms) {
    for (const char* jobs : {"1", "4", "16"}) {
      SCOPED_TRACE(std::string(program.name) + ", -j " + jobs);
      std::vector<std::string> run_args = args;
      run_args.insert(run_args.begin(), {"-j", jobs});
      const Outcome outcome = CliRun(run_args).Program(program.path).In(folder.Path()).Run();
      EXPECT_EQ(outcome.exit_code, 1);
      EXPECT_TRUE(outcome.out == expected)
          << outcome.out.size() << " bytes on standard output, " << expected.size() << " meant";
      EXPECT_EQ(outcome.err, messages);
    }
  }
}

// Eight files of 12 MiB on eight threads: held whole, as a run that held every later result
// would, they would take eight times the memory of one.
TEST(CliOrderedOutput, MemoryStaysWithinTheLargestFileAndTheBudget) {
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizer's own memory counts";
  const TempFolder folder;
  constexpr std::size_t kFileBytes = 12 * kMiB;
  // The program starts as a copy of this process, whose memory then would count as the
  // program's: nothing large is held here while it runs.
  std::vector<std::string> args = {"--no-banner", "-j", "8"};
  for (int i = 0; i < 8; ++i) {
    const std::string name = "big" + std::to_string(i) + ".asp";
    WriteBytes(folder / name, Page(kFileBytes, i));
    args.push_back(name);
  }
  const std::size_t budgets[] = {QUILLMARK_CLI_SMALL_BUDGET_BYTES, 64 * kMiB};
  for (std::size_t k = 0; k < std::size(kPrograms); ++k) {
    SCOPED_TRACE(kPrograms[k].name);
    const Outcome outcome = CliRun(args).Program(kPrograms[k].path).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    std::size_t at = 0;
    for (int i = 0; i < 8; ++i) {
      const std::string result =
          BeautifyStreamed(Page(kFileBytes, i), TBeautifySettings{}, std::nullopt);
      EXPECT_TRUE(outcome.out.compare(at, result.size(), result) == 0) << "file " << i;
      at += result.size();
    }
    EXPECT_EQ(outcome.out.size(), at);
    const std::size_t bound = 2 * (kFileBytes + 200) + 50 * 1000 * 1000 + budgets[k];
    EXPECT_LE(outcome.peak_bytes, bound) << "peak " << outcome.peak_bytes / kMiB << " MiB";
  }
}

}  // namespace

}  // namespace quillmark
