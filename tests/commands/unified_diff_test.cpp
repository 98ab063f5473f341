// Unified diffs: the labels, hunks and context as diff -u writes them, line breaks shown as
// the engine reads them, held against diff -u itself, and long texts that differ throughout.
#include "commands/unified_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "commands/diff_label.h"
#include "commands/line_diff.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

// Lines "1" to "n", each ended by LF.
std::string Numbered(int n) {
  std::string text;
  for (int i = 1; i <= n; ++i) text += std::to_string(i) + "\n";
  return text;
}

// `text` with each LF-ended line `line` (counted from 1) replaced by `with`, which carries
// its own break or is empty to remove the line.
std::string Edited(const std::string& text, int line, const std::string& with) {
  std::size_t from = 0;
  for (int i = 1; i < line; ++i) from = text.find('\n', from) + 1;
  const std::size_t end = text.find('\n', from) + 1;
  return text.substr(0, from) + with + text.substr(end);
}

struct Case {
  const char* name;
  std::string before;
  std::string after;
  std::string diff;  ///< after the "--- a/x" and "+++ b/x" lines
};

TEST(UnifiedDiff, HunksAndContext) {
  const Case cases[] = {
      {"equal texts give nothing", "a\nb\n", "a\nb\n", ""},
      {"one line changed among many: three lines each side", Numbered(10),
       Edited(Numbered(10), 5, "five\n"), "@@ -2,7 +2,7 @@\n 2\n 3\n 4\n-5\n+five\n 6\n 7\n 8\n"},
      {"a change at the top has no context before it", "a\nb\nc\nd\ne\n", "A\nb\nc\nd\ne\n",
       "@@ -1,4 +1,4 @@\n-a\n+A\n b\n c\n d\n"},
      {"a change at the end has none after it", "a\nb\nc\nd\ne\n", "a\nb\nc\nd\nE\n",
       "@@ -2,4 +2,4 @@\n b\n c\n d\n-e\n+E\n"},
      {"six lines between changes: one hunk", Numbered(14),
       Edited(Edited(Numbered(14), 4, "four\n"), 11, "eleven\n"),
       "@@ -1,14 +1,14 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n 8\n 9\n 10\n-11\n+eleven\n 12\n"
       " 13\n 14\n"},
      {"seven lines between changes: two hunks", Numbered(16),
       Edited(Edited(Numbered(16), 4, "four\n"), 12, "twelve\n"),
       "@@ -1,7 +1,7 @@\n 1\n 2\n 3\n-4\n+four\n 5\n 6\n 7\n"
       "@@ -9,7 +9,7 @@\n 9\n 10\n 11\n-12\n+twelve\n 13\n 14\n 15\n"},
      {"removed lines before added ones", "a\nb\nc\n", "a\nx\ny\nc\n",
       "@@ -1,3 +1,4 @@\n a\n-b\n+x\n+y\n c\n"},
      {"a range of one line is written without its count", "a\n", "b\n", "@@ -1 +1 @@\n-a\n+b\n"},
      {"an empty side is the line before it, with count 0", "", "a\nb\n",
       "@@ -0,0 +1,2 @@\n+a\n+b\n"},
      {"everything removed", "a\nb\n", "", "@@ -1,2 +0,0 @@\n-a\n-b\n"},
      {"a pure insertion", Numbered(8), Edited(Numbered(8), 5, "new\n5\n"),
       "@@ -2,6 +2,7 @@\n 2\n 3\n 4\n+new\n 5\n 6\n 7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string header = c.diff.empty() ? "" : "--- a/x\n+++ b/x\n";
    EXPECT_EQ(UnifiedDiff(c.before, c.after, "a/x", "b/x"), header + c.diff);
  }
}

TEST(UnifiedDiff, LineBreaks) {
  const Case cases[] = {
      {"CR LF lines are shown with their breaks", "a\r\nb\r\nc\r\n", "a\r\n  b\r\nc\r\n",
       "@@ -1,3 +1,3 @@\n a\r\n-b\r\n+  b\r\n c\r\n"},
      {"a lone CR is a byte of its line, as diff reads it", "a\rb\rc\r", "a\r  b\rc\r",
       "@@ -1 +1 @@\n-a\rb\rc\r\n\\ No newline at end of file\n+a\r  b\rc\r\n"
       "\\ No newline at end of file\n"},
      {"a lone CR inside an LF line", "a\rb\nc\n", "a\r\n  b\r\nc\n",
       "@@ -1,2 +1,3 @@\n-a\rb\n+a\r\n+  b\r\n c\n"},
      {"a line whose break alone changes differs", "a\nb\n", "a\r\nb\n",
       "@@ -1,2 +1,2 @@\n-a\n+a\r\n b\n"},
      {"a last line without a break is marked", "a\nb", "a\nb\n",
       "@@ -1,2 +1,2 @@\n a\n-b\n\\ No newline at end of file\n+b\n"},
      {"on both sides too", "a\nb", "A\nb",
       "@@ -1,2 +1,2 @@\n-a\n+A\n b\n\\ No newline at end of file\n"},
      {"added at the end after a line without a break", "a", "a\r\nb\r\n",
       "@@ -1 +1,2 @@\n-a\n\\ No newline at end of file\n+a\r\n+b\r\n"},
      {"empty lines count", "\n\nx\n", "\nx\n", "@@ -1,3 +1,2 @@\n \n-\n x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnifiedDiff(c.before, c.after, "a/x", "b/x"), "--- a/x\n+++ b/x\n" + c.diff);
  }
}

TEST(UnifiedDiff, LabelsAsGiven) {
  EXPECT_EQ(UnifiedDiff("a\n", "b\n", "a/site/old page.asp", "b/site/old page.asp"),
            "--- a/site/old page.asp\n+++ b/site/old page.asp\n@@ -1 +1 @@\n-a\n+b\n");
  EXPECT_EQ(UnifiedDiff("a\n", "b\n", "standard input", "standard input"),
            "--- standard input\n+++ standard input\n@@ -1 +1 @@\n-a\n+b\n");
}

// A file's name as a diff's header gives it: plain, with "/" alone between its folders, and
// quoted as git quotes it when a byte of it would end the header or be misread.
TEST(DiffLabel, NamesAsGitWritesThem) {
  const struct {
    const char* name;
    std::string file;
    std::string label;
  } cases[] = {
      {"a plain name", "site/page.asp", "a/site/page.asp"},
      {"a blank: a tab ends it", "site/old page.asp", "a/site/old page.asp\t"},
      {"no . step", "./site/./x.asp", "a/site/x.asp"},
      {"no doubled slash", "site//x.asp", "a/site/x.asp"},
      {"an absolute name", "/srv/site/x.asp", "a/srv/site/x.asp"},
      {"a line break is quoted", "x\n+++ b/etc/passwd", "\"a/x\\n+++ b/etc/passwd\""},
      {"a tab is quoted", "x\ty.asp", "\"a/x\\ty.asp\""},
      {"a CR and a quote", "a\r\"b", "\"a/a\\r\\\"b\""},
#ifndef _WIN32  // where a backslash is no separator, but a byte of the name
      {"a backslash", "a\\b", "\"a/a\\\\b\""},
#endif
      {"other control bytes and high ones in octal", "x\x01\xC3\xA9", "\"a/x\\001\\303\\251\""},
      {"quoted with a blank: no tab", "x y\n", "\"a/x y\\n\""},
#ifdef _WIN32
      {"the system's separators as /", ".\\site\\x.asp", "a/site/x.asp"},
#endif
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiffLabel("a/", c.file), c.label);
  }
}

// A name in a list of names, one a line: as it is, unless a byte of it would break the line
// or the name could be taken for a quoted one; then quoted as a diff's label is.
TEST(ListedName, OneNameALine) {
  const struct {
    const char* name;
    std::string file;
    std::string listed;
  } cases[] = {
      {"a plain name", "site/page.asp", "site/page.asp"},
      {"blanks, a backslash and high bytes stay", "old page\\x\xC3\xA9.asp",
       "old page\\x\xC3\xA9.asp"},
      {"no . step is taken out", "./x.asp", "./x.asp"},
      {"a line break", "x\ny.asp", "\"x\\ny.asp\""},
      {"a CR, a tab and DEL", "a\rb\tc\x7F", "\"a\\rb\\tc\\177\""},
      {"with a control byte, high bytes in octal too", "\x01\xC3\xA9", "\"\\001\\303\\251\""},
      {"a leading double quote", "\"x\".asp", "\"\\\"x\\\".asp\""},
      {"a double quote inside stays", "x\"y", "x\"y"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ListedName(c.file), c.listed);
  }
}

// What `program` prints on standard output, run through the shell.
std::string Output(const std::string& command, const TempFolder& folder) {
  const std::string out = folder / "out";
  static_cast<void>(std::system((command + " > '" + out + "'").c_str()));
  return ReadBytes(out);
}

// Texts the generated cases are drawn from: with distinct lines, where the shortest script
// is one only and diff -u must agree byte for byte; or with few distinct lines, where many
// are equally short and only their length and their effect can be held against diff's.
struct Generated {
  std::string before;
  std::string after;
};

Generated DistinctLines(std::mt19937& random, const std::string& line_break) {
  Generated texts;
  int fresh = 0;
  const int lines = static_cast<int>(random() % 40);
  for (int i = 0; i < lines; ++i) {
    const std::string line = "line " + std::to_string(i) + line_break;
    texts.before += line;
    const auto roll = random() % 20;
    if (roll < 3) continue;  // removed
    if (roll < 6) texts.after += "new " + std::to_string(fresh++) + line_break;
    if (roll != 4) texts.after += line;
  }
  if (random() % 4 == 0 && !texts.before.empty())
    texts.before.resize(texts.before.size() - line_break.size());
  if (random() % 4 == 0 && !texts.after.empty())
    texts.after.resize(texts.after.size() - line_break.size());
  return texts;
}

Generated FewLines(std::mt19937& random) {
  Generated texts;
  const char* const words[] = {"End If", "  x = 1", "", "Next"};
  const auto kinds = 1 + random() % 4;
  for (std::string* text : {&texts.before, &texts.after}) {
    const auto lines = random() % 25;
    for (std::size_t i = 0; i < lines; ++i) *text += std::string(words[random() % kinds]) + "\n";
  }
  return texts;
}

#ifndef _WIN32
TEST(UnifiedDiff, AgreesWithDiffItself) {
  const TempFolder folder;
  const std::string before = folder / "before";
  const std::string after = folder / "after";
  const std::string labels = " --label a/x --label b/x '" + before + "' '" + after + "'";
  std::mt19937 random(20261222);
  for (int i = 0; i < 300; ++i) {
    // CR LF texts too, their CRs bytes of the lines as diff shows them.
    const bool cr_lf = i % 3 == 0;
    const Generated texts = DistinctLines(random, cr_lf ? "\r\n" : "\n");
    SCOPED_TRACE(texts.before + "=>\n" + texts.after);
    WriteBytes(before, texts.before);
    WriteBytes(after, texts.after);
    EXPECT_EQ(UnifiedDiff(texts.before, texts.after, "a/x", "b/x"),
              Output("diff -u" + labels, folder));
  }
}

// The number of lines a diff removes and adds.
std::size_t ChangedLines(const std::string& diff) {
  std::size_t changed = 0;
  for (std::size_t at = 0; at < diff.size(); at = diff.find('\n', at) + 1) {
    if (diff.compare(at, 4, "--- ") == 0 || diff.compare(at, 4, "+++ ") == 0) continue;
    changed += diff[at] == '-' || diff[at] == '+';
  }
  return changed;
}

TEST(UnifiedDiff, AsShortAsDiffsShortestAndPatchAppliesIt) {
  const TempFolder folder;
  const std::string before = folder / "before";
  const std::string after = folder / "after";
  const std::string patch = folder / "patch";
  std::mt19937 random(1798000000);
  for (int i = 0; i < 200; ++i) {
    const Generated texts = FewLines(random);
    SCOPED_TRACE(texts.before + "=>\n" + texts.after);
    WriteBytes(before, texts.before);
    WriteBytes(after, texts.after);
    const std::string diff = UnifiedDiff(texts.before, texts.after, "a/x", "b/x");
    const std::string shortest =
        Output("diff -u --minimal '" + before + "' '" + after + "'", folder);
    EXPECT_EQ(ChangedLines(diff), ChangedLines(shortest));
    WriteBytes(patch, diff);
    ASSERT_TRUE(Shell("patch -s '" + before + "' < '" + patch + "'"));
    EXPECT_EQ(ReadBytes(before), texts.after);
  }
}
#endif

// Many lines, each changed: all of one side goes, all of the other comes, in one hunk.
TEST(UnifiedDiff, EveryLineOfALongTextChanged) {
  std::string before, after, expected;
  constexpr int kLines = 100000;
  for (int i = 0; i < kLines; ++i) {
    before += "x = " + std::to_string(i) + "\r\n";
    after += "  x = " + std::to_string(i) + "\r\n";
  }
  for (int i = 0; i < kLines; ++i) expected += "-x = " + std::to_string(i) + "\r\n";
  for (int i = 0; i < kLines; ++i) expected += "+  x = " + std::to_string(i) + "\r\n";
  EXPECT_TRUE(UnifiedDiff(before, after, "a", "b") ==
              "--- a\n+++ b\n@@ -1,100000 +1,100000 @@\n" + expected);
}

// Lines shared by both sides but in no common order: the script stays correct, every line
// flagged or paired with an equal one.
TEST(LineDiff, AlwaysAnEditScriptWhenTheSearchIsCutShort) {
  std::mt19937 random(7);
  const std::vector<std::string> words = {"End If", "Next", "%>", "", "  End If", "<td>"};
  std::vector<std::string> a_text, b_text;
  for (int i = 0; i < 60000; ++i) a_text.push_back(words[random() % words.size()]);
  for (int i = 0; i < 60000; ++i) b_text.push_back(words[random() % words.size()]);
  const std::vector<std::string_view> a(a_text.begin(), a_text.end());
  const std::vector<std::string_view> b(b_text.begin(), b_text.end());
  const LineChanges changes = DiffLines(a, b);
  ASSERT_EQ(changes.deleted.size(), a.size());
  ASSERT_EQ(changes.inserted.size(), b.size());
  std::vector<std::string_view> kept_a, kept_b;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!changes.deleted[i]) kept_a.push_back(a[i]);
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (!changes.inserted[i]) kept_b.push_back(b[i]);
  }
  EXPECT_TRUE(kept_a == kept_b);
  // Most lines are kept: a coarse script where a fine one exists would flag nearly all.
  EXPECT_GT(kept_a.size(), a.size() / 2);
}

}  // namespace

}  // namespace quillmark
