// The pages a folder stands for: their endings in any case, sorted, without earlier results.
#include "commands/site_pages.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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

}  // namespace

}  // namespace quillmark
