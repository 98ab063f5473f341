// The structured rules through whole runs: one table per behaviour, each row a small page
// as its author would type it flush left and as an author would indent it.
#include "engine/structured/structured_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/staged_driver.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

struct Case {
  const char* name;
  Lines input;
  Lines expected;
};

TBeautifySettings Structured(bool html = true, TIndentUnit unit = TIndentUnit::iuSpace2) {
  TBeautifySettings settings = SettingsWith(html, true, unit);
  settings.rules = RuleSet::kStructured;
  return settings;
}

void ExpectTable(const std::vector<Case>& cases, const TBeautifySettings& settings,
                 CallSite where = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBeautified(settings, c.input, c.expected, where);
  }
}

TEST(StructuredIf, BlockIfOpensAndOneLineIfDoesNot) {
  ExpectTable(
      {
          {"block if", {"If a Then", "b = 1", "End If"}, {"If a Then", "  b = 1", "End If"}},
          {"comment after then keeps it a block",
           {"If a Then ' when a holds", "b = 1", "End If"},
           {"If a Then ' when a holds", "  b = 1", "End If"}},
          {"rem after then keeps it a block",
           {"If a Then Rem when a holds", "b = 1", "End If"},
           {"If a Then Rem when a holds", "  b = 1", "End If"}},
          {"one-line if", {"If a Then b = 1", "c = 2"}, {"If a Then b = 1", "c = 2"}},
          {"one-line if with else",
           {"If a Then b = 1 Else b = 2", "c = 2"},
           {"If a Then b = 1 Else b = 2", "c = 2"}},
          {"one-line if with its own end if",
           {"If a Then b = 1 End If", "c"},
           {"If a Then b = 1 End If", "c"}},
          {"one-line if with statements after a colon",
           {"If a Then b = 1 : c = 2", "d"},
           {"If a Then b = 1 : c = 2", "d"}},
          {"nested blocks",
           {"If a Then", "If b Then", "c", "End If", "End If"},
           {"If a Then", "  If b Then", "    c", "  End If", "End If"}},
          {"any letter case, endif closes",
           {"if a then", "b", "endif", "IF c THEN", "d", "END IF"},
           {"if a then", "  b", "endif", "IF c THEN", "  d", "END IF"}},
          {"then as part of a longer word is no then",
           {"If a Thenx", "b", "End If"},
           {"If a Thenx", "b", "End If"}},
          {"keyword inside a word opens nothing",
           {"Iffy = 1", "Ifa Then", "x"},
           {"Iffy = 1", "Ifa Then", "x"}},
      },
      Structured());
}

TEST(StructuredIf, ElseAndElseIfStandWithTheirIf) {
  ExpectTable(
      {
          {"else",
           {"If a Then", "b", "Else", "c", "End If"},
           {"If a Then", "  b", "Else", "  c", "End If"}},
          {"elseif and else",
           {"If a Then", "b", "ElseIf c Then", "d", "Else", "e", "End If"},
           {"If a Then", "  b", "ElseIf c Then", "  d", "Else", "  e", "End If"}},
          {"else with a statement on its line",
           {"If a Then", "b", "Else c = 1", "d", "End If"},
           {"If a Then", "  b", "Else c = 1", "  d", "End If"}},
          {"else if is an else holding a nested block if",
           {"If a Then", "b", "Else If c Then", "d", "End If", "End If"},
           {"If a Then", "  b", "Else If c Then", "    d", "  End If", "End If"}},
          {"else of a one-line if is part of it",
           {"If a Then", "If b Then c Else d", "e", "End If"},
           {"If a Then", "  If b Then c Else d", "  e", "End If"}},
          {"else without an if moves nothing", {"x", "Else", "y"}, {"x", "Else", "y"}},
      },
      Structured());
}

TEST(StructuredSelect, CaseLinesOneInTheirStatementsOneFurther) {
  ExpectTable(
      {
          {"select with cases",
           {"Select Case x", "Case 1", "a", "Case 2, 3", "b", "Case Else", "c", "End Select"},
           {"Select Case x", "  Case 1", "    a", "  Case 2, 3", "    b", "  Case Else", "    c",
            "End Select"}},
          {"case with its statement after a colon",
           {"Select Case x", "Case 1: a", "Case 2: b", "End Select"},
           {"Select Case x", "  Case 1: a", "  Case 2: b", "End Select"}},
          {"select without cases",
           {"Select Case x", "' nothing yet", "End Select"},
           {"Select Case x", "  ' nothing yet", "End Select"}},
          {"nested select",
           {"Select Case x", "Case 1", "Select Case y", "Case 2", "a", "End Select", "Case 3", "b",
            "End Select"},
           {"Select Case x", "  Case 1", "    Select Case y", "      Case 2", "        a",
            "    End Select", "  Case 3", "    b", "End Select"}},
          {"an if inside a case",
           {"Select Case x", "Case 1", "If a Then", "b", "End If", "End Select"},
           {"Select Case x", "  Case 1", "    If a Then", "      b", "    End If", "End Select"}},
      },
      Structured());
}

TEST(StructuredLoops, DoForms) {
  ExpectTable(
      {
          {"do loop", {"Do", "a", "Loop"}, {"Do", "  a", "Loop"}},
          {"do while", {"Do While a", "b", "Loop"}, {"Do While a", "  b", "Loop"}},
          {"do until", {"Do Until a", "b", "Loop"}, {"Do Until a", "  b", "Loop"}},
          {"loop while", {"Do", "a", "Loop While b", "c"}, {"Do", "  a", "Loop While b", "c"}},
          {"loop until", {"Do", "a", "Loop Until b", "c"}, {"Do", "  a", "Loop Until b", "c"}},
          {"exit do opens nothing",
           {"Do", "If a Then Exit Do", "Exit Do", "Loop"},
           {"Do", "  If a Then Exit Do", "  Exit Do", "Loop"}},
          {"do and loop on one line",
           {"Do: a = a + 1: Loop While a < 5", "b"},
           {"Do: a = a + 1: Loop While a < 5", "b"}},
      },
      Structured());
}

TEST(StructuredLoops, ForNext) {
  ExpectTable(
      {
          {"for next", {"For i = 1 To 3", "a", "Next"}, {"For i = 1 To 3", "  a", "Next"}},
          {"for each", {"For Each x In y", "a", "Next"}, {"For Each x In y", "  a", "Next"}},
          {"next with its variable",
           {"For i = 1 To 3", "a", "Next i"},
           {"For i = 1 To 3", "  a", "Next i"}},
          {"next closing two loops",
           {"For i = 1 To 3", "For j = 1 To 3", "a", "Next j, i", "b"},
           {"For i = 1 To 3", "  For j = 1 To 3", "    a", "Next j, i", "b"}},
          {"exit for",
           {"For i = 1 To 3", "Exit For", "Next"},
           {"For i = 1 To 3", "  Exit For", "Next"}},
          {"next as the last word of a statement closes nothing",
           {"For i = 1 To 3", "On Error Resume Next", "a", "Next"},
           {"For i = 1 To 3", "  On Error Resume Next", "  a", "Next"}},
      },
      Structured());
}

TEST(StructuredLoops, WhileWend) {
  ExpectTable(
      {
          {"while wend", {"While a", "b", "Wend", "c"}, {"While a", "  b", "Wend", "c"}},
          {"nested in a do",
           {"Do", "While a", "b", "Wend", "Loop"},
           {"Do", "  While a", "    b", "  Wend", "Loop"}},
      },
      Structured());
}

TEST(StructuredProcedures, SubFunctionPropertyClassWith) {
  ExpectTable(
      {
          {"sub", {"Sub Show(a)", "b", "End Sub"}, {"Sub Show(a)", "  b", "End Sub"}},
          {"function with exit",
           {"Function F(a)", "If a Then Exit Function", "F = 1", "End Function"},
           {"Function F(a)", "  If a Then Exit Function", "  F = 1", "End Function"}},
          {"modifiers",
           {"Public Default Function F()", "F = 1", "End Function", "Private Sub S()", "End Sub"},
           {"Public Default Function F()", "  F = 1", "End Function", "Private Sub S()",
            "End Sub"}},
          {"class with properties",
           {"Class Account", "Private m_name", "Public Property Get Name", "Name = m_name",
            "End Property", "Public Property Let Name(v)", "m_name = v", "End Property",
            "End Class"},
           {"Class Account", "  Private m_name", "  Public Property Get Name", "    Name = m_name",
            "  End Property", "  Public Property Let Name(v)", "    m_name = v", "  End Property",
            "End Class"}},
          {"private variable is no opener",
           {"Private x", "Public y", "z"},
           {"Private x", "Public y", "z"}},
          {"with", {"With rs", ".MoveNext", "End With"}, {"With rs", "  .MoveNext", "End With"}},
          {"member named like a keyword",
           {"Sub S()", "rs.Next", "x.End", "Response.End", "End Sub"},
           {"Sub S()", "  rs.Next", "  x.End", "  Response.End", "End Sub"}},
      },
      Structured());
}

TEST(StructuredStatements, ContinuationLinesOneLevelDeeper) {
  ExpectTable(
      {
          {"assignment over three lines",
           {"s = \"a\" & _", "\"b\" & _", "\"c\"", "t = 1"},
           {"s = \"a\" & _", "  \"b\" & _", "  \"c\"", "t = 1"}},
          {"block if whose condition continues",
           {"If a And _", "b Then", "c", "End If"},
           {"If a And _", "  b Then", "  c", "End If"}},
          {"one-line if whose statement is on the next line",
           {"If a Then _", "b = 1", "c"},
           {"If a Then _", "  b = 1", "c"}},
          {"function header over two lines",
           {"Function F(a, _", "b)", "F = a", "End Function"},
           {"Function F(a, _", "  b)", "  F = a", "End Function"}},
          {"underscore inside a word or string continues nothing",
           {"x = my_", "y = \"_\"", "z"},
           {"x = my_", "y = \"_\"", "z"}},
          {"underscore in a comment continues nothing", {"x = 1 ' _", "y"}, {"x = 1 ' _", "y"}},
      },
      Structured());
}

TEST(StructuredStatements, ColonSeparatesStatements) {
  ExpectTable(
      {
          {"opener after a statement",
           {"a = 1 : For i = 1 To 2", "b", "Next"},
           {"a = 1 : For i = 1 To 2", "  b", "Next"}},
          {"closer and statement",
           {"For i = 1 To 2", "b", "Next : c = 1"},
           {"For i = 1 To 2", "  b", "Next : c = 1"}},
          {"whole block on one line",
           {"For i = 1 To 2: a: Next", "b"},
           {"For i = 1 To 2: a: Next", "b"}},
          {"colon in a string splits nothing", {"x = \"a: For\"", "y"}, {"x = \"a: For\"", "y"}},
      },
      Structured());
}

TEST(StructuredStatements, CommentsAndStringsHideKeywords) {
  ExpectTable(
      {
          {"keywords in a comment",
           {"' If a Then", "Rem For i = 1", "x = 1 ' Do", "y"},
           {"' If a Then", "Rem For i = 1", "x = 1 ' Do", "y"}},
          {"keywords in strings",
           {"x = \"If a Then\"", "y = \"End If\" & \"\"\"For\"", "z"},
           {"x = \"If a Then\"", "y = \"End If\" & \"\"\"For\"", "z"}},
          {"string without its end", {"x = \"If a Then", "y"}, {"x = \"If a Then", "y"}},
          {"rem as part of a word is no comment",
           {"If remaining Then", "x", "End If"},
           {"If remaining Then", "  x", "End If"}},
      },
      Structured());
}

TEST(StructuredPage, ScriptBlocksAndHtmlInterleave) {
  ExpectTable(
      {
          {"html inside a script if",
           {"<% If x Then %>", "<p>yes</p>", "<% Else %>", "<p>no</p>", "<% End If %>"},
           {"<% If x Then %>", "  <p>yes</p>", "<% Else %>", "  <p>no</p>", "<% End If %>"}},
          {"a multi-line block adds no level",
           {"<%", "Dim a", "If a Then", "b", "End If", "%>", "<p>x</p>"},
           {"<%", "Dim a", "If a Then", "  b", "End If", "%>", "<p>x</p>"}},
          {"script loop around table rows",
           {"<table>", "<% For Each r In rows %>", "<tr>", "<td><%= r %></td>", "</tr>",
            "<% Next %>", "</table>"},
           {"<table>", "  <% For Each r In rows %>", "    <tr>", "      <td><%= r %></td>",
            "    </tr>", "  <% Next %>", "</table>"}},
          {"block that closes and opens on one line",
           {"<% If a Then %>", "x", "<% Else : If b Then %>", "y", "<% End If : End If %>"},
           {"<% If a Then %>", "  x", "<% Else : If b Then %>", "    y", "<% End If : End If %>"}},
          {"bare delimiters of blocks of several lines stand in what their code opened",
           {"<%", "If a Then", "%>", "<b>x</b>", "<%", "End If", "%>"},
           {"<%", "If a Then", "  %>", "  <b>x</b>", "  <%", "End If", "%>"}},
          {"a bare closer after an opener on the block's first line",
           {"<% For Each o In c", "%>", "<td>x</td>", "<%", "Next %>"},
           {"<% For Each o In c", "%>", "  <td>x</td>", "<%", "Next %>"}},
          {"a bare closer after more code than its block's first line, and the opener before",
           {"<% If a Then", "b = 1", "%>", "<td>x</td>", "<%", "c = 2", "End If %>"},
           {"<% If a Then", "  b = 1", "  %>", "  <td>x</td>", "  <%", "  c = 2", "End If %>"}},
          {"a bare closer with markup after it",
           {"<% While a", "%><td>x</td>", "<% Wend %>"},
           {"<% While a", "%><td>x</td>", "<% Wend %>"}},
          {"nested in an outer block's line",
           {"<% If a Then %>", "<% For Each o In c", "%>", "<td>x</td>", "<%", "Next %>",
            "<% End If %>"},
           {"<% If a Then %>", "  <% For Each o In c", "  %>", "    <td>x</td>", "  <%",
            "  Next %>", "<% End If %>"}},
          {"expression and directive blocks open nothing",
           {"<%@ Language=VBScript %>", "<%= If_x %>", "<p>"},
           {"<%@ Language=VBScript %>", "<%= If_x %>", "<p>"}},
          {"script closer inside a string ends the block",
           {"<% x = \"%>\" %>", "<% If a Then %>", "b", "<% End If %>"},
           {"<% x = \"%>\" %>", "<% If a Then %>", "  b", "<% End If %>"}},
          {"server-side script element",
           {"<script language=\"VBScript\" runat=\"server\">", "Sub S()", "x", "End Sub",
            "</script>", "<% S %>"},
           {"<script language=\"VBScript\" runat=\"server\">", "  Sub S()", "    x", "  End Sub",
            "</script>", "<% S %>"}},
          {"server-side script element without a language is VBScript",
           {"<script runat=server>", "If a Then", "b", "End If", "</SCRIPT>", "<p>"},
           {"<script runat=server>", "  If a Then", "    b", "  End If", "</SCRIPT>", "<p>"}},
          {"tags in script strings are script",
           {"<%", "Response.Write \"<div>\"", "x", "%>"},
           {"<%", "Response.Write \"<div>\"", "x", "%>"}},
          {"a <% inside an open block begins another: the %> before it is missing",
           {"<div>", "<% If a Then", "<p>", "<% End If %>", "</div>"},
           {"<div>", "  <% If a Then", "    <p>", "  <% End If %>", "</div>"}},
          {"but not in the block's strings or comments",
           {"<% If a Then", "x = \"<%\" ' <%", "End If %>"},
           {"<% If a Then", "  x = \"<%\" ' <%", "End If %>"}},
      },
      Structured());
}

TEST(StructuredPage, TextWithoutScriptBlocks) {
  ExpectTable(
      {
          {"all script",
           {"If a Then", "x = a <b", "End If"},
           {"If a Then", "  x = a <b", "End If"}},
          {"a text that begins with a tag is a page",
           {"<div>", "If a Then", "</div>"},
           {"<div>", "  If a Then", "</div>"}},
          {"a first line that holds the banner's marker but is no comment line is no banner",
           {"<% If a Then ' Quillmark V", "b", "<% End If %>"},
           {"<% If a Then ' Quillmark V", "  b", "<% End If %>"}},
          {"a first line that holds the marker but is no banner is text: its tag makes a page",
           {"<b> Quillmark V", "If a Then", "x", "End If"},
           {"<b> Quillmark V", "If a Then", "x", "End If"}},
          {"an earlier banner first counts for nothing",
           {"<!-- Quillmark V -->", "If a Then", "x", "End If"},
           {"<!-- Quillmark V -->", "If a Then", "  x", "End If"}},
      },
      Structured());
}

// VBScript never begins a line with a tag, a closing tag, a comment or a declaration.
TEST(StructuredPage, ALineThatBeginsWithATagMakesAPage) {
  ExpectTable(
      {
          {"a first line of plain text, then a pre",
           {"Copyright 2024 Example Corp.", "<pre>", "   kept", "\tas typed", "</pre>"},
           {"Copyright 2024 Example Corp.", "<pre>", "   kept", "\tas typed", "</pre>"}},
          {"a comment line",
           {"<!-- banner -->", "If a Then", "x", "End If"},
           {"<!-- banner -->", "If a Then", "x", "End If"}},
          {"a closing tag further down",
           {"If a Then", "x", "  </div>"},
           {"  If a Then", "  x", "</div>"}},
          {"a declaration",
           {"x = 1", "<!DOCTYPE html>", "If a Then"},
           {"x = 1", "<!DOCTYPE html>", "If a Then"}},
          {"a comparison is no tag",
           {"If a <b Then", "x", "End If"},
           {"If a <b Then", "  x", "End If"}},
          {"nor is a blank after the bracket",
           {"x = a _", "< b", "If a Then", "y", "End If"},
           {"x = a _", "  < b", "If a Then", "  y", "End If"}},
      },
      Structured());
}

TEST(StructuredHtml, MatchedElementsNest) {
  ExpectTable(
      {
          {"nested elements",
           {"<table>", "<tr>", "<td>x</td>", "</tr>", "</table>"},
           {"<table>", "  <tr>", "    <td>x</td>", "  </tr>", "</table>"}},
          {"void and self-closed elements open nothing",
           {"<div>", "<br>", "<img src=\"a.png\">", "<input type=\"text\">", "<span />", "<hr/>",
            "x", "</div>"},
           {"<div>", "  <br>", "  <img src=\"a.png\">", "  <input type=\"text\">", "  <span />",
            "  <hr/>", "  x", "</div>"}},
          {"a line that closes one and opens another",
           {"<div>", "a", "</div><div>", "b", "</div>"},
           {"<div>", "  a", "</div><div>", "  b", "</div>"}},
          {"a tag over several lines: its attributes one deeper",
           {"<div", "class=\"a\"", "id=\"b\">", "x", "</div>"},
           {"<div", "  class=\"a\"", "  id=\"b\">", "  x", "</div>"}},
          {"tag names in any letter case", {"<DIV>", "x", "</div>"}, {"<DIV>", "  x", "</div>"}},
          {"script block inside a tag",
           {"<select>", "<option <% If a Then %>selected<% End If %>>x</option>", "</select>"},
           {"<select>", "  <option <% If a Then %>selected<% End If %>>x</option>", "</select>"}},
      },
      Structured());
}

// The points where authors differ, each decided by how often it agrees with indented pages
// (the share of lines whose margin moves the way the author's does).
TEST(StructuredFinerPoints, DecidedByHowAuthorsIndent) {
  ExpectTable(
      {
          {"several openers on one line open one level each",
           {"<table><tr>", "<td>x</td>", "</tr></table>"},
           {"<table><tr>", "    <td>x</td>", "</tr></table>"}},
          // 0.853 against 0.848 when the line stays inside.
          {"a closer in the middle of a line takes the line out with it",
           {"<p>", "some text</p>", "<p>next</p>", "<div><b>", "x</b></div>"},
           {"<p>", "some text</p>", "<p>next</p>", "<div><b>", "x</b></div>"}},
          {"a script block closed mid-line takes its line out too",
           {"<% If a Then %>", "b", "c <% End If %>"},
           {"<% If a Then %>", "  b", "c <% End If %>"}},
          // 0.853 against 0.827 with a level of its own.
          {"the lines of a multi-line block stand at the block's level",
           {"<div>", "<%", "x = 1", "%>", "</div>"},
           {"<div>", "  <%", "  x = 1", "  %>", "</div>"}},
          {"a closer and an opener of blocks on one line",
           {"<% If a Then %>", "x", "<% End If %><% If b Then %>", "y", "<% End If %>"},
           {"<% If a Then %>", "  x", "<% End If %><% If b Then %>", "  y", "<% End If %>"}},
          {"a line of closers of both kinds",
           {"<table>", "<% If a Then %>", "<tr>", "x", "</tr><% End If %>", "</table>"},
           {"<table>", "  <% If a Then %>", "    <tr>", "      x", "  </tr><% End If %>",
            "</table>"}},
          // 0.815 against 0.814 when it nests; head and body nest (0.810 and 0.808 flat).
          {"the page's html element adds no level",
           {"<html>", "<head>", "<title>t</title>", "</head>", "<body>", "x", "</body>", "</html>"},
           {"<html>", "<head>", "  <title>t</title>", "</head>", "<body>", "  x", "</body>",
            "</html>"}},
          // 0.839 against 0.814 when such a text is taken for VBScript.
          {"a text without script blocks that begins with a tag is a page",
           {"<script language=\"JScript\" runat=\"server\">", "function f() {", "x();", "}",
            "</script>"},
           {"<script language=\"JScript\" runat=\"server\">", "  function f() {", "    x();", "  }",
            "</script>"}},
          {"a continuation mark right after a string",
           {"s = \"a\"_", "& \"b\"", "t"},
           {"s = \"a\"_", "  & \"b\"", "t"}},
          {"a declaration that is no doctype is a comment: its lines are kept",
           {"<!*****", "   text", "*****>", "<div>", "x", "</div>"},
           {"<!*****", "   text", "*****>", "<div>", "  x", "</div>"}},
          {"a doctype over two lines: the second one deeper",
           {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"", "\"x.dtd\">", "<p>"},
           {"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"", "  \"x.dtd\">", "<p>"}},
      },
      Structured());
}

TBeautifySettings WithConventions(Convention body, Convention block) {
  TBeautifySettings settings = Structured();
  settings.body_children = body;
  settings.block_code = block;
  return settings;
}

// Where authors differ, a text that has margins of its own keeps its author's choice.
TEST(StructuredConventions, AutoFollowsTheTextsOwnMargins) {
  ExpectTable(
      {
          {"a text without margins: body children in, block code at its delimiters",
           {"<body>", "<p>x</p>", "<%", "y = 1", "%>", "</body>"},
           {"<body>", "  <p>x</p>", "  <%", "  y = 1", "  %>", "</body>"}},
          {"body children flush with their body",
           {"<head>", "<title>t</title>", "</head>", "<body>", "<div>", "  x", "</div>", "</body>"},
           {"<head>", "<title>t</title>", "</head>", "<body>", "<div>", "  x", "</div>",
            "</body>"}},
          {"body children one deeper, in any unit",
           {"<body>", "\t<div>", "\t\tx", "\t</div>", "</body>"},
           {"<body>", "  <div>", "    x", "  </div>", "</body>"}},
          {"block code one deeper than its delimiters",
           {"<%", "   If a Then", "      b", "   End If", "%>"},
           {"<%", "  If a Then", "    b", "  End If", "%>"}},
          {"code before the closing delimiter stays inside",
           {"<%", "  x = 1", "  y = 2 %>"},
           {"<%", "  x = 1", "  y = 2 %>"}},
          {"the majority decides",
           {"<%", "  x = 1", "%>", "<%", "y = 1", "%>", "<%", "z = 1", "%>", "  <p>"},
           {"<%", "x = 1", "%>", "<%", "y = 1", "%>", "<%", "z = 1", "%>", "<p>"}},
          {"a choice that would leave no margin anywhere is not taken",
           {"<body>", "<p>x</p>", "</body>", "   y"},
           {"<body>", "  <p>x</p>", "</body>", "y"}},
          {"margins of kept lines show nothing",
           {"<body>", "<p>x</p>", "<pre>", "  z", "</pre>", "</body>"},
           {"<body>", "  <p>x</p>", "  <pre>", "  z", "</pre>", "</body>"}},
          {"a bare <% that stands with the code after it shows nothing",
           {"<% If x Then %>", "<body>", "<%", "End If %>"},
           {"<% If x Then %>", "  <body>", "  <%", "  End If %>"}},
          {"nor when it stands flush with its body",
           {"<% If x Then %>", "  <body>", "  <%", "  End If %>"},
           {"<% If x Then %>", "  <body>", "  <%", "  End If %>"}},
      },
      Structured());
}

TEST(StructuredConventions, SetTheyHoldWhateverTheMargins) {
  ExpectTable(
      {
          {"body children flat",
           {"<body>", "  <p>x</p>", "</body>"},
           {"<body>", "<p>x</p>", "</body>"}},
          {"head children flat, a fragment's body too",
           {"<head>", "<title>t</title>", "</head>", "<body>", "<div>", "x"},
           {"<head>", "<title>t</title>", "</head>", "<body>", "<div>", "  x"}},
      },
      WithConventions(Convention::kFlat, Convention::kAuto));
  ExpectTable(
      {
          {"body children in",
           {"<body>", "<p>x</p>", "</body>"},
           {"<body>", "  <p>x</p>", "</body>"}},
          {"block code in",
           {"<div>", "<%", "If a Then", "b", "End If", "%>", "</div>"},
           {"<div>", "  <%", "    If a Then", "      b", "    End If", "  %>", "</div>"}},
          {"a block on one line opens nothing", {"<% x = 1 %>", "<p>"}, {"<% x = 1 %>", "<p>"}},
          {"a block that closes one and opens another",
           {"<%", "x = 1", "%> <b> <%", "y = 1", "%>"},
           {"<%", "  x = 1", "%> <b> <%", "  y = 1", "%>"}},
      },
      WithConventions(Convention::kIndent, Convention::kIndent));
  ExpectTable(
      {
          {"block code flat whatever the margins",
           {"<%", "    x = 1", "%>"},
           {"<%", "x = 1", "%>"}},
      },
      WithConventions(Convention::kAuto, Convention::kFlat));
}

TBeautifySettings WithScriptContent(Convention content) {
  TBeautifySettings settings = Structured();
  settings.script_content = content;
  return settings;
}

// The content of <script> and <style> at its tag's level or one in, as the author keeps it.
TEST(StructuredConventions, ScriptAndStyleContent) {
  ExpectTable(
      {
          {"a text without margins: one level in",
           {"<script>", "f();", "</script>", "<style>", "p {}", "</style>"},
           {"<script>", "  f();", "</script>", "<style>", "  p {}", "</style>"}},
          {"content kept at its tag's level",
           {"<script>", "if (a) {", "  b();", "}", "</script>", "<style>", "p {}", "</style>"},
           {"<script>", "if (a) {", "  b();", "}", "</script>", "<style>", "p {}", "</style>"}},
          {"content one in, in any unit",
           {"<div>", "\t<script>", "\t\tf();", "\t</script>", "</div>"},
           {"<div>", "  <script>", "    f();", "  </script>", "</div>"}},
          {"the majority decides, for style sheets too",
           {"<style>", "@import a;", "</style>", "<style>", "@import b;", "</style>", "<script>",
            "  f();", "</script>", "<div>", "  x", "</div>"},
           {"<style>", "@import a;", "</style>", "<style>", "@import b;", "</style>", "<script>",
            "f();", "</script>", "<div>", "  x", "</div>"}},
          {"a choice that would leave no margin anywhere is not taken",
           {"<script>", "f();", "</script>", "   y"},
           {"<script>", "  f();", "</script>", "y"}},
          {"a server-side script element too",
           {"<script runat=\"server\">", "If a Then", "  b", "End If", "</script>"},
           {"<script runat=\"server\">", "If a Then", "  b", "End If", "</script>"}},
      },
      Structured());
  ExpectTable(
      {
          {"set in, whatever the margins",
           {"<script>", "if (a) {", "  b();", "}", "</script>"},
           {"<script>", "  if (a) {", "    b();", "  }", "</script>"}},
      },
      WithScriptContent(Convention::kIndent));
  ExpectTable(
      {
          {"set flat, whatever the margins",
           {"<script>", "  f();", "</script>", "<style>", "    p {}", "</style>"},
           {"<script>", "f();", "</script>", "<style>", "p {}", "</style>"}},
      },
      WithScriptContent(Convention::kFlat));
}

TBeautifySettings WithHtmlChildren(Convention children) {
  TBeautifySettings settings = Structured();
  settings.html_children = children;
  return settings;
}

// The children of <html> at its level or one in, as the author keeps them.
TEST(StructuredConventions, HtmlChildren) {
  ExpectTable(
      {
          {"a text without margins: at the level of <html>",
           {"<html>", "<head>", "<title>t</title>", "</head>", "<body>", "<p>x</p>", "</body>",
            "</html>"},
           {"<html>", "<head>", "  <title>t</title>", "</head>", "<body>", "  <p>x</p>", "</body>",
            "</html>"}},
          {"children kept at its level",
           {"<html>", "<body>", "  <p>x</p>", "</body>", "</html>"},
           {"<html>", "<body>", "  <p>x</p>", "</body>", "</html>"}},
          {"children one in, in any unit",
           {"<html>", "\t<body>", "\t\t<p>x</p>", "\t</body>", "</html>"},
           {"<html>", "  <body>", "    <p>x</p>", "  </body>", "</html>"}},
          {"an upper-case tag and attributes too",
           {"<HTML lang=\"en\">", "    <BODY>", "        <P>x</P>", "    </BODY>", "</HTML>"},
           {"<HTML lang=\"en\">", "  <BODY>", "    <P>x</P>", "  </BODY>", "</HTML>"}},
          {"a header include that leaves <html> open",
           {"<html>", "  <head>", "    <title>t</title>", "  </head>", "  <body>"},
           {"<html>", "  <head>", "    <title>t</title>", "  </head>", "  <body>"}},
          {"a footer include shows no choice", {"  </body>", "</html>"}, {"</body>", "</html>"}},
      },
      Structured());
  ExpectTable(
      {
          {"set in, whatever the margins",
           {"<html>", "<body>", "<p>x</p>", "</body>", "</html>"},
           {"<html>", "  <body>", "    <p>x</p>", "  </body>", "</html>"}},
      },
      WithHtmlChildren(Convention::kIndent));
  ExpectTable(
      {
          {"set flat, whatever the margins",
           {"<html>", "  <body>", "    <p>x</p>", "  </body>", "</html>"},
           {"<html>", "<body>", "  <p>x</p>", "</body>", "</html>"}},
      },
      WithHtmlChildren(Convention::kFlat));
}

TEST(StructuredHtml, OffMeansNoElementNests) {
  ExpectTable(
      {
          {"elements stay flat, script still nests",
           {"<div>", "<% If a Then %>", "<p>", "x", "</p>", "<% End If %>", "</div>"},
           {"<div>", "<% If a Then %>", "  <p>", "  x", "  </p>", "<% End If %>", "</div>"}},
          {"braces stay flat",
           {"<script>", "if (a) {", "b();", "}", "</script>"},
           {"<script>", "if (a) {", "b();", "}", "</script>"}},
      },
      Structured(false));
}

TEST(StructuredHtml, KeptLinesKeepTheirBytes) {
  ExpectTable(
      {
          {"pre",
           {"<div>", "<pre>", "  two blanks  ", "\tone tab", "</pre>", "x", "</div>"},
           {"<div>", "  <pre>", "  two blanks  ", "\tone tab", "</pre>", "  x", "</div>"}},
          {"textarea with a tag-like text",
           {"<form>", "<textarea>", "   <b>", " </textarea>", "</form>"},
           {"<form>", "  <textarea>", "   <b>", " </textarea>", "</form>"}},
          {"comment over several lines",
           {"<div>", "<!--", "   If a Then", "  <div>", "-->", "x", "</div>"},
           {"<div>", "  <!--", "   If a Then", "  <div>", "-->", "  x", "</div>"}},
          {"quoted attribute value over two lines",
           {"<div title=\"a", "   b\">", "x", "</div>"},
           {"<div title=\"a", "   b\">", "  x", "</div>"}},
      },
      Structured());
}

TEST(StructuredRegions, LinesBetweenOffAndOnKeepTheirBytes) {
  ExpectTable(
      {
          {"a vbscript region",
           {"If a Then", "' quillmark: off", "x   =  1  ", "     y", "'quillmark:on", "z",
            "End If"},
           {"If a Then", "  ' quillmark: off", "x   =  1  ", "     y", "  'quillmark:on", "  z",
            "End If"}},
          {"rem in any letter case",
           {"Sub S", "rem quillmark: off", "  a", "REM quillmark: on", "b", "End Sub"},
           {"Sub S", "  rem quillmark: off", "  a", "  REM quillmark: on", "  b", "End Sub"}},
          {"a region's constructs still pair",
           {"If a Then", "' quillmark: off", "For i = 1 To 2", "  x", "' quillmark: on", "Next",
            "End If"},
           {"If a Then", "  ' quillmark: off", "For i = 1 To 2", "  x", "    ' quillmark: on",
            "  Next", "End If"}},
          {"off without on keeps the rest",
           {"If a Then", "' quillmark: off", "b", "End If"},
           {"If a Then", "  ' quillmark: off", "b", "End If"}},
          {"a directive with more after it is a comment like any",
           {"If a Then", "' quillmark: off for now", "b", "End If"},
           {"If a Then", "  ' quillmark: off for now", "  b", "End If"}},
          {"a directive in a string is none",
           {"If a Then", "x = \"' quillmark: off\"", "b", "End If"},
           {"If a Then", "  x = \"' quillmark: off\"", "  b", "End If"}},
      },
      Structured(false));
  ExpectTable(
      {
          {"a markup region",
           {"<div>", "<!-- quillmark: off -->", "<table><tr>", "    <td>x</td>", "</tr></table>",
            "<!-- quillmark: on -->", "<p>y</p>", "</div>"},
           {"<div>", "  <!-- quillmark: off -->", "<table><tr>", "    <td>x</td>", "</tr></table>",
            "  <!-- quillmark: on -->", "  <p>y</p>", "</div>"}},
          {"a script block's comment in a page",
           {"<div>", "<% ' quillmark: off %>", "   <b>x</b>", "<%' quillmark: on%>", "</div>"},
           {"<div>", "  <% ' quillmark: off %>", "   <b>x</b>", "  <%' quillmark: on%>", "</div>"}},
          {"inside a multi-line block",
           {"<div>", "<%", "' quillmark: off", "  x =   1", "' quillmark: on", "%>", "</div>"},
           {"<div>", "  <%", "  ' quillmark: off", "  x =   1", "  ' quillmark: on", "  %>",
            "</div>"}},
          {"a client script region",
           {"<script>", "  function f() {", "// quillmark: off", "var m = [1, 0,",
            "         0, 1];", "// quillmark: on", "g();", "}", "</script>"},
           {"<script>", "  function f() {", "    // quillmark: off", "var m = [1, 0,",
            "         0, 1];", "    // quillmark: on", "    g();", "  }", "</script>"}},
          {"a vbscript directive in markup is text",
           {"<div>", "' quillmark: off", "<p>x</p>", "</div>"},
           {"<div>", "  ' quillmark: off", "  <p>x</p>", "</div>"}},
          {"a markup directive inside a comment is none",
           {"<div>", "<!--", "<!-- quillmark: off -->", "-->", "<p>x</p>", "</div>"},
           {"<div>", "  <!--", "<!-- quillmark: off -->", "  -->", "  <p>x</p>", "</div>"}},
      },
      Structured());
}

// A region's margins are its author's: they vote as the lines outside do, so wrapping a
// region around indented lines moves nothing around it.
TEST(StructuredRegions, KeptLinesShowTheConventions) {
  const Lines outside = {"<script>", "f();", "</script>", "<script>", "g();", "</script>"};
  const Lines inside = {"<!-- quillmark: off -->",
                        "<script>",
                        "  a();",
                        "</script>",
                        "<script>",
                        "  b();",
                        "</script>",
                        "<script>",
                        "  c();",
                        "</script>",
                        "<!-- quillmark: on -->"};
  Lines page = outside;
  page.insert(page.end(), inside.begin(), inside.end());
  ExpectTable(
      {
          {"the lines in the region outvote those outside", page,
           [&] {
             Lines expected = {"<script>", "  f();", "</script>",
                               "<script>", "  g();", "</script>"};
             expected.insert(expected.end(), inside.begin(), inside.end());
             return expected;
           }()},
          {"a region's own openers and their next lines vote",
           {"<!-- quillmark: off -->", "<head>", "<meta a>", "</head>", "<body>", "<hr>", "</body>",
            "<!-- quillmark: on -->", "<body>", "  <hr>", "</body>", "<div>", "x", "</div>"},
           {"<!-- quillmark: off -->", "<head>", "<meta a>", "</head>", "<body>", "<hr>", "</body>",
            "<!-- quillmark: on -->", "<body>", "<hr>", "</body>", "<div>", "  x", "</div>"}},
      },
      Structured());
}

TEST(StructuredRegions, TheClassicRulesIndentThemAsAnyLines) {
  TBeautifySettings classic = Structured(false);
  classic.rules = RuleSet::kClassic;
  const Lines input = {"If a Then", "' quillmark: off", "x", "' quillmark: on", "End If"};
  const Lines output = Beautified(input, classic);
  ASSERT_EQ(output.size(), input.size());
  EXPECT_NE(output[2], input[2]) << "the classic rules kept a region";
  EXPECT_EQ(output[2], output[1].substr(0, output[1].find('\'')) + "x");
}

TEST(StructuredHtml, ClientScriptAndStyleNestByBraces) {
  ExpectTable(
      {
          {"script braces",
           {"<script>", "function f() {", "if (a) {", "b();", "} else {", "c();", "}", "}",
            "</script>"},
           {"<script>", "  function f() {", "    if (a) {", "      b();", "    } else {",
            "      c();", "    }", "  }", "</script>"}},
          {"braces in strings and comments",
           {"<script>", "var a = \"{\"; // {", "/* { */", "x();", "</script>"},
           {"<script>", "  var a = \"{\"; // {", "  /* { */", "  x();", "</script>"}},
          {"style rules",
           {"<style>", "p {", "color: red;", "}", "</style>"},
           {"<style>", "  p {", "    color: red;", "  }", "</style>"}},
          {"server-side JScript nests by braces",
           {"<script language=\"JScript\" runat=\"server\">", "function f() {", "x();", "}",
            "</script>"},
           {"<script language=\"JScript\" runat=\"server\">", "  function f() {", "    x();", "  }",
            "</script>"}},
          {"script block inside client script",
           {"<script>", "var a = '<%= b %>';", "if (a) {", "<% If c Then %>", "d();",
            "<% End If %>", "}", "</script>"},
           {"<script>", "  var a = '<%= b %>';", "  if (a) {", "    <% If c Then %>", "      d();",
            "    <% End If %>", "  }", "</script>"}},
      },
      Structured());
}

TEST(StructuredHtml, ClientScriptBodiesAndBracketsOneLevelIn) {
  ExpectTable(
      {
          {"braceless bodies",
           {"<script>", "if (document.all)", "x = 1;", "else", "x = 2;", "for (i = 0; i < n; i++)",
            "f(i);", "while (g())", "h();", "y = 3;", "</script>"},
           {"<script>", "  if (document.all)", "    x = 1;", "  else", "    x = 2;",
            "  for (i = 0; i < n; i++)", "    f(i);", "  while (g())", "    h();", "  y = 3;",
            "</script>"}},
          {"a body after an else that closes a brace",
           {"<script>", "if (a) {", "b();", "} else", "c();", "d();", "</script>"},
           {"<script>", "  if (a) {", "    b();", "  } else", "    c();", "  d();", "</script>"}},
          {"a brace on the next line is no body",
           {"<script>", "if (a)", "{", "b();", "}", "</script>"},
           {"<script>", "  if (a)", "  {", "    b();", "  }", "</script>"}},
          {"a header with its statement on its line, or its brace, opens no body",
           {"<script>", "if (a) b();", "while (c());", "if (d) { e(); }", "f();", "</script>"},
           {"<script>", "  if (a) b();", "  while (c());", "  if (d) { e(); }", "  f();",
            "</script>"}},
          {"a comment after the header keeps the body",
           {"<script>", "if (a) // when a", "b();", "c();", "</script>"},
           {"<script>", "  if (a) // when a", "    b();", "  c();", "</script>"}},
          {"words that hold a header word open nothing",
           {"<script>", "notif (a)", "b();", "x.if(a)", "c();", "</script>"},
           {"<script>", "  notif (a)", "  b();", "  x.if(a)", "  c();", "</script>"}},
          {"lines inside an unclosed parenthesis or bracket",
           {"<script>", "f(a,", "b);", "var m = [", "1,", "2", "];", "g(", ")", "</script>"},
           {"<script>", "  f(a,", "    b);", "  var m = [", "    1,", "    2", "  ];", "  g(",
            "  )", "</script>"}},
          {"a function inside a call stands as in a block",
           {"<script>", "setTimeout(function () {", "a();", "}, 10);", "b(c,", "d);", "</script>"},
           {"<script>", "  setTimeout(function () {", "    a();", "  }, 10);", "  b(c,", "    d);",
            "</script>"}},
          {"brackets in strings and comments count for nothing",
           {"<script>", "var s = \"(\"; // [", "/* ( */", "x();", "</script>"},
           {"<script>", "  var s = \"(\"; // [", "  /* ( */", "  x();", "</script>"}},
          {"style sheets have no bodies",
           {"<style>", "a:hover", "b {}", "</style>"},
           {"<style>", "  a:hover", "  b {}", "</style>"}},
      },
      Structured());
}

// A block comment's first line is indented as code; the lines after it keep their bytes,
// so that what its author aligned stays aligned.
TEST(StructuredHtml, BlockCommentLinesKeepTheirBytes) {
  ExpectTable(
      {
          {"a header comment with sub-lists",
           {"<script>", "/* changes", "    - one", "        - two", "*/", "f();", "</script>"},
           {"<script>", "  /* changes", "    - one", "        - two", "*/", "  f();", "</script>"}},
          {"a JSDoc comment inside a function keeps its column",
           {"<script>", "  function f() {", "    /**", "     * x", "     */", "    g();", "  }",
            "</script>"},
           {"<script>", "  function f() {", "    /**", "     * x", "     */", "    g();", "  }",
            "</script>"}},
          {"lines after the first stay where they are when the first moves",
           {"<script>", "function f() {", "/**", " * x", " */", "g();", "}", "</script>"},
           {"<script>", "  function f() {", "    /**", " * x", " */", "    g();", "  }",
            "</script>"}},
          {"a brace after the comment's end still counts",
           {"<script>", "if (a) { /* open", " still */ }", "b();", "</script>"},
           {"<script>", "  if (a) { /* open", " still */ }", "  b();", "</script>"}},
          {"a style sheet's comment",
           {"<style>", "/* colours", "     red", "*/", "p {", "color: red;", "}", "</style>"},
           {"<style>", "  /* colours", "     red", "*/", "  p {", "    color: red;", "  }",
            "</style>"}},
          {"a one-line comment is a line as any",
           {"<style>", "  /* x */", "p {}", "</style>"},
           {"<style>", "  /* x */", "  p {}", "</style>"}},
          {"a script block inside a comment is read as VBScript",
           {"<script>", "/* <%", "If a Then", "b", "End If", "%> */", "</script>"},
           {"<script>", "  /* <%", "  If a Then", "    b", "  End If", "  %> */", "</script>"}},
      },
      Structured());
}

// A "/" where an operand may begin starts a regular expression: its quotes, brackets and
// braces pair with nothing. Where a value ends, it divides.
TEST(StructuredHtml, RegularExpressionLiterals) {
  ExpectTable(
      {
          {"quotes and a character class",
           {"<script>", "function f(s) {", "var re = /\\\"[^\\\"]*\\\"/g;", "return s;", "}",
            "</script>"},
           {"<script>", "  function f(s) {", "    var re = /\\\"[^\\\"]*\\\"/g;", "    return s;",
            "  }", "</script>"}},
          {"braces and brackets inside, after ( , = : [ ! & | ? ; and return",
           {"<script>", "if (s.match(/[{(]/)) {", "x = [/}/, !/]/ && /{/ || a ? /(/ : /\\[/];",
            "y = /\\//; return /}/;", "}", "z();", "</script>"},
           {"<script>", "  if (s.match(/[{(]/)) {",
            "    x = [/}/, !/]/ && /{/ || a ? /(/ : /\\[/];", "    y = /\\//; return /}/;", "  }",
            "  z();", "</script>"}},
          {"a class holds a slash",
           {"<script>", "if (a) {", "b = /[/{]/;", "}", "c();", "</script>"},
           {"<script>", "  if (a) {", "    b = /[/{]/;", "  }", "  c();", "</script>"}},
          {"at a line's start, and after a brace",
           {"<script>", "{ /}/.test(a);", "/{/.test(b);", "}", "c();", "</script>"},
           {"<script>", "  { /}/.test(a);", "    /{/.test(b);", "  }", "  c();", "</script>"}},
          {"division after a name, a number, ) and ]",
           {"<script>", "if (a) {", "x = a / b / c;", "y = 10 / 2 + f() / 3 + m[0] / 4;", "}",
            "z();", "</script>"},
           {"<script>", "  if (a) {", "    x = a / b / c;", "    y = 10 / 2 + f() / 3 + m[0] / 4;",
            "  }", "  z();", "</script>"}},
          {"a slash whose literal the line does not end divides",
           {"<script>", "x = (a", "/ b);", "</script>"},
           {"<script>", "  x = (a", "    / b);", "</script>"}},
          {"the script's end inside one ends the script, and its line stands with it",
           {"<script>", "x = /a</script>", "<div>", "y", "</div>"},
           {"<script>", "x = /a</script>", "<div>", "  y", "</div>"}},
          {"style sheets have none",
           {"<style>", "p { /* / */ }", "a {", "b: 1", "}", "</style>"},
           {"<style>", "  p { /* / */ }", "  a {", "    b: 1", "  }", "</style>"}},
      },
      Structured());
}

TEST(StructuredMatching, OnlyMatchedPairsIndent) {
  ExpectTable(
      {
          {"if without end if", {"If a Then", "b", "c"}, {"If a Then", "b", "c"}},
          {"end if without if", {"End If", "b", "Next", "c"}, {"End If", "b", "Next", "c"}},
          {"an unclosed for inside a closed if",
           {"If a Then", "For i = 1 To 2", "b", "End If", "c"},
           {"If a Then", "  For i = 1 To 2", "  b", "End If", "c"}},
          {"a closer of the wrong kind",
           {"For i = 1 To 2", "b", "Loop", "Next"},
           {"For i = 1 To 2", "  b", "  Loop", "Next"}},
          {"unclosed elements",
           {"<ul>", "<li>a", "<li>b", "</ul>", "<p>c"},
           {"<ul>", "  <li>a", "  <li>b", "</ul>", "<p>c"}},
          {"a script block another file opened", {"<% End If %>", "x"}, {"<% End If %>", "x"}},
      },
      Structured());
}

// A header include opens containers that its footer closes.
TEST(StructuredMatching, ContainersOpenOrCloseInAnotherFile) {
  ExpectTable(
      {
          {"a header leaves its containers open to the end",
           {"<html>", "<body>", "<table>", "<tr>", "<td>", "<p>x</p>"},
           {"<html>", "<body>", "  <table>", "    <tr>", "      <td>", "        <p>x</p>"}},
          {"a footer closes them: the lines before stand deeper",
           {"<p>x</p>", "</td>", "</tr>", "</table>", "</body>", "</html>"},
           {"        <p>x</p>", "      </td>", "    </tr>", "  </table>", "</body>", "</html>"}},
          {"closers of two containers on one line",
           {"<% x %>", "</td></tr>", "<p>"},
           {"    <% x %>", "</td></tr>", "<p>"}},
          {"closers of containers from before the text",
           {"</div>", "x", "</td>"},
           {"  </div>", "  x", "</td>"}},
          {"an include that closes what another opened",
           {"<% End If %>", "</table>", "<p>x</p>"},
           {"  <% End If %>", "</table>", "<p>x</p>"}},
          {"elements authors leave open stay flat",
           {"<div>", "<ul>", "<li>a", "<p>b"},
           {"<div>", "  <ul>", "    <li>a", "    <p>b"}},
          {"a closer inside an open container of the text is a stray one",
           {"<table>", "<tr><td>", "</div>", "</td></tr>", "</table>"},
           {"<table>", "  <tr><td>", "      </div>", "  </td></tr>", "</table>"}},
          {"a container closed by its parent is no fragment",
           {"<div>", "<table>", "</div>", "x"},
           {"<div>", "  <table>", "</div>", "x"}},
          {"inline elements are no containers", {"</span>", "x", "</b>"}, {"</span>", "x", "</b>"}},
      },
      Structured());
}

// An outer closer ends the containers left open inside it; a form that crosses rows closed
// later is their sibling.
TEST(StructuredMatching, ContainersClosedByAnOuterCloserAndCrossedForms) {
  ExpectTable(
      {
          {"containers an outer closer ends indent up to it",
           {"<div>", "<table>", "<tr>", "<td>", "x", "</div>", "y"},
           {"<div>", "  <table>", "    <tr>", "      <td>", "        x", "</div>", "y"}},
          {"nested tables an include leaves open for its footer",
           {"<table>", "<tr>", "<td>", "<table>", "<tr>", "<td>", "x", "</table>", "</td>", "</tr>",
            "</table>"},
           {"<table>", "  <tr>", "    <td>", "      <table>", "        <tr>", "          <td>",
            "            x", "      </table>", "    </td>", "  </tr>", "</table>"}},
          {"several outer closers on one line",
           {"<div><div>", "<ul>", "<table>", "x", "</div></div>", "y"},
           {"<div><div>", "    <ul>", "      <table>", "        x", "</div></div>", "y"}},
          {"a closer whose level a convention may take ends nothing more",
           {"<body>", "<div>", "x", "</body>", "y"},
           {"<body>", "  <div>", "  x", "</body>", "y"}},
          {"a form across rows that close later pairs with nothing",
           {"<table>", "<form>", "<tr>", "<td>x</td>", "</tr>", "<tr>", "<td>", "</form>", "</td>",
            "</tr>", "</table>", "<p>"},
           {"<table>", "  <form>", "  <tr>", "    <td>x</td>", "  </tr>", "  <tr>", "    <td>",
            "      </form>", "    </td>", "  </tr>", "</table>", "<p>"}},
          {"a row ends the row before it, a cell the cell before it, as their end tags may be left "
           "out",
           {"<table>", "<tr><td>a", "<tr><td>b", "<td>c", "</table>", "<table>", "<tr>", "<td>",
            "x", "<th>", "y", "<tr>", "z", "</table>"},
           {"<table>", "  <tr><td>a", "  <tr><td>b", "    <td>c", "</table>", "<table>", "  <tr>",
            "    <td>", "      x", "    <th>", "      y", "  <tr>", "    z", "</table>"}},
          {"but not one of a table inside it; after text on its line, the line stays in the cell",
           {"<table><tr><td>", "<table>", "<tr><td>a", "</table>", "x <td>", "b", "</table>"},
           {"<table><tr><td>", "      <table>", "        <tr><td>a", "      </table>",
            "      x <td>", "      b", "</table>"}},
          {"a crossed form in a table an include leaves open opens nothing to the end",
           {"<table>", "<form>", "<tr><td>a</td></tr>", "<tr><td>", "</form>", "</td></tr>", "x"},
           {"<table>", "  <form>", "  <tr><td>a</td></tr>", "  <tr><td>", "      </form>",
            "  </td></tr>", "  x"}},
          {"a form around whole rows pairs as any",
           {"<table>", "<form>", "<tr>", "<td>x</td>", "</tr>", "</form>", "</table>"},
           {"<table>", "  <form>", "    <tr>", "      <td>x</td>", "    </tr>", "  </form>",
            "</table>"}},
          {"a form across rows that never close ends them",
           {"<div>", "<form>", "<table>", "<tr>", "x", "</form>", "</div>"},
           {"<div>", "  <form>", "    <table>", "      <tr>", "        x", "  </form>", "</div>"}},
      },
      Structured());
  ExpectTable({{"no element nests without html indentation",
                {"<p>x</p>", "</td>", "</table>"},
                {"<p>x</p>", "</td>", "</table>"}}},
              Structured(false));
}

TEST(StructuredMargins, OnlyMarginsChange) {
  ExpectTable(
      {
          {"old margins and trailing blanks go",
           {"   If a Then  ", "\t\tb   =   1\t", "  End If"},
           {"If a Then", "  b   =   1", "End If"}},
          {"lines of blanks and tabs become empty",
           {"If a Then", " \t ", "End If"},
           {"If a Then", "", "End If"}},
          {"endif and bytes inside a line stay",
           {"If a Then", "x\t=\"  \"", "endif"},
           {"If a Then", "  x\t=\"  \"", "endif"}},
          {"a first line that begins with a byte-order mark after its margin keeps it",
           {" \xEF\xBB\xBFx = 1", "y = 2"},
           {" \xEF\xBB\xBFx = 1", "y = 2"}},
          {"so does the line after an old banner",
           {"<!-- Quillmark V -->", " \xEF\xBB\xBFx = 1", " \xEF\xBB\xBFy = 2"},
           {"<!-- Quillmark V -->", " \xEF\xBB\xBFx = 1", "\xEF\xBB\xBFy = 2"}},
          {"and an old banner that begins with one after its margin",
           {" \xEF\xBB\xBF<!-- Quillmark V -->", " x = 1"},
           {" \xEF\xBB\xBF<!-- Quillmark V -->", "x = 1"}},
          {"other control characters are content",
           {"If a Then", "\x0b", "End If"},
           {"If a Then", "  \x0b", "End If"}},
      },
      Structured());
}

TEST(StructuredMargins, TabUnits) {
  const std::vector<Case> one_tab = {
      {"one tab per level",
       {"If a Then", "If b Then", "c", "End If", "End If"},
       {"If a Then", "\tIf b Then", "\t\tc", "\tEnd If", "End If"}},
  };
  ExpectTable(one_tab, Structured(true, TIndentUnit::iuTab1));
  const std::vector<Case> two_tabs = {
      {"two tabs per level", {"If a Then", "b", "End If"}, {"If a Then", "\t\tb", "End If"}},
  };
  ExpectTable(two_tabs, Structured(true, TIndentUnit::iuTab2));
  const std::vector<Case> three_blanks = {
      {"three blanks per level", {"If a Then", "b", "End If"}, {"If a Then", "   b", "End If"}},
  };
  ExpectTable(three_blanks, Structured(true, TIndentUnit::iuSpace3));
}

TEST(StructuredRun, ReportsTheFiveStepsInOrder) {
  class Recording final : public TBeautifyProgress {
   public:
    void SetBusy(bool on) override { calls.push_back(on ? "busy" : "idle"); }
    void SetStatus(std::string_view text) override { calls.emplace_back(text); }
    void SetBarVisible(bool visible) override { calls.push_back(visible ? "bar" : "no bar"); }
    void StepBar() override { calls.push_back("step"); }
    void Pump() override { calls.push_back("pump"); }
    std::vector<std::string> calls;
  };
  Recording classic;
  Recording structured;
  TLineList a = ListOf({"If a Then", "b", "End If"});
  TLineList b = a;
  BeautifyLines(a, TBeautifySettings{}, classic);
  BeautifyLines(b, Structured(), structured);
  EXPECT_EQ(structured.calls, classic.calls);
}

TEST(StructuredRun, EmptyTextsAndLineCounts) {
  ExpectBeautified(Structured(), {}, {});
  ExpectBeautified(Structured(), {""}, {""});
  ExpectBeautified(Structured(), {"", "", "<%", ""}, {"", "", "<%", ""});
}

}  // namespace

}  // namespace quillmark
