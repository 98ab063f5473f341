// The classic rules' indentation through whole runs: each row is one input line, the line
// that comes out, and the two levels after it.
#include "engine/classic/classic_rules.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/line_cut.h"
#include "engine/line_list.h"
#include "engine/text.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

struct Row {
  const char* input;
  const char* output;
  std::int64_t script_level;
  std::int64_t html_level = 0;
};

struct Example {
  const char* name;
  std::vector<Row> rows;
  bool html = false;
  bool script = true;
};

// What the writing carries after each line of `input`, the classic rule set driven step by
// step as a driver drives it.
std::vector<LineCarry> CarriesAfterEachLine(const Lines& input, const TBeautifySettings& s) {
  const TLineList list = ListOf(input);
  ClassicRules rules(s, FillOf(s));
  rules.Look(list);
  Lines scanned;
  std::string buffer;
  for (int i = 0; i < list.Count(); ++i) {
    scanned.emplace_back(rules.Scan(list.View(i), buffer).line);
  }
  rules.Pair();
  rules.StartWriting();
  LineCarry carry = rules.StartCarry(0);
  std::vector<LineCarry> carries;
  for (const std::string& line : scanned) {
    (void)rules.Indent(line, carry, buffer);
    carries.push_back(carry);
  }
  return carries;
}

void ExpectExample(const Example& example, CallSite where = {}) {
  const testing::ScopedTrace trace(where.file, where.line, example.name);
  const TBeautifySettings settings = SettingsWith(example.html, example.script);
  Lines input;
  Lines expected;
  for (const Row& row : example.rows) {
    input.push_back(row.input);
    expected.push_back(row.output);
  }
  ExpectBeautified(settings, input, expected, where);
  const std::vector<LineCarry> carries = CarriesAfterEachLine(input, settings);
  ASSERT_EQ(carries.size(), example.rows.size());
  for (std::size_t i = 0; i < example.rows.size(); ++i) {
    SCOPED_TRACE(std::string("after line \"") + example.rows[i].input + "\"");
    EXPECT_EQ(carries[i].ScriptLevel, example.rows[i].script_level);
    EXPECT_EQ(carries[i].HtmlLevel, example.rows[i].html_level);
  }
}

TEST(ClassicIndentation, ScriptText) {
  const Example examples[] = {
      {"plain script text",
       {{"For i = 1 To 3", "For i = 1 To 3", 1},
        {"If i > 1 Then", "  If i > 1 Then", 2},
        {"x = i", "    x = i", 2},
        {"End If", "  End If", 1},
        {"Next", "Next", 0}}},
      {"own margin and trailing blank count in the width",
       {{"If a Then", "If a Then", 1}, {"   b = 1 ", "    b = 1", 1}, {"End If", "End If", 0}}},
      {"else and case else stand one level out",
       {{"If a Then", "If a Then", 1},
        {"b", "  b", 1},
        {"Else", "Else", 1},
        {"c", "  c", 1},
        {"End If", "End If", 0},
        {"Select Case x", "Select Case x", 1},
        {"Case 1", "  Case 1", 1},
        {"Case Else", "Case Else", 1},
        {"z", "  z", 1},
        {"End Select", "End Select", 0}}},
      {"loop while keeps the do open, exit for opens again",
       {{"Do", "Do", 1},
        {"x = x + 1", "  x = x + 1", 1},
        {"Loop While x < 5", "Loop While x < 5", 1},
        {"y = 1", "  y = 1", 1},
        {"For i = 1 To 2", "  For i = 1 To 2", 2},
        {"Exit For", "  Exit For", 2},
        {"Next", "  Next", 1}}},
      {"one-line ifs",
       {{"If a Then b = 1 End If", "If a Then b = 1 End If", 0},
        {"If a Then b = 1", "If a Then b = 1", 1},
        {"c = 2", "  c = 2", 1}}},
      {"an indented one-line if fails the if test and closes a level",
       {{"For i = 1 To 2", "For i = 1 To 2", 1},
        {"  If a Then b = 1 End If", " If a Then b = 1 End If", 0},
        {"c", "c", 0},
        {"Next", "Next", -1}}},
      {"levels below zero take a line's own margin away",
       {{"End If", "End If", -1}, {"  x = 1", "x = 1", -1}}},
      {"script indentation off: nothing moves but the margins",
       {{"If a Then ", " If a Then", 0},
        {"b", "b", 0},
        {"If c Then d End If", "If c Then d End If", 0},
        {"e", "e", 0},
        {"End If", "End If", 0}},
       false,
       false},
  };
  for (const Example& example : examples) ExpectExample(example);
}

TEST(ClassicIndentation, PagesWithHtmlAndScript) {
  const Example examples[] = {
      {"html indentation off: nothing moves",
       {{"<html>", "<html>", 0},
        {"<body>", "<body>", 0},
        {"<% If x Then %>", "<% If x Then %>", 0},
        {"<p>hi</p>", "<p>hi</p>", 0},
        {"<% End If %>", "<% End If %>", 0},
        {"</body>", "</body>", 0},
        {"</html>", "</html>", 0}}},
      {"html indentation on",
       {{"<html>", "<html>", 0, 1},
        {"<table>", "  <table>", 0, 2},
        {"<tr>", "    <tr>", 0, 3},
        {"<td>x</td>", "        <td>x</td>", 0, 3},
        {"</tr>", "    </tr>", 0, 2},
        {"</table>", "  </table>", 0, 1},
        {"<%", "  <%", 0, 1},
        {"If a Then", "  If a Then", 1, 1},
        {"b", "    b", 1, 1},
        {"End If", "  End If", 0, 1},
        {"%>", "  %>", 0, 1},
        {"</html>", "  </html>", 0, 1}},
       true},
      {"only expression blocks: every line is script",
       {{"<p><%= x %></p>", "<p><%= x %></p>", 0},
        {"If a Then", "If a Then", 1},
        {"b", "  b", 1},
        {"End If", "End If", 0}}},
      {"an empty html line stays empty",
       {{"<html>", "<html>", 0, 1},
        {"", "", 0, 1},
        {"</html>", "</html>", 0, 0},
        {"<% x %>", "<% x %>", 0, 0}},
       true},
  };
  for (const Example& example : examples) ExpectExample(example);
}

TEST(ClassicIndentation, FurtherEdges) {
  const Example examples[] = {
      {"an empty script line at level sum two",
       {{"For i = 1 To 2", "For i = 1 To 2", 1},
        {"If a Then", "  If a Then", 2},
        {"", "    ", 2},
        {"End If", "  End If", 1},
        {"Next", "Next", 0}}},
      {"a comment cut off by the signature does not count",
       {{"If a Then ' For each one", "If a Then ' For each one", 1}, {"b", "  b", 1}}},
      {"a closer with a percent sign in front opens and closes nothing",
       {{"For i = 1 To 2", "For i = 1 To 2", 1}, {"Next %%>", "  Next %%>", 1}, {"y", "  y", 1}}},
      {"function and sub open a level, their ends close it",
       {{"Function f(x)", "Function f(x)", 1},
        {"f = x", "  f = x", 1},
        {"End Function", "End Function", 0},
        {"Sub s", "Sub s", 1},
        {"t", "  t", 1},
        {"End Sub", "End Sub", 0}}},
      {"the indent scan stops at its first match even when it opens nothing",
       {{"For i = 1 To 2", "For i = 1 To 2", 1},
        {"x", "  x", 1},
        {"End If : Do", "End If : Do", 0},
        {"y", "y", 0}}},
      {"a script tag matches neither script entry; a spaced closing tag closes",
       {{"If a Then", "If a Then", 1},
        {"<script>", "  <script>", 1},
        {"x", "  x", 1},
        {"</script >", "</script >", 0},
        {"y", "y", 0}}},
      {"the word script alone opens a level", {{"script", "script", 1}, {"x", "  x", 1}}},
      {"an opener line is re-padded and moves no level",
       {{"<html>", "<html>", 0},
        {"If a Then", "If a Then", 0},
        {"<% For i = 1 To 2", "<% For i = 1 To 2", 0},
        {"x", "x", 0}}},
      {"a bracket right before an expression opener makes an opener line",
       {{"<html>", "<html>", 0, 1},
        {"<<%= x %>", "  <<%= x %>", 0, 1},
        {"If a Then", "  If a Then", 1, 1},
        {"b", "    b", 1, 1}},
       true},
      {"an html line matches one closing and one opening entry at most",
       {{"<html><body>", "<html><body>", 0, 1},
        {"<table>", "  <table>", 0, 2},
        {"</table></body>", "  </table></body>", 0, 1},
        {"x", "x", 0, 1},  // an html line that matches nothing is left as it is
        {"<%", "  <%", 0, 1}},
       true},
      {"an html line without html indentation keeps its normalised margins",
       {{"  <html>  ", " <html> ", 0}, {"<%", "<%", 0}},
       false},
  };
  for (const Example& example : examples) ExpectExample(example);
}

TEST(ClassicIndentation, SpaceUnitsPutTheirWidthPerLevel) {
  struct Case {
    TIndentUnit unit;
    const char* inner;
  };
  const Case cases[] = {
      {TIndentUnit::iuSpace1, " b"},
      {TIndentUnit::iuSpace2, "  b"},
      {TIndentUnit::iuSpace3, "   b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.inner);
    ExpectBeautified(SettingsWith(false, true, c.unit), {"If a Then", "b", "End If"},
                     {"If a Then", c.inner, "End If"});
  }
}

TEST(ClassicIndentation, TabUnitsPutTabsPerLevelThenTheMarginBlanks) {
  struct Case {
    const char* name;
    TIndentUnit unit;
    bool html;
    Lines input;
    Lines expected;
  };
  const Case cases[] = {
      {"one tab per level",
       TIndentUnit::iuTab1,
       false,
       {"For i = 1 To 2", "If a Then", "b", "", "End If", "Next"},
       {"For i = 1 To 2", "\tIf a Then", "\t\tb", "\t\t", "\tEnd If", "Next"}},
      {"two tabs per level",
       TIndentUnit::iuTab2,
       false,
       {"If a Then", "b", "End If"},
       {"If a Then", "\t\tb", "End If"}},
      {"tabs, then the blanks of the line's own margin",
       TIndentUnit::iuTab1,
       false,
       {"If a Then", "   b = 1 ", "\tc", "End If"},
       {"If a Then", "\t  b = 1", "\t c", "End If"}},
      {"level zero keeps the margin as blanks",
       TIndentUnit::iuTab2,
       false,
       {"\tx", "y "},
       {" x", " y"}},
      {"below zero as a space unit would",
       TIndentUnit::iuTab1,
       false,
       {"Next", "\t\t\tx", "Next", "\t\t\tx"},
       {"Next", "  x", "Next", " x"}},
      {"html: the unpadded step puts tabs too",
       TIndentUnit::iuTab1,
       true,
       {"<html>", "<table>", "<tr>", "<td>x</td>", "</tr>", "<%", "</html>"},
       {"<html>", "\t<table>", "\t\t<tr>", "\t\t\t\t<td>x</td>", "\t\t</tr>", "\t\t<%",
        "\t\t</html>"}},
      {"html with two tabs per level",
       TIndentUnit::iuTab2,
       true,
       {"<html>", "<body>", "</body>", "<%"},
       {"<html>", "\t\t<body>", "\t\t</body>", "\t\t<%"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBeautified(SettingsWith(c.html, true, c.unit), c.input, c.expected);
  }
}

TEST(ClassicIndentation, KeywordListsAsTheSettingsHoldThem) {
  struct Case {
    const char* name;
    std::vector<std::string> indent;
    Lines expected;
  };
  const Lines input = {"ElseIf x Then", "y", "Foo", "z"};
  const Case cases[] = {
      {"an empty list matches nothing", {}, {"ElseIf x Then", "y", "Foo", "z"}},
      {"an empty entry matches nothing", {""}, {"ElseIf x Then", "y", "Foo", "z"}},
      {"an entry without word marks matches inside words",
       {"IF"},
       {"ElseIf x Then", "  y", "  Foo", "  z"}},
      {"an entry in small letters never matches", {M("³foo³")}, {"ElseIf x Then", "y", "Foo", "z"}},
      {"a custom entry", {M("³FOO³")}, {"ElseIf x Then", "y", "Foo", "  z"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBeautifySettings settings;
    settings.indent = c.indent;
    settings.outdent = {};
    ExpectBeautified(settings, input, c.expected);
  }
}

}  // namespace

}  // namespace quillmark

namespace quillmark {

// Where the first script opener stands, as a text (the streaming driver's look) and as a
// line list (the staged driver's) find it: percent signs before it, and brackets that only
// normalisation shows to be an opener or not one, whatever the line breaks.
TEST(ClassicLook, TheFirstOpenerAfterPercentSigns) {
  struct Case {
    const char* name;
    std::string text;
    int opener_line;  // -1: none, every line is script
  };
  const Case cases[] = {
      {"percent signs before it", "<td width=\"50%\">x</td>\r<p>100%</p>\r<%\rx = 1\r", 2},
      {"percent signs and no opener", "<td width=\"50%\">\r%> only\rx = 1\r", -1},
      {"an expression is no opener", "<%= a %>\r<% If a Then\r", 1},
      {"one more bracket in front of an expression", "<<%= a %>\rx\r", 0},
      {"a blank between the brackets", "< %\r<td>\r", -1},
      {"after CR LF and LF lines", "a\r\nb%\n<%\r\n", 2},
  };
  const TBeautifySettings settings;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClassicRules by_text(settings, FillOf(settings));
    by_text.Look(c.text);
    ClassicRules by_list(settings, FillOf(settings));
    TLineList list;
    list.SetText(c.text);
    by_list.Look(list);
    std::size_t position = 0;
    for (int line = 0; line < list.Count(); ++line) {
      const bool script = c.opener_line < 0 || line > c.opener_line;
      EXPECT_EQ(by_text.StartCarry(position).InScript, script) << "line " << line;
      EXPECT_EQ(by_list.StartCarry(static_cast<std::size_t>(line)).InScript, script)
          << "line " << line;
      position = LineStartFrom(c.text, position + 1);
    }
  }
}

// A line written from inside the text it was looked at in reads the text's bytes after it, 16
// at a time up to its break; written from a copy of its own it reads nothing after it. Both
// give the same, whatever the line's length against the blocks and whatever follows it.
TEST(ClassicWrite, ALineInItsTextWritesAsACopyOfIt) {
  std::string text;
  const std::string pieces[] = {"If  x\t= 1   Then",
                                "<td   width=\"50%\">",
                                "  End If  ",
                                "x = \"a   b\" ' c  d",
                                "Rem   note",
                                "<%= y %>",
                                "endif  "};
  for (std::size_t size = 0; size < 40; ++size) {
    const std::string& piece = pieces[size % std::size(pieces)];
    text += (piece + std::string(size, ' ') + piece).substr(0, size + 3);
    text += size % 3 == 0 ? "\r\n" : size % 3 == 1 ? "\n" : "\r";
  }
  text += "Next   x";  // the last line, without a break, ends where the text does
  TBeautifySettings settings;
  settings.HtmlIndention = true;
  ClassicRules rules(settings, FillOf(settings));
  rules.Look(text);
  rules.StartWriting();
  const ClassicRules& written = rules;
  ClassicRules::Carry in_text = written.StartCarry(0);
  ClassicRules::Carry alone = in_text;
  ClassicRules::Scratch scratch;
  ForEachTextLine(text, [&](const TextLine& line) {
    SCOPED_TRACE(std::string(line.line));
    std::string from_text;
    written.Write(from_text, line.line, in_text, scratch);
    const std::string copy(line.line);
    std::string from_copy;
    written.Write(from_copy, copy, alone, scratch);
    EXPECT_EQ(from_text, from_copy);
    EXPECT_EQ(in_text.HtmlLevel, alone.HtmlLevel);
    EXPECT_EQ(in_text.ScriptLevel, alone.ScriptLevel);
    EXPECT_EQ(in_text.InQuotes, alone.InQuotes);
  });
}

}  // namespace quillmark
