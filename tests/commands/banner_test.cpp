// The banner comment: its four pieces, its moment, and the stamp that replaces or inserts it.
#include "commands/banner.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "engine/line_list.h"
#include "engine/structured/structured_rules.h"
#include "engine/text.h"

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

TEST(UtcMomentOf, ACountOfSecondsIsThatMomentInUtc) {
  struct Case {
    const char* seconds;
    int year, month, day, hour, minute, second;
  };
  const Case cases[] = {
      {"1798000000", 2026, 12, 23, 4, 26, 40},
      {"0", 1970, 1, 1, 0, 0, 0},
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
  // The last two are numbers, but too far out for any calendar year.
  for (const char* value : {"", "soon", "12x", "-5", "67768036191676800", "9223372036854775807"}) {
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
      {"the marker anywhere in the first line", {"' see Quillmark V2 notes", "x"}, {"NEW", "x"}},
      {"the marker alone", {"Quillmark V"}, {"NEW"}},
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

// The structured rules leave a line that the stamp will replace out of their reckoning,
// which they can only do while they know the banner by the same marker.
TEST(BannerMarker, IsTheOneTheStructuredRulesKnow) { EXPECT_EQ(BannerMarker, kStampMarker); }

}  // namespace

}  // namespace quillmark
