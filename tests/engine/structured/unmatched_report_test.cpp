// The report of unmatched constructs: one table per family, each row a small text and every
// line the report gives for it, as "LINE:COLUMN: MESSAGE".
#include "engine/structured/unmatched_report.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/structured/structured_rules.h"
#include "fuzz/every_lines.h"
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

Lines Shown(const std::vector<UnmatchedConstruct>& report) {
  Lines shown;
  for (const UnmatchedConstruct& item : report) {
    shown.push_back(std::to_string(item.line) + ":" + std::to_string(item.column) + ": " +
                    item.message);
  }
  return shown;
}

Lines Reported(std::string_view text, const TBeautifySettings& settings) {
  return Shown(UnmatchedConstructs(text, settings));
}

// The report of a run that scans `text` in the stretches `starts` cut it into.
Lines ReportedInStretches(std::string_view text, const TBeautifySettings& settings,
                          const std::vector<std::size_t>& starts) {
  StructuredRules rules(settings, FillOf(settings));
  rules.KeepPlaces();
  rules.Look(text);
  rules.ScanInStretches(text, starts, CutTasks(starts));
  rules.Pair();
  return Shown(rules.Unmatched());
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

// The lines of a group a page repeats: each leaves the scan in a state of its own, so that
// a stretch that begins after it is first scanned from the wrong one. A scan from the page's
// start takes line 3 for markup and sees a "<%" inside a block that is none, and misses the
// faults of lines 4 and 7; the group ends where a page starts.
const Lines kFaultGroup = {
    "<p>",      "<% If a Then",        "x = 1 ' note <% a <% b",         "<% End If %>",
    "<script>", "var s = '<script>';", "<script src=\"b.js\"></script>", "<%= a <% b %>",
    "</p>",
};

// What the report says of one group, its lines counted from `first`.
Lines FaultGroupReport(std::size_t first) {
  const auto at = [&](std::size_t line, const char* rest) {
    return std::to_string(first + line) + rest;
  };
  return {at(4, ":1: '<%' inside '<% %>': a '%>' is missing before it"),
          at(7, ":1: '<script>' inside '<script>': a '</script>' is missing before it"),
          at(8, ":7: '<%' inside '<% %>': a '%>' is missing before it")};
}

// The faults a scan sees where they stand are the same whether one scan reads the text line
// by line or its stretches are scanned apart and scanned again from where the stretch before
// them ended: wherever the cuts fall, after an earlier banner, with any line break.
TEST(UnmatchedReport, FaultsWhereverTheScanIsCut) {
  const TBeautifySettings settings = Reporting();
  const struct {
    const char* name;
    Lines input;
    Lines expected;
  } cases[] = {
      {"one group", kFaultGroup, FaultGroupReport(0)},
      {"a <% inside a block and one in its comment",
       {"<p>", "<% If a Then", "x = 1", "<% End If %>", "<%", "' <% old", "%>"},
       {"4:1: '<%' inside '<% %>': a '%>' is missing before it"}},
      {"faults and unpaired constructs on one line",
       {"<div>", "<%= a <% b <%"},
       {"1:1: '<div>' has no '</div>'", "2:7: '<%' inside '<% %>': a '%>' is missing before it",
        "2:12: '<%' inside '<% %>': a '%>' is missing before it", "2:12: '<%' has no '%>'"}},
  };
  for (const auto& c : cases) {
    for (const char* const line_break : {"\r\n", "\n", "\r"}) {
      for (const bool banner : {false, true}) {
        SCOPED_TRACE(std::string(c.name) + (banner ? ", after a banner" : "") + ", break " +
                     (line_break[0] == '\n'   ? "LF"
                      : line_break[1] == '\n' ? "CR LF"
                                              : "CR"));
        Lines input = c.input;
        Lines expected = c.expected;
        if (banner) {
          input.insert(input.begin(), "<!--'Code beautified 1/1/2026 Quillmark V1.5-->");
          for (std::string& line : expected)
            line = std::to_string(std::stoul(line) + 1) + line.substr(line.find(':'));
        }
        const std::string text = Joined(input, line_break);
        EXPECT_EQ(Reported(text, settings), expected);
        for (const std::size_t every : {1u, 2u, 3u}) {
          SCOPED_TRACE("a stretch every " + std::to_string(every) + " lines");
          EXPECT_EQ(ReportedInStretches(text, settings, EveryLines(text, every)), expected);
        }
      }
    }
  }
}

// A page of many groups cut once at each line, and every few lines: a stretch long enough is
// scanned again only until the two scans agree, its later faults kept from the first scan.
TEST(UnmatchedReport, FaultsOfLongStretches) {
  const TBeautifySettings settings = Reporting();
  constexpr std::size_t kGroups = 12;
  Lines input;
  Lines expected;
  for (std::size_t g = 0; g < kGroups; ++g) {
    input.insert(input.end(), kFaultGroup.begin(), kFaultGroup.end());
    const Lines group = FaultGroupReport(g * kFaultGroup.size());
    expected.insert(expected.end(), group.begin(), group.end());
  }
  for (const char* const line_break : {"\r\n", "\n", "\r"}) {
    const std::string text = Joined(input, line_break);
    ASSERT_EQ(Reported(text, settings), expected);
    for (std::size_t line = 1; line < input.size(); ++line) {
      SCOPED_TRACE("one cut before line " + std::to_string(line + 1));
      EXPECT_EQ(ReportedInStretches(text, settings, EveryLines(text, input.size(), line)),
                expected);
    }
    for (const std::size_t every : {5u, 33u, 40u}) {
      SCOPED_TRACE("a stretch every " + std::to_string(every) + " lines");
      EXPECT_EQ(ReportedInStretches(text, settings, EveryLines(text, every)), expected);
    }
  }
}

}  // namespace

}  // namespace quillmark
