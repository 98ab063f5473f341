// One file's beautification: its result as bytes, saved, in place, or compared.
#include "commands/batch.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>

#include "commands/banner.h"
#include "commands/target_name.h"
#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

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
  EXPECT_EQ(BeautifyText("If a Then\nb", settings, std::nullopt), "If a Then\r\n  b\r\n");
  EXPECT_EQ(BeautifyText("If a Then\nb", settings, moment, LineBreakChoice::kKeep),
            banner + "\nIf a Then\n  b\n");
  EXPECT_EQ(BeautifyText("If a Then\rb", settings, std::nullopt, LineBreakChoice::kKeep),
            "If a Then\r  b\r");
  EXPECT_EQ(BeautifyText("If a Then\r\nb", settings, std::nullopt, LineBreakChoice::kLf),
            "If a Then\n  b\n");
  EXPECT_EQ(BeautifyText("If a Then", settings, moment, LineBreakChoice::kKeep),
            banner + "\r\nIf a Then\r\n");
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

TEST(BeautifyInPlace, TheResultTakesTheFilesPlace) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  WriteBytes(source, "If a Then\nb\nEnd If\n");
#ifndef _WIN32  // permission bits
  ASSERT_EQ(::chmod(source.c_str(), 0751), 0);
#endif
  for (const RuleSet rules : {RuleSet::kClassic, RuleSet::kStructured}) {
    TBeautifySettings settings;
    settings.rules = rules;
    WriteBytes(source, "If a Then\nb\nEnd If\n");
    const std::string expected =
        BeautifyText(ReadBytes(source), settings, std::nullopt, LineBreakChoice::kKeep);
    EXPECT_TRUE(BeautifyInPlace(source, settings, std::nullopt, LineBreakChoice::kKeep));
    EXPECT_EQ(ReadBytes(source), expected);
    EXPECT_EQ(ReadBytes(source), "If a Then\n  b\nEnd If\n");
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
#ifndef _WIN32
    struct stat info {};
    ASSERT_EQ(::stat(source.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0751u);
#endif
  }
  // A result equal to the file leaves the file alone.
  WriteBytes(source, "x\r\n");
  EXPECT_FALSE(BeautifyInPlace(source, TBeautifySettings{}, std::nullopt, LineBreakChoice::kCrLf));
  EXPECT_EQ(ReadBytes(source), "x\r\n");
  EXPECT_EQ(ErrorOf([&] {
              static_cast<void>(BeautifyInPlace(folder / "missing.asp", TBeautifySettings{},
                                                std::nullopt, LineBreakChoice::kCrLf));
            }),
            "Cannot open file " + folder / "missing.asp");
}

TEST(BeautifyInPlace, AFileTheResultCannotHoldWholeStaysAsItWas) {
  TempFolder folder;
  const std::string source = folder / "page.asp";
  // The text behind a NUL would never reach a result.
  const std::string bytes("If a Then\r\nb\0lost\r\nEnd If\r\n", 27);
  for (const RuleSet rules : {RuleSet::kClassic, RuleSet::kStructured}) {
    WriteBytes(source, bytes);
    TBeautifySettings settings;
    settings.rules = rules;
    const std::string error = ErrorOf([&] {
      static_cast<void>(BeautifyInPlace(source, settings, std::nullopt, LineBreakChoice::kCrLf));
    });
    EXPECT_NE(error.find(source), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(source), bytes);
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"page.asp"});
  }
}

#ifndef _WIN32  // symbolic links
TEST(BeautifyInPlace, ThroughALinkTheFileItNames) {
  TempFolder folder;
  std::filesystem::create_directory(folder / "real");
  const std::string real = folder / "real/page.asp";
  WriteBytes(real, "If a Then\r\nb\r\n");
  std::filesystem::create_symlink("real/page.asp", folder / "link.asp");
  EXPECT_TRUE(BeautifyInPlace(folder / "link.asp", TBeautifySettings{}, std::nullopt,
                              LineBreakChoice::kCrLf));
  EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.asp"));
  EXPECT_EQ(ReadBytes(real), "If a Then\r\n  b\r\n");
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"link.asp", "real"}));
  EXPECT_EQ(EntriesOf(folder / "real"), std::set<std::string>{"page.asp"});
}
#endif

}  // namespace

}  // namespace quillmark
