// quillmark-cli from standard input to standard output: the bytes of a result, the options,
// and how it ends on help, on a usage error and on a full disk.
#include <gtest/gtest.h>

#include <string>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

std::string Fixture(const std::string& name) {
  return std::string(QUILLMARK_FIXTURES) + "/stdin/" + name;
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (const char c : text) lines += c == '\n';
  return lines;
}

TEST(CliStandardInput, ResultsByteForByte) {
  struct Case {
    const char* args;
    const char* input;
    const char* expected;
  };
  const Case cases[] = {
      {"--no-banner", "page.asp", "page.default.out"},
      {"--no-banner -", "page.asp", "page.default.out"},
      {"--no-banner --no-html", "page.asp", "page.default.out"},
      {"--no-banner --script", "page.asp", "page.default.out"},
      {"--no-banner --html", "page.asp", "page.html.out"},
      {"--no-banner --no-script", "page.asp", "page.no-script.out"},
      {"--no-banner --unit tab2", "page.asp", "page.tab2.out"},
      {"--no-banner --unit=space3", "page.asp", "page.space3.out"},
      {"--no-banner --unit space2", "page.asp", "page.default.out"},
      {"--no-banner --no-html --html", "page.asp", "page.html.out"},  // the last one counts
      {"--no-banner --html --no-html", "page.asp", "page.default.out"},
      {"--no-banner --no-script --script", "page.asp", "page.default.out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome outcome = CliRun(Words(c.args)).Input(ReadBytes(Fixture(c.input))).Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, ReadBytes(Fixture(c.expected)));
    EXPECT_EQ(outcome.err, "");
  }
}

TEST(CliStandardInput, BannerAtSourceDateEpoch) {
  const Outcome outcome =
      CliRun({}).Input(ReadBytes(Fixture("script.vbs"))).Epoch(fixed_moment::kEpoch).Run();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out, ReadBytes(Fixture("script.banner.out")));
  EXPECT_EQ(outcome.err, "");
}

TEST(CliStandardInput, EmptyInputGivesTheBannerAlone) {
  const Outcome outcome = CliRun({}).Epoch("0").Run();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.out,
            "<!--'Code beautified 01/01/70 by Quillmark V1.5  (c) 2026 Orven, "
            "https://orven.example/quillmark-->\r\n");
  EXPECT_EQ(CliRun({"--no-banner"}).Run().out, "");
}

TEST(CliStandardInput, AByteOrderMarkStaysFirstWhateverFollows) {
  const std::string mark = "\xEF\xBB\xBF";
  const std::string banner =
      "<!--'Code beautified 01/01/70 by Quillmark V1.5  (c) 2026 Orven, "
      "https://orven.example/quillmark-->\r\n";
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"before UTF-8", mark + "If a Then\r\ncaf\xC3\xA9\r\nEnd If",
       mark + banner + "If a Then\r\n  caf\xC3\xA9\r\nEnd If\r\n"},
      {"before code page 1252", mark + "If a Then\r\ncaf\xE9\r\nEnd If",
       mark + banner + "If a Then\r\n  caf\xE9\r\nEnd If\r\n"},
      {"alone", mark, mark + banner},
      {"further in it is text", "x" + mark, banner + "x" + mark + "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = CliRun({}).Input(c.input).Epoch("0").Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, c.expected);
  }
}

TEST(CliStandardInput, HelpAndVersionGoToStandardOutput) {
  const Outcome help = CliRun({"--help"}).Run();
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("--unit"), std::string::npos);
  EXPECT_NE(help.out.find("--no-banner"), std::string::npos);
  EXPECT_EQ(help.err, "");
  const Outcome version = CliRun({"--version"}).Run();
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out, "quillmark-cli 1.5.0.0\n");
  EXPECT_EQ(version.err, "");
}

TEST(CliStandardInput, UsageErrorExitsTwoWithOneLine) {
  for (const char* args : {"--unit bogus", "--unit", "--bogus", "--html=maybe"}) {
    SCOPED_TRACE(args);
    const Outcome outcome = CliRun(Words(args)).Input("If a Then\r\n").Run();
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(LineCount(outcome.err), 1) << outcome.err;
    EXPECT_TRUE(outcome.err.starts_with("quillmark-cli: ")) << outcome.err;
  }
}

TEST(CliStandardInput, FullOutputExitsOneWithOneLine) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* args : {"--no-banner", "--help", "-h", "--version"}) {
    SCOPED_TRACE(args);
    const Outcome outcome =
        CliRun(Words(args)).Input("If a Then\r\nb\r\n").StdoutTo("/dev/full").Run();
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, "quillmark-cli: standard output: Stream write error\n");
  }
}

}  // namespace

}  // namespace quillmark
