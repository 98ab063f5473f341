// The report of unmatched constructs: one table per family, each row a small text and every
// line the report gives for it, as "LINE:COLUMN: MESSAGE".
#include "engine/structured/unmatched_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

struct ReportCase {
  const char* name;
  Lines input;
  Lines expected;  // "LINE:COLUMN: MESSAGE", in order
};

TBeautifySettings Reporting(bool html = true, bool script = true) {
  TBeautifySettings settings = SettingsWith(html, script);
  settings.rules = RuleSet::kStructured;
  return settings;
}

std::string Joined(const Lines& lines, std::string_view line_break = "\r\n") {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += line_break;
  }
  return text;
}

Lines Reported(std::string_view text, const TBeautifySettings& settings) {
  Lines shown;
  for (const UnmatchedConstruct& item : UnmatchedConstructs(text, settings)) {
    shown.push_back(std::to_string(item.line) + ":" + std::to_string(item.column) + ": " +
                    item.message);
  }
  return shown;
}

void ExpectReports(const std::vector<ReportCase>& cases, const TBeautifySettings& settings) {
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Reported(Joined(c.input), settings), c.expected);
  }
}

TEST(UnmatchedReport, ScriptBlocks) {
  ExpectReports(
      {
          {"every pair matched", {"If a Then", "For i = 1 To 3", "Next", "End If"}, {}},
          {"if without end if", {"x = 1", "  If a Then", "b"}, {"2:3: 'If' has no 'End If'"}},
          {"end if without if", {"b", "End If"}, {"2:1: 'End If' has no 'If'"}},
          {"the inner construct of a closed one",
           {"If a Then", "For i = 1 To 3", "End If"},
           {"2:1: 'For' has no 'Next'"}},
          {"each loop and procedure by its own words",
           {"Do", "While a", "Select Case x", "Sub S", "Function F", "Class C", "With o"},
           {"1:1: 'Do' has no 'Loop'", "2:1: 'While' has no 'Wend'",
            "3:1: 'Select Case' has no 'End Select'", "4:1: 'Sub' has no 'End Sub'",
            "5:1: 'Function' has no 'End Function'", "6:1: 'Class' has no 'End Class'",
            "7:1: 'With' has no 'End With'"}},
          {"closers by their own words",
           {"Next", "Loop", "Wend", "End While", "End Select", "End Sub", "End Property"},
           {"1:1: 'Next' has no 'For'", "2:1: 'Loop' has no 'Do'", "3:1: 'Wend' has no 'While'",
            "4:1: 'End While' has no 'While'", "5:1: 'End Select' has no 'Select Case'",
            "6:1: 'End Sub' has no 'Sub'", "7:1: 'End Property' has no 'Property'"}},
          {"a declaration is named at its first word",
           {"Public Property Get P", "Private Sub S"},
           {"1:1: 'Property' has no 'End Property'", "2:1: 'Sub' has no 'End Sub'"}},
          {"else and elseif without an if",
           {"Else", "ElseIf a Then"},
           {"1:1: 'Else' has no 'If'", "2:1: 'ElseIf' has no 'If'"}},
          {"the else of an unclosed if says nothing more",
           {"If a Then", "Else"},
           {"1:1: 'If' has no 'End If'"}},
          {"a statement after a colon, at its own column",
           {"x = 1 : For i = 1 To 2"},
           {"1:9: 'For' has no 'Next'"}},
          {"a continued statement, at the line it begins on",
           {"If a And _", "  b Then", "c"},
           {"1:1: 'If' has no 'End If'"}},
          {"one-line ifs and case arms open nothing",
           {"If a Then b", "Select Case x", "Case 1", "Case 2", "End Select"},
           {}},
          {"keywords in strings and comments", {"x = \"If a Then\" ' For i"}, {}},
          {"a kept region is reported as any lines",
           {"' quillmark: off", "  If a Then", "' quillmark: on"},
           {"2:3: 'If' has no 'End If'"}},
      },
      Reporting(false));
}

TEST(UnmatchedReport, ScriptBlocksInPages) {
  ExpectReports(
      {
          {"blocks over script brackets",
           {"<% If a Then %>", "<p>x</p>", "<% For Each o In c %>", "<% End If %>"},
           {"3:4: 'For' has no 'Next'"}},
          {"a script bracket left open", {"<p>", "<%", "x = 1"}, {"2:1: '<%' has no '%>'"}},
          {"an expression left open, after a closed block",
           {"<% x = 1 %> <%= y"},
           {"1:13: '<%' has no '%>'"}},
          {"a server-side script element",
           {"<script runat=\"server\">", "Sub S", "</script>"},
           {"2:1: 'Sub' has no 'End Sub'"}},
          {"a <% inside an open block, where it stands",
           {"<p>", "<% If a Then", "x = 1", "<% End If %>"},
           {"4:1: '<%' inside '<% %>': a '%>' is missing before it"}},
          {"inside an expression too, each one",
           {"<%= a <% b <%"},
           {"1:7: '<%' inside '<% %>': a '%>' is missing before it",
            "1:12: '<%' inside '<% %>': a '%>' is missing before it", "1:12: '<%' has no '%>'"}},
          {"a <% in a string or a comment of the block is none",
           {"<%", "x = \"<%\"", "' <% old", "%>"},
           {}},
      },
      Reporting(false));
}

TEST(UnmatchedReport, Elements) {
  ExpectReports(
      {
          {"matched", {"<table>", "<tr><td>a</td></tr>", "</table>"}, {}},
          {"a container left open",
           {"<div>", "  <table>", "<tr><td>a</td></tr>", "</div>"},
           {"2:3: '<table>' has no '</table>'"}},
          {"a closer without its opener", {"a", "</div>"}, {"2:1: '</div>' has no '<div>'"}},
          {"any letter case, named in lower case",
           {"<TABLE>", "</FORM>"},
           {"1:1: '<table>' has no '</table>'", "2:1: '</form>' has no '<form>'"}},
          {"a tag over several lines, at its <",
           {"<p>x <form", "  method=\"post\">", "y"},
           {"1:6: '<form>' has no '</form>'"}},
          {"end tags authors may leave out: only a closer alone",
           {"<table>", "<tr><td>a", "<td>b", "</table>", "</td>", "</body>"},
           {"5:1: '</td>' has no '<td>'", "6:1: '</body>' has no '<body>'"}},
          {"elements authors leave open on purpose",
           {"<p>a", "<ul><li>b</ul>", "<select><option>c</select>", "<b>d", "</span>"},
           {}},
          {"raw elements", {"<script>", "var a;"}, {"1:1: '<script>' has no '</script>'"}},
          {"a header's and a footer's containers are reported",
           {"</td></tr></table>", "<table><tr><td>"},
           {"1:1: '</td>' has no '<td>'", "1:6: '</tr>' has no '<tr>'",
            "1:11: '</table>' has no '<table>'", "2:1: '<table>' has no '</table>'"}},
          {"tags in comments count for nothing", {"<!-- <table> -->", "<!--", "</div>", "-->"}, {}},
          {"a script tag inside script content, where it stands",
           {"<script>", "var a = 1;", "<SCRIPT src=\"b.js\"></script>"},
           {"3:1: '<script>' inside '<script>': a '</script>' is missing before it"}},
          {"in a string or comment of the script it is none",
           {"<script>", "document.write('<script src=x></scr' + 'ipt>');", "// <script>",
            "/* <script> */", "x = /<script>/;", "</script>"},
           {}},
          {"a crossed form and the rows it crosses are no fault",
           {"<table>", "<form>", "<tr><td>a</td></tr>", "<tr><td>", "</form>", "</td></tr>",
            "</table>"},
           {}},
      },
      Reporting());
}

TEST(UnmatchedReport, Braces) {
  ExpectReports(
      {
          {"matched", {"<script>", "function f() {", "if (a) { b(); }", "}", "</script>"}, {}},
          {"a brace left open",
           {"<script>", "function f() {", "  if (a) {", "}", "</script>"},
           {"2:14: '{' has no '}'"}},
          {"a brace closed twice",
           {"<style>", "p { color: red; } }", "</style>"},
           {"2:19: '}' has no '{'"}},
          {"braces in strings and comments",
           {"<script>", "var s = \"{\"; // }", "/* { */", "</script>"},
           {}},
      },
      Reporting());
}

// A text of VBScript alone that reads as prose (a read-me or a licence beside the pages) says
// nothing of VBScript blocks; one that reads as code does.
TEST(UnmatchedReport, ProseIsNoVBScript) {
  ExpectReports(
      {
          {"a read-me",
           {"# Site notes", "With these pages the site", "runs on any server.",
            "For help, ask the team."},
           {}},
          {"a licence",
           {"Licensed under the terms below; you may not use this file", "except in compliance",
            "with the License. While it is in force, you must keep it."},
           {}},
          {"code with a comment",
           {"' runs first.", "With o", "For i = 1 To 2", "x = 1"},
           {"2:1: 'With' has no 'End With'", "3:1: 'For' has no 'Next'"}},
      },
      Reporting(false));
}

TEST(UnmatchedReport, WhatTheSettingsPair) {
  const Lines page = {"<div>", "<% If a Then %>", "<script>", "{", "<script>", "</script>"};
  EXPECT_EQ(Reported(Joined(page), Reporting(false, true)), (Lines{"2:4: 'If' has no 'End If'"}));
  EXPECT_EQ(Reported(Joined(page), Reporting(true, false)),
            (Lines{"1:1: '<div>' has no '</div>'", "4:1: '{' has no '}'",
                   "5:1: '<script>' inside '<script>': a '</script>' is missing before it"}));
  EXPECT_EQ(Reported(Joined(page), Reporting(false, false)), Lines());
}

TEST(UnmatchedReport, TheTextAsABeautifyTakesIt) {
  const TBeautifySettings settings = Reporting(false);
  SCOPED_TRACE("a banner is line 1 and counts for nothing");
  EXPECT_EQ(
      Reported(Joined({"<!--'Code beautified 1/1/2026 Quillmark V1.5-->", "End If"}), settings),
      (Lines{"2:1: 'End If' has no 'If'"}));
  SCOPED_TRACE("a byte-order mark is no column");
  EXPECT_EQ(Reported("\xEF\xBB\xBFNext\r\n", settings), (Lines{"1:1: 'Next' has no 'For'"}));
  SCOPED_TRACE("any line breaks, and a last line without one");
  EXPECT_EQ(Reported("If a Then\rb\nc\r\nEnd If\nLoop", settings),
            (Lines{"5:1: 'Loop' has no 'Do'"}));
  SCOPED_TRACE("the text ends at its first NUL");
  EXPECT_EQ(Reported(std::string("If a Then\n\0End If\n", 18), settings),
            (Lines{"1:1: 'If' has no 'End If'"}));
  SCOPED_TRACE("tabs and blanks are columns of their own");
  EXPECT_EQ(Reported("\t  Next\n", settings), (Lines{"1:4: 'Next' has no 'For'"}));
  EXPECT_TRUE(UnmatchedConstructs("", settings).empty());
}

}  // namespace

}  // namespace quillmark
