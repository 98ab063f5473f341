// The diagnostics of a document: each unmatched construct over its own name.
#include "lsp/diagnostics.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

FormatSettings Structured(bool html) {
  FormatSettings format;
  format.settings.rules = RuleSet::kStructured;
  format.settings.HtmlIndention = html;
  return format;
}

TEST(Diagnostics, RangesOfUnmatchedConstructs) {
  const struct {
    const char* name;
    std::string text;
    PositionEncoding encoding;
    std::vector<Diagnostic> diagnostics;
  } cases[] = {
      {"a missing End If",
       "<%\r\nIf a Then\r\n  x = 1\r\n%>\r\n",
       PositionEncoding::kUtf16,
       {{{1, 0}, {1, 2}, "'If' has no 'End If'"}}},
      {"after a character outside the Basic Multilingual Plane, in UTF-16 units",
       "<p>\xF0\x9F\x98\x80</p><table>\n",
       PositionEncoding::kUtf16,
       {{{0, 9}, {0, 16}, "'<table>' has no '</table>'"}}},
      {"the same in bytes",
       "<p>\xF0\x9F\x98\x80</p><table>\n",
       PositionEncoding::kUtf8,
       {{{0, 11}, {0, 18}, "'<table>' has no '</table>'"}}},
      {"a closer without its opener",
       "<div>\n</div>\n</td>",
       PositionEncoding::kUtf16,
       {{{2, 0}, {2, 5}, "'</td>' has no '<td>'"}}},
      {"a byte-order mark is no column",
       "\xEF\xBB\xBF<% Next %>",
       PositionEncoding::kUtf8,
       {{{0, 6}, {0, 10}, "'Next' has no 'For'"}}},
      {"a matched page", "<%\nIf a Then\nEnd If\n%>", PositionEncoding::kUtf16, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DiagnosticsOf(c.text, Structured(true), c.encoding), c.diagnostics);
  }
}

TEST(Diagnostics, NoneUnderTheClassicRules) {
  FormatSettings classic = Structured(true);
  classic.settings.rules = RuleSet::kClassic;
  EXPECT_TRUE(DiagnosticsOf("<%\nIf a Then\n%>", classic, PositionEncoding::kUtf16).empty());
  EXPECT_FALSE(
      DiagnosticsOf("<%\nIf a Then\n%>", Structured(false), PositionEncoding::kUtf16).empty());
}

}  // namespace
}  // namespace quillmark
