// Bytes in, beautified bytes out: the banner on top, CR LF after every line, the mark kept.
#include "commands/beautify_bytes.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "commands/banner.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

std::tm Morning() { return fixed_moment::Moment(); }

std::string Bytes(const std::string& bytes, const std::optional<std::tm>& moment,
                  const TBeautifySettings& settings = TBeautifySettings{}) {
  SilentProgress progress;
  return BeautifyStaged(bytes, settings, progress, moment);
}

TEST(BeautifyStaged, BannerOnTopAndCrLfAfterEveryLine) {
  std::setlocale(LC_ALL, "C");
  const std::string banner = BannerLine(Morning()) + "\r\n";
  const std::string bom = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string input;
    bool banner;
    std::string expected;
  };
  const Case cases[] = {
      {"script text", "If a Then\nb\nEnd If", true, banner + "If a Then\r\n  b\r\nEnd If\r\n"},
      {"without banner", "If a Then\r\nb\r\n", false, "If a Then\r\n  b\r\n"},
      {"empty text", "", true, banner},
      {"empty text without banner", "", false, ""},
      {"the mark stays first", bom + "If a Then\r\nb", true, bom + banner + "If a Then\r\n  b\r\n"},
      {"the mark alone", bom, true, bom + banner},
      {"the mark without banner", bom + "x", false, bom + "x\r\n"},
      {"a mark elsewhere is text", "x" + bom, false, "x" + bom + "\r\n"},
      {"a NUL ends the text", std::string("a\r\nb\0c", 6), false, "a\r\nb\r\n"},
      {"an earlier banner is replaced", "<!--'Quillmark V1.5-->\r\nx\r\n", true, banner + "x\r\n"},
      {"bytes above 127 pass through", "\xE9\xB3\x81\r\n", false, "\xE9\xB3\x81\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Bytes(c.input, c.banner ? std::optional<std::tm>(Morning()) : std::nullopt),
              c.expected);
  }
}

TEST(BeautifyStaged, RunningItsOwnResultAgainKeepsOneBanner) {
  std::setlocale(LC_ALL, "C");
  const std::string bom = "\xEF\xBB\xBF";
  std::tm later = Morning();
  later.tm_hour = 11;
  // Only script lines at level 0 without margins, so the second run moves nothing else.
  const std::string once = Bytes(bom + "x = 1\r\ny = 2", Morning());
  EXPECT_EQ(Bytes(once, later), bom + BannerLine(later) + "\r\nx = 1\r\ny = 2\r\n");
}

TEST(BeautifyStaged, FollowsTheSettings) {
  TBeautifySettings settings;
  settings.HtmlIndention = true;
  settings.IndentUnit = TIndentUnit::iuTab1;
  EXPECT_EQ(Bytes("<html>\r\n<body>\r\n</body>\r\n<%\r\n", std::nullopt, settings),
            "<html>\r\n\t<body>\r\n\t</body>\r\n\t<%\r\n");
}

}  // namespace

}  // namespace quillmark
