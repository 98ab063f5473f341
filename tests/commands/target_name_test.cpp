// Target names and the pieces of a path.
#include "commands/target_name.h"

#include <gtest/gtest.h>

namespace quillmark {

namespace {

struct PathCase {
  const char* name;
  const char* path;
  const char* folder;
  const char* file_name;
  const char* target;
};

const PathCase kPaths[] = {
#ifdef _WIN32
    {"drive and folder", "C:\\web\\index.asp", "C:\\web\\", "index.asp",
     "C:\\web\\beautified index.asp"},
    {"drive alone", "C:index.asp", "C:", "index.asp", "C:beautified index.asp"},
    {"slash counts too", "C:\\web/pages\\a.asp", "C:\\web/pages\\", "a.asp",
     "C:\\web/pages\\beautified a.asp"},
#else
    {"folder", "/web/index.asp", "/web/", "index.asp", "/web/beautified index.asp"},
    {"backslash and colon are name characters", "C:\\web\\index.asp", "", "C:\\web\\index.asp",
     "beautified C:\\web\\index.asp"},
#endif
    {"no folder", "index.asp", "", "index.asp", "beautified index.asp"},
    {"relative folders", "site/pages/a b.html", "site/pages/", "a b.html",
     "site/pages/beautified a b.html"},
    {"a target gets the prefix twice", "/web/beautified index.asp", "/web/", "beautified index.asp",
     "/web/beautified beautified index.asp"},
    {"dots in folders", "./a.b/c", "./a.b/", "c", "./a.b/beautified c"},
    {"ends in a separator", "/web/", "/web/", "", "/web/beautified "},
    {"empty", "", "", "", "beautified "},
};

TEST(TargetName, CutsAtTheLastSeparator) {
  for (const PathCase& c : kPaths) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FolderPart(c.path), c.folder);
    EXPECT_EQ(FileNamePart(c.path), c.file_name);
    EXPECT_EQ(TargetName(c.path), c.target);
    EXPECT_NE(TargetName(c.path), c.path);
  }
}

TEST(TargetName, SeparatorsOfThePlatform) {
  EXPECT_TRUE(IsPathSeparator('/'));
#ifdef _WIN32
  EXPECT_TRUE(IsPathSeparator('\\'));
  EXPECT_TRUE(IsPathSeparator(':'));
#else
  EXPECT_FALSE(IsPathSeparator('\\'));
  EXPECT_FALSE(IsPathSeparator(':'));
#endif
  EXPECT_FALSE(IsPathSeparator('.'));
}

}  // namespace

}  // namespace quillmark
