// The streaming driver: each line's own break kept byte for byte, by both rule sets, whole
// and in stretches.
#include "engine/streaming_driver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

TEST(TextRun, AnEmptyBreakKeepsEachLinesOwn) {
  struct Case {
    const char* name;
    std::string text;
    std::string own;   // with each line's own break
    std::string crlf;  // with CR LF after every line
  };
  const Case cases[] = {
      {"CR LF after a lone CR stays CR LF", "<%\r\r\nIf a Then\r\nb\r\nEnd If\r\n%>\r\n",
       "<%\r\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n",
       "<%\r\n\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n"},
      {"a last line without a break stays without", "If a Then\nb\rEnd If",
       "If a Then\n  b\rEnd If", "If a Then\r\n  b\r\nEnd If\r\n"},
      {"empty lines keep their breaks", "\n\r\r\n", "\n\r\r\n", "\r\n\r\n\r\n"},
      {"a line left empty between a lone CR and an LF keeps its bytes, not to join them",
       "Next\r  \nx", "Next\r  \nx", "Next\r\n\r\nx\r\n"},
      {"nothing after a NUL", std::string("x\n\0y\n", 5), "x\n", "x\r\n"},
  };
  TBeautifySettings structured;
  structured.rules = RuleSet::kStructured;
  for (const TBeautifySettings& settings : {TBeautifySettings{}, structured}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      const TextRun own(c.text, settings, "");
      StringSink whole;
      own.WriteAll(whole, 1);
      EXPECT_EQ(whole.text, c.own);
      const TextRun crlf(c.text, settings);
      StringSink fixed;
      crlf.WriteAll(fixed);
      EXPECT_EQ(fixed.text, c.crlf);
      // A stretch after every line feed: each keeps its lines' breaks too.
      std::vector<std::size_t> starts{0};
      const std::string_view text = own.Text();
      for (std::size_t at = text.find('\n'); at != std::string_view::npos && at + 1 < text.size();
           at = text.find('\n', at + 1)) {
        starts.push_back(at + 1);
      }
      starts.push_back(text.size());
      Stretches stretches = own.CutAt(starts);
      for (std::size_t k = 0; k < stretches.Count(); ++k) stretches.Survey(k);
      stretches.Join();
      StringSink cut;
      std::string block;
      for (std::size_t k = 0; k < stretches.Count(); ++k) stretches.Write(k, block, cut, 1);
      cut.Write(block);
      EXPECT_EQ(cut.text, c.own);
    }
  }
}

}  // namespace

}  // namespace quillmark
