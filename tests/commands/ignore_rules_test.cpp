// Ignore patterns read as git reads its ignore files, and the pages of a folder they leave out.
#include "commands/ignore_rules.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/stat.h>
#endif

#include <filesystem>
#include <string>
#include <vector>

#include "commands/page_filter.h"
#include "commands/site_pages.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

TEST(IgnoreRules, GlobMatchesAsGitDoes) {
  const struct {
    const char* pattern;
    const char* path;
    bool matches;
  } cases[] = {
      {"page.asp", "page.asp", true},
      {"page.asp", "Page.asp", false},
      {"*.asp", "page.asp", true},
      {"*.asp", "a/page.asp", false},
      {"*", "", true},
      {"p?ge.asp", "page.asp", true},
      {"p?ge.asp", "pge.asp", false},
      {"a?b", "a/b", false},
      {"[pq]age.asp", "qage.asp", true},
      {"[!p]age.asp", "page.asp", false},
      {"[^p]age.asp", "cage.asp", true},
      {"[a-c]x", "bx", true},
      {"[a-c]x", "dx", false},
      {"[]]x", "]x", true},
      {"a[/]b", "a/b", false},
      {"[unclosed", "[unclosed", false},
      {"\\*.asp", "*.asp", true},
      {"\\*.asp", "x.asp", false},
      {"**/lib", "lib", true},
      {"**/lib", "a/b/lib", true},
      {"**/lib", "alib", false},
      {"a/**/b", "a/b", true},
      {"a/**/b", "a/x/y/b", true},
      {"a/**/b", "ab", false},
      {"a/**", "a/x/y", true},
      {"a/**", "b/x", false},
      {"a**b", "axxb", true},
      {"a**b", "ax/xb", false},
      {"*.min.*", "jquery.min.js.asp", true},
      {"a*/b", "ax/y/b", false},
      {"**/a*b/c", "x/aqqb/c", true},
      {"a/*/c", "a/b/c", true},
      {"a/*/c", "a/b/x/c", false},
      {"*/*", "a/b", true},
      {"[a-", "a", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " on " + c.path);
    EXPECT_EQ(GlobMatches(c.pattern, c.path), c.matches);
  }
}

// Many stars and a long name that nearly matches: tried split by split, every star against
// every place, it would take longer than the test may run.
TEST(IgnoreRules, ManyStarsOnALongName) {
  const std::string name(200, 'a');
  const std::string stars = "*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a*a";
  EXPECT_FALSE(GlobMatches(stars + "*b", name));
  EXPECT_TRUE(GlobMatches(stars, name));
  EXPECT_FALSE(GlobMatches("**/" + stars + "*b", name + "/" + name + "/" + name));
  EXPECT_FALSE(GlobMatches(stars + "*/b", name + "/" + name));
}

TEST(IgnoreRules, FilesLeftOutAsGitLeavesThemOut) {
  const struct {
    const char* name;
    const char* rules;
    const char* path;
    bool ignored;
  } cases[] = {
      {"nothing given", "", "page.asp", false},
      {"a name in any folder", "old.asp\n", "a/b/old.asp", true},
      {"a wildcard on the name", "*.inc\n", "inc/x.inc", true},
      {"another name", "*.inc\n", "x.asp", false},
      {"a folder and all below it", "vendor/\n", "vendor/lib/x.asp", true},
      {"a folder in any depth", "vendor/\n", "site/vendor/x.asp", true},
      {"a folder pattern is no file", "x.asp/\n", "x.asp", false},
      {"a slash inside anchors", "site/vendor\n", "site/vendor/x.asp", true},
      {"anchored, not deeper", "site/vendor\n", "a/site/vendor/x.asp", false},
      {"a leading slash anchors", "/x.asp\n", "x.asp", true},
      {"a leading slash, not deeper", "/x.asp\n", "a/x.asp", false},
      {"** in front", "**/legacy/*.asp\n", "a/b/legacy/x.asp", true},
      {"comments and empty lines", "# x.asp\n\n  \n", "x.asp", false},
      {"an escaped hash", "\\#x.asp\n", "#x.asp", true},
      {"trailing blanks go", "x.asp   \n", "x.asp", true},
      {"an escaped trailing blank stays", "x.asp\\ \n", "x.asp ", true},
      {"negation takes a file back", "*.asp\n!keep.asp\n", "keep.asp", false},
      {"the last match decides", "!keep.asp\n*.asp\n", "keep.asp", true},
      {"an escaped bang", "\\!x.asp\n", "!x.asp", true},
      {"no file back from a folder left out", "lib/\n!lib/keep.asp\n", "lib/keep.asp", true},
      {"a folder's contents, then one back", "lib/*\n!lib/keep.asp\n", "lib/keep.asp", false},
      {"** below a folder, not the folder", "/legacy/**\n!/legacy/index.asp\n", "legacy/index.asp",
       false},
      {"** below a folder, the rest", "/legacy/**\n!/legacy/index.asp\n", "legacy/a/b.asp", true},
      {"CR LF lines", "a.asp\r\nb.asp\r\n", "b.asp", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IgnoreRules(c.rules).Ignores(c.path), c.ignored);
  }
}

// A site with an ignore file at its top and one in a folder below, which adds to it and
// takes a file back; a file above the site that applies unless the site is a top folder.
TEST(PageFilter, IgnoreFilesStackAsGitsDo) {
  const TempFolder folder;
  namespace fs = std::filesystem;
  for (const char* sub : {"site/vendor", "site/admin/old", "site/sub"}) {
    fs::create_directories(folder.Path() / sub);
  }
  WriteBytes(folder / ".quillmarkignore", "site/admin/\n");
  WriteBytes(folder / "site/.quillmarkignore", "vendor/\n*.min.html\n");
  WriteBytes(folder / "site/sub/.quillmarkignore", "draft.asp\n!keep.min.html\n");
  for (const char* page : {"site/index.asp", "site/jq.min.html", "site/vendor/lib.htm",
                           "site/admin/old/a.asp", "site/admin/b.asp", "site/sub/draft.asp",
                           "site/sub/jq.min.html", "site/sub/keep.min.html"}) {
    WriteBytes(folder / page, "x\n");
  }
  const std::string site = folder / "site";
  const fs::path site_path = fs::path(site).lexically_normal();
  const struct {
    const char* name;
    std::vector<std::string> excluded;
    bool ignore_files;
    PageFilter::TopTest top;
    std::vector<std::string> kept;
  } cases[] = {
      {"nothing left out",
       {},
       false,
       {},
       {"admin/b.asp", "admin/old/a.asp", "index.asp", "jq.min.html", "sub/draft.asp",
        "sub/jq.min.html", "sub/keep.min.html", "vendor/lib.htm"}},
      {"every file above each page", {}, true, {}, {"index.asp", "sub/keep.min.html"}},
      {"none above a top folder",
       {},
       true,
       [&](const fs::path& at) { return at == site_path; },
       {"admin/b.asp", "admin/old/a.asp", "index.asp", "sub/keep.min.html"}},
      {"a top folder below the others",
       {},
       true,
       [&](const fs::path& at) { return at == site_path / "sub"; },
       {"index.asp", "sub/jq.min.html", "sub/keep.min.html"}},
      {"the patterns given, from the folder walked",
       {"/index.asp", "sub/"},
       false,
       {},
       {"admin/b.asp", "admin/old/a.asp", "jq.min.html", "vendor/lib.htm"}},
      {"both", {"keep*"}, true, {}, {"index.asp"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PageFilter filter(c.excluded, c.ignore_files, c.top);
    std::vector<std::string> names;
    for (const std::string& page : filter.Kept(site, CollectPages(site))) {
      names.push_back(fs::path(page).lexically_relative(site).generic_string());
    }
    EXPECT_EQ(names, c.kept);
  }
}

// A folder, or a FIFO that would never end, named as an ignore file is none.
TEST(PageFilter, OnlyARegularFileIsAnIgnoreFile) {
  const TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "site/sub/.quillmarkignore");
  WriteBytes(folder / "site/a.asp", "x\n");
  WriteBytes(folder / "site/sub/b.asp", "x\n");
#ifndef _WIN32
  ASSERT_EQ(::mkfifo((folder / "site/.quillmarkignore").c_str(), 0600), 0);
#endif
  PageFilter filter({}, true);
  EXPECT_EQ(filter.Kept(folder / "site", CollectPages(folder / "site")).size(), 2u);
}

}  // namespace

}  // namespace quillmark
