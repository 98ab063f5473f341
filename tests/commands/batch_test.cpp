// Batches: the pages a folder stands for, one file's result, and the ordered runner.
#include "commands/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>

#include "commands/banner.h"
#include "commands/target_name.h"
#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

TEST(HasExtension, TheOpenDialogsPatternsInAnyCase) {
  struct Case {
    const char* name;
    bool page;
  };
  const Case cases[] = {
      {"a.asp", true},    {"A.ASP", true}, {"a.Htm", true},   {"a.html", true},
      {"a b.HTML", true}, {".asp", true},  {"a.aspx", false}, {"a.asp.bak", false},
      {"a.txt", false},   {"asp", false},  {"a_asp", false},  {"a.ht", false},
      {"a.shtml", false}, {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasExtension(c.name, {".asp", ".htm", ".html"}), c.page);
  }
}

TEST(CollectPages, PagesBelowTheFolderSortedWithoutEarlierResults) {
  TempFolder site;
  namespace fs = std::filesystem;
  fs::create_directories(site.Path() / "b" / "deep");
  fs::create_directories(site.Path() / "a.asp");  // a folder with a page's name
  for (const char* name : {"z.asp", "B.HTM", "index.html", "notes.txt", "beautified z.asp",
                           "beautified", "b/deep/x.Asp", "b/deep/beautified x.Asp", "b/y.asp",
                           "a.asp/inner.htm", "b/deep/.quillmark-1-2-3.tmp"}) {
    WriteBytes(site / name, "x");
  }
  const std::string root = site.Path().string();
  const auto at = [&](const char* name) {
    return (site.Path() / fs::path(name).make_preferred()).string();
  };
  const std::vector<std::string> expected = {at("B.HTM"),        at("a.asp/inner.htm"),
                                             at("b/deep/x.Asp"), at("b/y.asp"),
                                             at("index.html"),   at("z.asp")};
  EXPECT_EQ(CollectPages(root), expected);
  EXPECT_EQ(CollectPages(at("b/deep")), std::vector<std::string>{at("b/deep/x.Asp")});
}

TEST(HasExtension, TheEndingsGivenInAnyCase) {
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"global.asa", true}, {"HEADER.INC", true}, {"lib.Vbs", true}, {"a.asp", true},
      {"a.HTM", true},      {"a.html", true},     {"a.aspx", false}, {"a.inc.bak", false},
      {"a.vb", false},      {"asa", false},       {"a_inc", false},  {"", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(HasExtension(c.name, kSiteExtensions), c.taken);
  }
  EXPECT_TRUE(HasExtension("notes.TXT", {".txt"}));
  EXPECT_FALSE(HasExtension("a.asp", {".txt"}));
}

TEST(CollectPages, TheFilesOfASiteOrTheExtensionsGiven) {
  TempFolder site;
  for (const char* name : {"global.asa", "inc.INC", "lib.vbs", "p.asp", "p.aspx", "notes.txt",
                           "beautified lib.vbs", ".quillmark-1-2-3.tmp"}) {
    WriteBytes(site / name, "x");
  }
  EXPECT_EQ(CollectPages(site.Path().string()),
            (std::vector<std::string>{site / "global.asa", site / "inc.INC", site / "lib.vbs",
                                      site / "p.asp"}));
  EXPECT_EQ(CollectPages(site.Path().string(), {".txt", ".ASPX"}),
            (std::vector<std::string>{site / "notes.txt", site / "p.aspx"}));
}

TEST(CollectPages, AFolderThatCannotBeReadFails) {
  TempFolder site;
  const std::string missing = site / "missing";
  try {
    static_cast<void>(CollectPages(missing));
    ADD_FAILURE() << "no error";
  } catch (const QuillmarkError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + missing);
  }
}

TEST(SaveBeautifiedFile, WritesTheTargetAndOnlyReadsTheSource) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  const std::string bytes = "\xEF\xBB\xBF<%\nIf a Then\nb\nEnd If\n%>";
  WriteBytes(source, bytes);
  std::tm moment{};
  moment.tm_year = 126;
  moment.tm_mon = 11;
  moment.tm_mday = 22;
  EXPECT_EQ(SaveBeautifiedFile(source, TBeautifySettings{}, moment), TargetName(source));
  const std::string expected =
      "\xEF\xBB\xBF" + BannerLine(moment) + "\r\n<%\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n";
  EXPECT_EQ(ReadBytes(folder / "beautified page.asp"), expected);
  EXPECT_EQ(BeautifyFile(source, TBeautifySettings{}, moment), expected);
  EXPECT_EQ(ReadBytes(source), bytes);
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"page.asp", "beautified page.asp"}));
}

TEST(SaveBeautifiedFile, AMissingSourceWritesNothing) {
  TempFolder folder;
  const std::string source = folder / "missing.asp";
  try {
    static_cast<void>(SaveBeautifiedFile(source, TBeautifySettings{}, std::nullopt));
    ADD_FAILURE() << "no error";
  } catch (const QuillmarkError& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot open file " + source);
  }
  EXPECT_TRUE(EntriesOf(folder.Path()).empty());
}

TEST(BeautifyText, TheResultWithTheChosenBreaks) {
  std::tm moment{};
  moment.tm_year = 126;
  moment.tm_mon = 11;
  moment.tm_mday = 22;
  const std::string banner = BannerLine(moment);
  const TBeautifySettings settings;
  TBeautifySettings structured;
  structured.rules = RuleSet::kStructured;
  EXPECT_EQ(BeautifyText("If a Then\nb", settings, std::nullopt), "If a Then\r\n  b\r\n");
  EXPECT_EQ(BeautifyText("If a Then\r\nb", settings, std::nullopt, LineBreakChoice::kLf),
            "If a Then\n  b\n");
  struct Case {
    const char* name;
    std::string text;
    bool banner;
    std::string expected;
  };
  // Keep: each line its own break, byte for byte; a last line without one stays without.
  const Case kept[] = {
      {"CR LF after a lone CR stays CR LF", "<%\r\r\nIf a Then\r\nb\r\nEnd If\r\n%>\r\n", false,
       "<%\r\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n"},
      {"every kind in one text", "If a Then\nb\r\nc\rEnd If", false,
       "If a Then\n  b\r\n  c\rEnd If"},
      {"a banner in front takes the first line's break", "If a Then\nb\r\nEnd If", true,
       banner + "\nIf a Then\n  b\r\nEnd If"},
      {"a lone CR too", "If a Then\rb\rEnd If", true, banner + "\rIf a Then\r  b\rEnd If"},
      {"CR LF for a banner when the text has no break", "x = 1", true, banner + "\r\nx = 1"},
      {"a banner in place of an earlier one keeps its break", "<!-- Quillmark V1 -->\rx\r\n", true,
       banner + "\rx\r\n"},
      {"and its lack of one", "<!-- Quillmark V1 -->", true, banner},
      {"an empty text gets the banner with CR LF", "", true, banner + "\r\n"},
  };
  for (const TBeautifySettings& rules : {settings, structured}) {
    for (const Case& c : kept) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(BeautifyText(c.text, rules, c.banner ? std::optional(moment) : std::nullopt,
                             LineBreakChoice::kKeep),
                c.expected);
    }
  }
}

TEST(BeautifyingChanges, ComparesWithoutBannerAndWritesNothing) {
  TempFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    LineBreakChoice line_breaks;
    bool changes;
  };
  const Case cases[] = {
      {"a margin to add", "If a Then\r\nb\r\nEnd If\r\n", LineBreakChoice::kCrLf, true},
      {"as beautified", "x = 1\r\ny\r\n", LineBreakChoice::kCrLf, false},
      {"an old banner on top", "<!-- Quillmark V1.5 -->\r\nx\r\n", LineBreakChoice::kCrLf, false},
      {"LF breaks, CR LF asked for", "x\ny\n", LineBreakChoice::kCrLf, true},
      {"LF breaks kept", "x\ny\n", LineBreakChoice::kKeep, false},
      {"no final break", "x", LineBreakChoice::kCrLf, true},
      {"empty", "", LineBreakChoice::kCrLf, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string source = folder / "page.asp";
    WriteBytes(source, c.bytes);
    EXPECT_EQ(BeautifyingChanges(source, TBeautifySettings{}, c.line_breaks), c.changes);
    EXPECT_EQ(ReadBytes(source), c.bytes);
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
  }
  EXPECT_EQ(ErrorOf([&] {
              static_cast<void>(BeautifyingChanges(folder / "missing.asp", TBeautifySettings{},
                                                   LineBreakChoice::kCrLf));
            }),
            "Cannot open file " + folder / "missing.asp");
}

TEST(RunInOrder, ReportsEveryItemOnceInOrderWhateverFinishesFirst) {
  for (const unsigned jobs : {1u, 3u, 8u}) {
    SCOPED_TRACE(jobs);
    constexpr std::size_t kCount = 200;
    std::vector<std::size_t> results(kCount, 0);
    std::atomic<int> calls{0};
    std::vector<std::size_t> reported;
    RunInOrder(
        kCount, jobs,
        [&](std::size_t i) {
          // Uneven work, so that later items often finish first.
          volatile std::size_t sum = 0;
          for (std::size_t k = 0; k < (kCount - i) * 2000; ++k) sum = sum + k;
          results[i] = i * i + 1;
          ++calls;
        },
        [&](std::size_t i) {
          EXPECT_EQ(results[i], i * i + 1);
          reported.push_back(i);
          return true;
        });
    EXPECT_EQ(calls.load(), static_cast<int>(kCount));
    ASSERT_EQ(reported.size(), kCount);
    for (std::size_t i = 0; i < kCount; ++i) EXPECT_EQ(reported[i], i);
  }
}

TEST(RunInOrder, RunsUpToJobsItemsAtOnce) {
  constexpr unsigned kJobs = 4;
  std::mutex mutex;
  std::condition_variable all_in;
  unsigned inside = 0;
  unsigned most = 0;
  RunInOrder(
      kJobs, kJobs,
      [&](std::size_t) {
        std::unique_lock lock(mutex);
        most = std::max(most, ++inside);
        all_in.notify_all();
        // Waits for the others; the limit only keeps a broken runner from hanging the test.
        all_in.wait_for(lock, std::chrono::seconds(30), [&] { return inside == kJobs; });
      },
      [](std::size_t) { return true; });
  EXPECT_EQ(most, kJobs);
}

TEST(RunInOrder, StopsWhenAReportSaysSo) {
  constexpr std::size_t kCount = 10000;
  std::atomic<std::size_t> calls{0};
  std::size_t reports = 0;
  RunInOrder(
      kCount, 4, [&](std::size_t) { ++calls; },
      [&](std::size_t i) {
        ++reports;
        return i < 5;
      });
  EXPECT_EQ(reports, 6u);
  EXPECT_LT(calls.load(), kCount);
}

TEST(RunInOrder, AThrowingReportLeavesTheRun) {
  std::atomic<std::size_t> calls{0};
  EXPECT_THROW(RunInOrder(
                   1000, 4, [&](std::size_t) { ++calls; },
                   [](std::size_t i) -> bool {
                     if (i == 3) throw std::runtime_error("report failed");
                     return true;
                   }),
               std::runtime_error);
  EXPECT_LT(calls.load(), 1000u);
}

TEST(RunInOrder, NothingToDo) {
  RunInOrder(
      0, 4, [](std::size_t) { ADD_FAILURE() << "work"; },
      [](std::size_t) {
        ADD_FAILURE() << "report";
        return true;
      });
}

}  // namespace

}  // namespace quillmark
