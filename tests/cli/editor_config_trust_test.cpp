// The look at a file's .editorconfig files before and after the library reads them.
#include "cli/editor_config_trust.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// An .editorconfig another user makes between the first look and the library's read counts
// as one that was there: Again finds it wherever For would have, and only there.
TEST(EditorConfigTrust, AFileOfAnotherUserThatComesLaterIsFound) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  const struct {
    const char* name;
    const char* planted;  ///< where another user's file comes, below the folder; none if empty
    bool trusted;
  } cases[] = {
      {"none comes", "", true},
      {"in the file's own folder", "site/sub/inner", false},
      {"in a folder above it", "site/sub", false},
      {"above the site's root = true", ".", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub/inner");
    WriteBytes(folder / "site/.editorconfig", "root = true\n[*]\nindent_style = tab\n");
    WriteBytes(folder / "site/sub/inner/page.asp", "x\n");
    const std::string page = (folder.Path() / "site/sub/inner/page.asp").string();
    EditorConfigTrust trust;
    ASSERT_TRUE(trust.For(page).trusted);
    if (*c.planted != '\0') {
      const fs::path planted = folder.Path() / c.planted / ".editorconfig";
      WriteBytes(planted, "[*]\nindent_size = 8\n");
      ASSERT_EQ(::chown(planted.c_str(), 1000, 1000), 0);
    }
    // The first look is kept: only Again sees the new file.
    EXPECT_TRUE(trust.For(page).trusted);
    const EditorConfigTrust::Verdict again = trust.Again(page);
    EXPECT_EQ(again.trusted, c.trusted);
    if (!c.trusted) {
      EXPECT_NE(again.note.find(std::string(c.planted) + "/.editorconfig belongs to user 1000"),
                std::string::npos)
          << again.note;
      EXPECT_FALSE(trust.Again(page).trusted);
      EXPECT_EQ(trust.Again(page).note, "");  // said once
    }
  }
}

}  // namespace

}  // namespace quillmark
