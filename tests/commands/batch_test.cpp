// One file's beautification: its result as bytes, saved, in place, or compared.
#include "commands/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "commands/banner.h"
#include "commands/result_stream.h"
#include "commands/target_name.h"
#include "engine/error.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

TEST(SaveBeautifiedFile, WritesTheTargetAndOnlyReadsTheSource) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  const std::string bytes = "\xEF\xBB\xBF<%\nIf a Then\nb\nEnd If\n%>";
  WriteBytes(source, bytes);
  const std::tm moment = fixed_moment::Moment();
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

TEST(BeautifyStreamed, TheResultWithTheChosenBreaks) {
  const std::tm moment = fixed_moment::Moment();
  const std::string banner = BannerLine(moment);
  const TBeautifySettings settings;
  TBeautifySettings structured;
  structured.rules = RuleSet::kStructured;
  EXPECT_EQ(BeautifyStreamed("If a Then\nb", settings, std::nullopt), "If a Then\r\n  b\r\n");
  EXPECT_EQ(BeautifyStreamed("If a Then\r\nb", settings, std::nullopt, LineBreakChoice::kLf),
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
      EXPECT_EQ(BeautifyStreamed(c.text, rules, c.banner ? std::optional(moment) : std::nullopt,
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

}  // namespace

}  // namespace quillmark
