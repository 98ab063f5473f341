// The structured scan in stretches gives what one scan from the first line gives, wherever
// the stretches begin (inside strings, comments, tags, <pre>, client script and continued
// statements), and scans again only the lines it must.
#include "engine/structured/stretch_scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/line_cut.h"
#include "engine/streaming_driver.h"
#include "engine/structured/level_rules.h"
#include "fuzz/every_lines.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// Each of these lines leaves the scan in a state of its own for the next line to begin in.
const char* const kPageLines[] = {
    "<html>",
    "<body bgcolor=\"white\"",  // inside a tag
    "  onload=\"start(",        // inside a quoted attribute value
    "  1)\">",
    "<!-- a comment",  // inside a comment
    "  <table> -->",
    "<pre>",  // inside <pre>
    "   kept as it is",
    "</pre>",
    "<script type=\"text/javascript\">",  // client script
    "function f() {",
    "  var s = 'x'; /* a block",  // inside a client script comment
    "  comment */ if (a) {",
    "  }",
    "}",
    "</script>",
    "<%",
    "If a Then",
    "  s = \"a string \" & _",  // a continued statement
    "      \"goes on\"",
    "  Select Case s",
    "  Case 1",
    "    x = 1",
    "  End Select",
    "End If",
    "%>",
    "<table><tr>",
    "<td><% If b Then %>yes<% End If %></td>",
    "</tr></table>",
    "</body>",
    "</html>",
};

std::string Page(int copies, std::string_view line_break) {
  std::string page;
  for (int i = 0; i < copies; ++i) {
    for (const char* const line : kPageLines) {
      page += line;
      page += line_break;
    }
  }
  return page;
}

struct Scanned {
  std::vector<ConstructEvent> events;
  std::vector<std::uint32_t> first_event;
  std::vector<LineStart> starts;
};

Scanned InOneScan(std::string_view text, const TBeautifySettings& settings) {
  Scanned scanned;
  StructuredScan scan(settings, IsScriptOnlyText(text), scanned.events);
  ForEachTextLine(text, [&](const TextLine& line) {
    scanned.first_event.push_back(static_cast<std::uint32_t>(scanned.events.size()));
    scanned.starts.push_back(scan.Next(line.line));
  });
  scanned.first_event.push_back(static_cast<std::uint32_t>(scanned.events.size()));
  return scanned;
}

void ExpectSameScan(const ScannedText& got, const Scanned& expected) {
  ASSERT_EQ(got.events.size(), expected.events.size());
  for (std::size_t i = 0; i < got.events.size(); ++i) {
    EXPECT_EQ(got.events[i].kind, expected.events[i].kind) << "event " << i;
    EXPECT_EQ(got.events[i].role, expected.events[i].role) << "event " << i;
    EXPECT_EQ(got.events[i].leading, expected.events[i].leading) << "event " << i;
    EXPECT_EQ(got.events[i].traits, expected.events[i].traits) << "event " << i;
    EXPECT_EQ(got.events[i].opener, expected.events[i].opener) << "event " << i;
  }
  ASSERT_EQ(got.lines.Lines(), expected.starts.size());
  for (std::size_t line = 0; line <= expected.starts.size(); ++line) {
    EXPECT_EQ(got.lines.First(line), expected.first_event[line]) << "line " << line;
    if (line < expected.starts.size()) {
      EXPECT_EQ(got.lines.Start(line), expected.starts[line]) << "line " << line;
    }
  }
}

}  // namespace

TEST(StructuredStretchScan, EveryCutGivesTheScanFromTheFirstLine) {
  struct Case {
    const char* name;
    std::string text;
  };
  const Case cases[] = {
      {"CR LF breaks", Page(3, "\r\n")},
      {"lone CRs", Page(3, "\r")},
      {"LF breaks", Page(3, "\n")},
      {"a banner first, then a byte-order mark",
       "<!-- Quillmark V1.5 -->\r\n\xEF\xBB\xBF<html>\r\n" + Page(2, "\r\n")},
      {"script only", "If a Then\r\n  x = 1 _\r\n  + 2\r\nEnd If\r\nIf b Then\r\nEnd If\r\n"},
  };
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = true;
  for (const Case& c : cases) {
    const Scanned expected = InOneScan(c.text, settings);
    for (const std::size_t every : {1u, 2u, 3u, 7u, 40u}) {
      SCOPED_TRACE(std::string(c.name) + ", a stretch every " + std::to_string(every) + " lines");
      const CutTasks tasks(EveryLines(c.text, every));
      ExpectSameScan(ScanInStretches(c.text, tasks.ScanStarts(c.text), settings,
                                     IsScriptOnlyText(c.text), tasks),
                     expected);
    }
  }
}

TEST(StructuredStretchScan, PlacesGiveEveryStretchsFirstLine) {
  const std::string text = Page(200, "\r");
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  const CutTasks tasks(EveryLines(text, 500));
  const ScannedText scanned = ScanInStretches(text, tasks.ScanStarts(text), settings, false, tasks);
  const std::vector<std::size_t> starts = tasks.ScanStarts(text);
  for (std::size_t k = 0; k + 1 < starts.size(); ++k) {
    bool found = false;
    for (const LinePlace& place : scanned.places) {
      if (place.position == starts[k]) {
        EXPECT_EQ(place.line, k * 500) << "stretch " << k;
        found = true;
      }
    }
    EXPECT_TRUE(found) << "no place for stretch " << k;
  }
}

TEST(StructuredStretchScan, StretchesScannedAgainOnlyUntilTheScansAgree) {
  struct Case {
    const char* name;
    std::string group;  // 201 lines; a stretch begins at the second line of each
  };
  std::string cells;
  for (int j = 0; j < 199; ++j) cells += "<td>x</td>\r";
  const Case cases[] = {
      // The scan from a page's start cannot know it stands in a tag's quoted value.
      {"inside a quoted attribute value", "<p title=\"a\r b\">x</p>\r" + cells},
      // What is left of an attribute's name and value once the tag has ended is read by
      // nothing: it must not keep the scans from agreeing.
      {"after a script tag's attributes",
       "<script type=\"text/javascript\" src=\"a.js\"></script>\r<br>\r" + cells},
  };
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text;
    for (int i = 0; i < 100; ++i) text += c.group;
    const CutTasks tasks(EveryLines(text, 201, 1));
    const std::vector<std::size_t> starts = tasks.ScanStarts(text);
    const ScannedText scanned = ScanInStretches(text, starts, settings, false, tasks);
    ExpectSameScan(scanned, InOneScan(text, settings));
    const std::size_t stretches = starts.size() - 1;
    EXPECT_GT(scanned.rescanned_lines, 0u);
    EXPECT_LE(scanned.rescanned_lines, (stretches - 1) * 64) << "of " << 100 * 201 << " lines";
  }
}

TEST(TextRun, ScannedInStretchesGivesTheBytesOfOneScan) {
  const std::string text = Page(20, "\r\n");
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = true;
  const TextRun whole(text, settings);
  StringSink expected;
  whole.WriteAll(expected);
  for (const std::size_t every : {1u, 5u, 33u}) {
    SCOPED_TRACE(every);
    const CutTasks tasks(EveryLines(text, every));
    const TextRun cut(text, settings, "\r\n", &tasks);
    StringSink got;
    cut.WriteAll(got);
    EXPECT_EQ(got.text, expected.text);
  }
}

}  // namespace quillmark
