// The README's editor recipes read the warnings' form: the VS Code problem matcher's pattern
// and Vim's errorformat, each held against report lines, and the other lines left out.
#include <gtest/gtest.h>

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

}  // namespace

}  // namespace quillmark
