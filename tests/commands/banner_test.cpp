// The banner comment: its four pieces, its moment, and the stamp that replaces or inserts it.
#include "commands/banner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "commands/batch.h"
#include "commands/beautify_bytes.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "engine/earlier_banner.h"
#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"
#include "engine/structured/structured_rules.h"
#include "engine/text.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

std::tm Moment(int year, int month, int day, int hour, int minute, int second) {
  std::tm moment{};
  moment.tm_year = year - 1900;
  moment.tm_mon = month - 1;
  moment.tm_mday = day;
  moment.tm_hour = hour;
  moment.tm_min = minute;
  moment.tm_sec = second;
  moment.tm_wday = 2;
  return moment;
}

// The date and time texts of the C locale, which the tests run under.
class BannerInCLocale : public ::testing::Test {
 protected:
  void SetUp() override { std::setlocale(LC_ALL, "C"); }
};

TEST_F(BannerInCLocale, PiecesJoinedWithNothingBetween) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows takes the formats from the user's locale, not from C";
#endif
  struct Case {
    const char* name;
    std::tm moment;
    const char* date_time;
  };
  const Case cases[] = {
      {"morning", Moment(2026, 12, 22, 10, 40, 5), "12/22/26 10:40:05"},
      {"one second after midnight", Moment(2026, 1, 2, 0, 0, 1), "01/02/26 00:00:01"},
      {"one minute after midnight", Moment(2026, 1, 2, 0, 1, 0), "01/02/26 00:01:00"},
      {"noon", Moment(2030, 6, 30, 12, 0, 0), "06/30/30 12:00:00"},
      {"midnight: the date alone", Moment(2026, 12, 22, 0, 0, 0), "12/22/26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(BannerDateTime(c.moment), c.date_time);
    EXPECT_EQ(BannerLine(c.moment), std::string("<!--'Code beautified ") + c.date_time +
                                        " by Quillmark V1.5  " + std::string(kBannerNotice) +
                                        "-->");
  }
}

TEST_F(BannerInCLocale, LineHoldsTheMarkerOnOneLine) {
  const std::string line = BannerLine(Moment(2026, 12, 22, 10, 40, 5));
  EXPECT_EQ(std::string_view(line).substr(0, 21), "<!--'Code beautified ");
  EXPECT_GT(TextPos(BannerMarker, line), 0);
  EXPECT_EQ(line.find_first_of(std::string("\r\n\0", 3)), std::string::npos);
}

// The tests' one moment is what the command line makes of its SOURCE_DATE_EPOCH.
TEST(UtcMomentOf, TheFixedMomentOfTheTestsIsItsEpochs) {
  const std::optional<std::tm> read = UtcMomentOf(fixed_moment::kEpoch);
  ASSERT_TRUE(read.has_value());
  const std::tm fixed = fixed_moment::Moment();
  EXPECT_EQ(std::tie(read->tm_year, read->tm_mon, read->tm_mday, read->tm_hour, read->tm_min,
                     read->tm_sec, read->tm_wday, read->tm_yday),
            std::tie(fixed.tm_year, fixed.tm_mon, fixed.tm_mday, fixed.tm_hour, fixed.tm_min,
                     fixed.tm_sec, fixed.tm_wday, fixed.tm_yday));
  EXPECT_EQ(BannerLine(*read), BannerLine(fixed));
}

TEST(UtcMomentOf, ACountOfSecondsIsThatMomentInUtc) {
  struct Case {
    const char* seconds;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {"1798000000", 2026, 12, 23, 4, 26, 40},
      {"0", 1970, 1, 1, 0, 0, 0},
      {"007", 1970, 1, 1, 0, 0, 7},
      {"86399", 1970, 1, 1, 23, 59, 59},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.seconds);
    const std::optional<std::tm> moment = UtcMomentOf(c.seconds);
    ASSERT_TRUE(moment.has_value());
    EXPECT_EQ(moment->tm_year + 1900, c.year);
    EXPECT_EQ(moment->tm_mon + 1, c.month);
    EXPECT_EQ(moment->tm_mday, c.day);
    EXPECT_EQ(moment->tm_hour, c.hour);
    EXPECT_EQ(moment->tm_min, c.minute);
    EXPECT_EQ(moment->tm_sec, c.second);
  }
}

TEST(UtcMomentOf, WithoutANumberOrADateThereIsNone) {
  // A count is digits alone, without blanks or a sign; the last two are counts, but too far
  // out for any calendar year.
  for (const char* value : {"", "soon", "12x", "-5", " 5", "5 ", "+5", "-0", "0x10", "1e3",
                            "67768036191676800", "9223372036854775807"}) {
    SCOPED_TRACE(value);
    EXPECT_FALSE(UtcMomentOf(value).has_value());
  }
  EXPECT_FALSE(UtcMoment(-1).has_value());
}

TEST(LocalTimeNow, IsTheLocalTimeNow) {
  const std::time_t before = std::time(nullptr);
  std::tm moment = LocalTimeNow();
  const std::time_t after = std::time(nullptr);
  const std::time_t shown = std::mktime(&moment);
  EXPECT_GE(shown, before);
  EXPECT_LE(shown, after);
}

std::vector<std::string> LinesOf(const TLineList& list) {
  std::vector<std::string> lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

TEST(StampBanner, ReplacesAnEarlierBannerOnTheFirstLineOrInsertsOnTop) {
  using Lines = std::vector<std::string>;
  const std::string old_banner = "<!--'Code beautified 01/01/26 by Quillmark V1.5  x-->";
  struct Case {
    const char* name;
    Lines before;
    Lines after;
  };
  const Case cases[] = {
      {"empty list", {}, {"NEW"}},
      {"one empty line", {""}, {"NEW", ""}},
      {"no marker", {"If a Then", "End If"}, {"NEW", "If a Then", "End If"}},
      {"an earlier banner is replaced", {old_banner, "x"}, {"NEW", "x"}},
      {"an earlier banner with margins and trailing blanks is replaced",
       {"\t <!-- Quillmark V1.0 -->  ", "x"},
       {"NEW", "x"}},
      {"the marker in a script comment is code",
       {"' see Quillmark V2 notes", "x"},
       {"NEW", "' see Quillmark V2 notes", "x"}},
      {"the marker alone is no banner", {"Quillmark V"}, {"NEW", "Quillmark V"}},
      {"a directive beside the marker is kept",
       {"<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>", "x"},
       {"NEW", "<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>", "x"}},
      {"other letter case is not the marker",
       {"QUILLMARK V1.5", "x"},
       {"NEW", "QUILLMARK V1.5", "x"}},
      {"small v is not the marker", {"Quillmark v1.5"}, {"NEW", "Quillmark v1.5"}},
      {"an old banner on the second line stays",
       {"added", old_banner, "x"},
       {"NEW", "added", old_banner, "x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLineList list;
    for (const std::string& line : c.before) list.Add(line);
    StampBanner(list, "NEW");
    EXPECT_EQ(LinesOf(list), c.after);
  }
}

TEST(StampBanner, TwiceLeavesOneBannerOfTheSecondMoment) {
  std::setlocale(LC_ALL, "C");
  TLineList list;
  list.Add("x");
  StampBanner(list, BannerLine(Moment(2026, 12, 22, 10, 0, 0)));
  StampBanner(list, BannerLine(Moment(2026, 12, 22, 11, 0, 0)));
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Get(0), BannerLine(Moment(2026, 12, 22, 11, 0, 0)));
  EXPECT_EQ(list.Get(1), "x");
}

// A first line is an earlier banner only when it is one HTML comment that holds the marker,
// so that no code on that line goes with it.
TEST(IsEarlierBanner, TakesOnlyAnHtmlCommentWithTheMarker) {
  struct Case {
    const char* name;
    std::string line;
    bool banner;
  };
  const Case cases[] = {
      {"this version's banner", BannerLine(Moment(2026, 12, 22, 10, 40, 0)), true},
      {"an old banner", "<!--'Code beautified 01/02/03 by Quillmark V1.4  (c) Orven-->", true},
      {"margins of blanks and tabs", " \t<!-- Quillmark V -->\t ", true},
      {"a byte-order mark in the margin", " \xEF\xBB\xBF <!-- Quillmark V -->", true},
      {"an empty comment with the marker before it", "Quillmark V<!---->", false},
      {"a directive in front", "<%@ Language=\"VBScript\" %><!-- Quillmark V -->", false},
      {"code after the comment", "<!-- Quillmark V --><% x = 1 %>", false},
      {"code between two comments", "<!-- a --><% x = 1 %><!-- Quillmark V -->", false},
      {"a comment that does not close", "<!-- Quillmark V", false},
      {"a script comment", "<%' Quillmark Viewer page %>", false},
      {"a VBScript comment line", "' Quillmark V2", false},
      {"no marker", "<!-- made by hand -->", false},
      {"the marker in another letter case", "<!-- QUILLMARK V1 -->", false},
      {"empty", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsEarlierBanner(c.line), c.banner);
  }
}

// Every way to a result (the window's staged run, the streamed one under either rule set,
// the structured scan's own reckoning and --check) knows an earlier banner by the one test:
// a banner goes, any other first line stays below the new banner.
TEST(IsEarlierBanner, EveryWayToAResultAgrees) {
  struct Case {
    const char* name;
    std::string first_line;
    bool banner;
  };
  const Case cases[] = {
      {"an earlier banner", "<!--'Code beautified by Quillmark V1.0-->", true},
      {"a directive with the marker in a comment",
       "<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>", false},
      {"a script comment with the marker", "' Quillmark V2 notes", false},
      {"code after a banner-like comment", "<!-- Quillmark V --><% y = 2 %>", false},
  };
  std::setlocale(LC_ALL, "C");
  const std::tm moment = Moment(2026, 12, 22, 10, 40, 0);
  const std::string banner = BannerLine(moment);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = c.first_line + "\r\nIf a Then\r\nx = 1\r\nEnd If\r\n";
    const std::string kept = c.banner ? "" : c.first_line + "\r\n";
    EXPECT_EQ(IsEarlierBanner(c.first_line), c.banner);
    for (const RuleSet rules : {RuleSet::kClassic, RuleSet::kStructured}) {
      SCOPED_TRACE(rules == RuleSet::kClassic ? "classic" : "structured");
      TBeautifySettings settings;
      settings.rules = rules;
      SilentProgress progress;
      const std::string staged = BeautifyStaged(text, settings, progress, moment);
      const std::string streamed = BeautifyStreamed(text, settings, moment);
      EXPECT_EQ(staged, streamed);
      ASSERT_TRUE(staged.starts_with(banner + "\r\n" + kept)) << staged;
      EXPECT_EQ(staged.find("Quillmark V", banner.size()) != std::string::npos, !c.banner)
          << staged;
      // --check leaves out an earlier banner only: a kept first line is compared as text.
      EXPECT_EQ(WouldChange("<!-- Quillmark V0 -->\r\n" + text.substr(c.first_line.size() + 2),
                            text.substr(c.first_line.size() + 2)),
                false);
      EXPECT_EQ(WouldChange(text, text.substr(c.first_line.size() + 2)), !c.banner);
    }
  }
}

}  // namespace

}  // namespace quillmark
