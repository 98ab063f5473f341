// A document's settings: its path, the editor's indent, its .quillmark, the defaults.
#include "lsp/document_settings.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/commands/temp_folder.h"

namespace quillmark {
namespace {

TEST(DocumentSettings, PathsOfUris) {
  const struct {
    const char* uri;
    std::optional<std::string> path;
  } cases[] = {
      {"file:///site/page.asp", "/site/page.asp"},
      {"file://localhost/site/page.asp", "/site/page.asp"},
      {"file:///site/my%20page%2B.asp", "/site/my page+.asp"},
      {"file:///site/100%", "/site/100%"},
      {"untitled:Untitled-1", std::nullopt},
      {"file://other-host/page.asp", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uri);
    EXPECT_EQ(PathOfUri(c.uri), c.path);
  }
}

TEST(DocumentSettings, TheEditorsIndentGivesTheUnit) {
  const struct {
    EditorIndent indent;
    TIndentUnit unit;
  } cases[] = {
      {{2, true}, TIndentUnit::iuSpace2}, {{1, true}, TIndentUnit::iuSpace1},
      {{3, true}, TIndentUnit::iuSpace3}, {{4, true}, TIndentUnit::iuSpace4},
      {{8, true}, TIndentUnit::iuSpace8}, {{12, true}, TIndentUnit::iuSpace8},
      {{0, true}, TIndentUnit::iuSpace1}, {{4, false}, TIndentUnit::iuTab1},
      {{8, false}, TIndentUnit::iuTab1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.indent.tab_size);
    const DocumentSettings settings = SettingsOfDocument("untitled:1", c.indent);
    EXPECT_EQ(settings.format.settings.IndentUnit, c.unit);
  }
}

TEST(DocumentSettings, WithoutASettingsFile) {
  const DocumentSettings settings = SettingsOfDocument("untitled:1", std::nullopt);
  EXPECT_EQ(settings.error, "");
  EXPECT_EQ(settings.format.settings.rules, RuleSet::kStructured);
  EXPECT_TRUE(settings.format.settings.HtmlIndention);
  EXPECT_TRUE(settings.format.settings.ScriptIndention);
  EXPECT_EQ(settings.format.settings.IndentUnit, TIndentUnit::iuSpace2);
  EXPECT_EQ(settings.format.settings.body_children, Convention::kAuto);
  EXPECT_EQ(settings.format.settings.block_code, Convention::kAuto);
  EXPECT_FALSE(settings.format.banner);
  EXPECT_EQ(settings.format.line_breaks, LineBreakChoice::kKeep);
}

TEST(DocumentSettings, TheNearestSettingsFileWinsButNotOverBreaksAndBanner) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "site" / "inc");
  WriteBytes(folder / "site/.quillmark", "unit = tab2\nhtml = no\nbanner = yes\neol = crlf\n");
  const std::string uri = "file://" + (folder / "site/inc/page.asp");
  const DocumentSettings settings = SettingsOfDocument(uri, EditorIndent{3, true});
  EXPECT_EQ(settings.error, "");
  EXPECT_EQ(settings.format.settings.IndentUnit, TIndentUnit::iuTab2);
  EXPECT_FALSE(settings.format.settings.HtmlIndention);
  EXPECT_EQ(settings.format.settings.rules, RuleSet::kStructured);
  EXPECT_FALSE(settings.format.banner);
  EXPECT_EQ(settings.format.line_breaks, LineBreakChoice::kKeep);

  WriteBytes(folder / "site/.quillmark", "structured = no\n");
  const DocumentSettings classic = SettingsOfDocument(uri, EditorIndent{3, true});
  EXPECT_EQ(classic.format.settings.rules, RuleSet::kClassic);
  EXPECT_EQ(classic.format.settings.IndentUnit, TIndentUnit::iuSpace3);

  // The structured rules named by the file keep the editor's unit, not their own auto.
  WriteBytes(folder / "site/.quillmark", "structured = yes\n");
  EXPECT_EQ(SettingsOfDocument(uri, EditorIndent{4, true}).format.settings.IndentUnit,
            TIndentUnit::iuSpace4);
  WriteBytes(folder / "site/.quillmark", "unit = auto\n");
  EXPECT_EQ(SettingsOfDocument(uri, EditorIndent{4, true}).format.settings.IndentUnit,
            TIndentUnit::iuAuto);

  // A site's .editorconfig says its indent beneath the .quillmark, over the editor's.
  WriteBytes(folder / "site/.quillmark", "html = yes\n");
  WriteBytes(folder / "site/.editorconfig", "[*.asp]\nindent_style = space\nindent_size = 4\n");
  EXPECT_EQ(SettingsOfDocument(uri, EditorIndent{3, true}).format.settings.IndentUnit,
            TIndentUnit::iuSpace4);
  WriteBytes(folder / "site/.quillmark", "unit = tab1\n");
  EXPECT_EQ(SettingsOfDocument(uri, EditorIndent{3, true}).format.settings.IndentUnit,
            TIndentUnit::iuTab1);

  WriteBytes(folder / "site/.quillmark", "unit = tabs\n");
  EXPECT_NE(SettingsOfDocument(uri, std::nullopt).error.find(".quillmark:1: unit takes"),
            std::string::npos);
}

// The settings file and the .editorconfig files are trusted as the command line trusts them.
TEST(DocumentSettings, AnotherUsersFileIsPassedOverWithANote) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to give the file to another user";
  const struct {
    const char* name;
    const char* text;
    const char* note;
  } files[] = {
      {".quillmark", "unit = tab2\n", "belongs to user 1000, neither this user nor root"},
      {".editorconfig", "[*]\nindent_style = tab\n",
       "ignoring the EditorConfig settings of the files below "},
  };
  for (const auto& file : files) {
    SCOPED_TRACE(file.name);
    TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
    WriteBytes(folder / file.name, file.text);
    const DocumentSettings taken =
        SettingsOfDocument("file://" + (folder / "page.asp"), EditorIndent{2, true});
    EXPECT_NE(taken.format.settings.IndentUnit, TIndentUnit::iuSpace2);
    EXPECT_EQ(taken.notes.size(), 0u);
    ASSERT_EQ(::chown((folder / file.name).c_str(), 1000, 1000), 0);
    const DocumentSettings settings =
        SettingsOfDocument("file://" + (folder / "page.asp"), EditorIndent{2, true});
    EXPECT_EQ(settings.format.settings.IndentUnit, TIndentUnit::iuSpace2);
    ASSERT_EQ(settings.notes.size(), 1u);
    EXPECT_NE(settings.notes[0].find(file.note), std::string::npos) << settings.notes[0];
    EXPECT_NE(settings.notes[0].find(file.name), std::string::npos) << settings.notes[0];
  }
}

}  // namespace
}  // namespace quillmark
