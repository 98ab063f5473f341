// The README's editor recipes read the warnings' form: the VS Code problem matcher's pattern
// and Vim's errorformat, each held against report lines, and the other lines left out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

std::string Readme() {
  std::ifstream in(QUILLMARK_README);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text after `key` on its line in the README, up to the line's end.
std::string RestOfLine(const std::string& readme, const std::string& key) {
  const std::size_t at = readme.find(key);
  if (at == std::string::npos) return {};
  const std::size_t from = at + key.size();
  return readme.substr(from, readme.find('\n', from) - from);
}

// A warning line, and what an editor must take from it; `file` empty for a line that is no
// warning.
struct Report {
  std::string line;
  std::string file;
  std::string line_number;
  std::string column;
  std::string message;
};

const Report kReports[] = {
    {"site/a.asp:12:5: warning: If without End If", "site/a.asp", "12", "5", "If without End If"},
    {"./site/a b.asp:3:1: warning: </table> closes nothing: no <table> before it", "./site/a b.asp",
     "3", "1", "</table> closes nothing: no <table> before it"},
    {"standard input:7:14: warning: For without Next", "standard input", "7", "14",
     "For without Next"},
    {"site/c.asp would change", "", "", "", ""},
    {"quillmark-cli: Cannot open file site/d.asp", "", "", "", ""},
};

TEST(EditorRecipes, TheProblemMatcherReadsTheWarnings) {
  std::string pattern = RestOfLine(Readme(), "\"regexp\": \"");
  ASSERT_TRUE(pattern.ends_with("\",")) << pattern;
  pattern.resize(pattern.size() - 2);
  std::string unescaped;  // the JSON string's own escapes undone
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '\\' && i + 1 < pattern.size()) ++i;
    unescaped += pattern[i];
  }
  const std::regex matcher(unescaped, std::regex::ECMAScript);
  for (const Report& report : kReports) {
    SCOPED_TRACE(report.line);
    std::smatch groups;
    const bool matched = std::regex_match(report.line, groups, matcher);
    EXPECT_EQ(matched, !report.file.empty());
    if (!matched) continue;
    EXPECT_EQ(groups[1], report.file);
    EXPECT_EQ(groups[2], report.line_number);
    EXPECT_EQ(groups[3], report.column);
    EXPECT_EQ(groups[4], "warning");
    EXPECT_EQ(groups[5], report.message);
  }
}

TEST(EditorRecipes, VimsErrorformatReadsTheWarnings) {
  if (!Shell("command -v vim > /dev/null 2>&1")) GTEST_SKIP() << "no vim here";
  const std::string setting = RestOfLine(Readme(), "setlocal errorformat=");
  ASSERT_FALSE(setting.empty());
  const TempFolder folder;
  std::string report;
  for (const Report& c : kReports) report += c.line + "\n";
  WriteBytes(folder / "report", report);
  WriteBytes(folder / "read.vim",
             "set errorformat=" + setting + "\ncgetfile " + (folder / "report") +
                 "\ncall writefile(map(getqflist(), {_, e -> bufname(e.bufnr) . '|' . e.lnum . "
                 "'|' . e.col . '|' . e.type . '|' . e.text}), '" +
                 (folder / "list") + "')\nqa!\n");
  ASSERT_TRUE(Shell("cd '" + folder.Path().string() + "' && vim -Nu NONE -i NONE -es -S '" +
                    (folder / "read.vim") + "' < /dev/null"));
  std::string expected;
  for (const Report& c : kReports) {
    if (!c.file.empty()) {
      expected += c.file + "|" + c.line_number + "|" + c.column + "|w|" + c.message + "\n";
    }
  }
  EXPECT_EQ(ReadBytes(folder / "list"), expected);
}

// The README's Vim function for gq, with the lines around it in its block.
std::string VimFormatRecipe(const std::string& readme) {
  const std::size_t at = readme.find("function! QuillmarkFormat()");
  if (at == std::string::npos) return {};
  const std::size_t begin = readme.rfind("```vim\n", at);
  const std::size_t end = readme.find("```", at);
  if (begin == std::string::npos || end == std::string::npos) return {};
  return readme.substr(begin + 7, end - begin - 7);
}

// A nested block whose inner lines have lost their margins, and an include file without
// <% whose long line Vim's own gq would wrap at 79 columns.
const std::string kNestedPage =
    "<%\nIf a Then\n  If b Then\nx = 1\ny  =  2\n  End If\nEnd If\n%>\n";
const std::string kLongInclude =
    "<div>\n<p>a line of text that runs on and on, far longer than the seventy-nine columns "
    "Vim wraps at</p>\n</div>\n";

// Vim, headless, runs `commands` after the README's recipe, in `folder`, with `path` first
// on the PATH; true when it ended well.
bool RunVim(const TempFolder& folder, const std::string& path, const std::string& commands) {
  WriteBytes(folder / "recipe.vim", VimFormatRecipe(Readme()));
  WriteBytes(folder / "run.vim", "filetype plugin on\nsource recipe.vim\n" + commands + "qa!\n");
  return Shell("cd '" + folder.Path().string() + "' && PATH='" + path +
               "':\"$PATH\" vim -Nu NONE -i NONE -es -S run.vim < /dev/null");
}

TEST(EditorRecipes, VimsGqTakesTheSelectedLinesInTheirContext) {
  if (!Shell("command -v vim > /dev/null 2>&1")) GTEST_SKIP() << "no vim here";
  ASSERT_FALSE(VimFormatRecipe(Readme()).empty());
  const TempFolder folder;
  WriteBytes(folder / "page.asp", kNestedPage);
  WriteBytes(folder / "page.inc", kNestedPage);
  WriteBytes(folder / "long.inc", kLongInclude);
  for (const char* name : {"page.xhtml", "page.html", "page.htm"}) {
    WriteBytes(folder / name, "<html>\n<body>\n<p>x</p>\n</body>\n</html>\n");
  }
  WriteBytes(folder / "page.asa", kNestedPage);
  WriteBytes(folder / "script.vbs", "If a Then\nx = 1\nEnd If\n");
  const std::string program_folder = std::filesystem::path(QUILLMARK_CLI).parent_path().string();
  ASSERT_TRUE(RunVim(folder, program_folder,
                     "edit! page.asp\n4\nnormal! gqj\nwrite! selected.asp\n"
                     "edit! page.inc\nnormal! gggqG\nwrite! whole.inc\n"
                     "edit! long.inc\nnormal! gggqG\nwrite! long.out\n"
                     "let types = []\n"
                     "for name in ['page.asp', 'page.asa', 'page.inc', 'long.inc', 'page.xhtml', "
                     "'page.html', 'page.htm', 'script.vbs']\n"
                     "  execute 'edit! ' . name\n"
                     "  call add(types, name . ' ' . &filetype . ' ' . &formatexpr)\n"
                     "endfor\n"
                     "call writefile(types, 'types')\n"));
  const std::vector<std::string> editor = {"--structured", "--no-banner", "--eol", "keep"};
  std::vector<std::string> selected = editor;
  selected.insert(selected.end(), {"--lines", "4:5"});
  EXPECT_EQ(ReadBytes(folder / "selected.asp"), CliRun(selected).Input(kNestedPage).Run().out);
  EXPECT_EQ(ReadBytes(folder / "selected.asp"),
            "<%\nIf a Then\n  If b Then\n    x = 1\n    y  =  2\n  End If\nEnd If\n%>\n");
  EXPECT_EQ(ReadBytes(folder / "whole.inc"), CliRun(editor).Input(kNestedPage).Run().out);
  EXPECT_EQ(ReadBytes(folder / "long.out"), kLongInclude);
  EXPECT_EQ(ReadBytes(folder / "types"),
            "page.asp aspvbs QuillmarkFormat()\npage.asa aspvbs QuillmarkFormat()\n"
            "page.inc aspvbs QuillmarkFormat()\nlong.inc aspvbs QuillmarkFormat()\n"
            "page.xhtml xhtml QuillmarkFormat()\npage.html html QuillmarkFormat()\n"
            "page.htm html QuillmarkFormat()\nscript.vbs vb QuillmarkFormat()\n");
}

TEST(EditorRecipes, VimsGqLeavesTheLinesWhenTheProgramFails) {
  if (!Shell("command -v vim > /dev/null 2>&1")) GTEST_SKIP() << "no vim here";
  const TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "bin");
  WriteBytes(folder / "bin/quillmark-cli", "#!/bin/sh\necho 'partial'\nexit 1\n");
  std::filesystem::permissions(folder / "bin/quillmark-cli", std::filesystem::perms::owner_all);
  WriteBytes(folder / "page.asp", kNestedPage);
  ASSERT_TRUE(RunVim(folder, folder / "bin", "edit! page.asp\nnormal! gggqG\nwrite! out.asp\n"));
  EXPECT_EQ(ReadBytes(folder / "out.asp"), kNestedPage);
}

}  // namespace

}  // namespace quillmark
