// The streaming driver: each line's own break kept byte for byte, by both rule sets, whole
// and in stretches.
#include "engine/streaming_driver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/line_cut.h"
#include "engine/rule_set.h"
#include "engine/text.h"
#include "engine/text_bytes.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// Stretches of four lines each, worked on one after the other from the last.
class EveryFourLines final : public TaskRunner {
 public:
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view text) const override {
    std::vector<std::size_t> starts{0};
    int lines = 0;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos && at + 1 < text.size();
         at = text.find('\n', at + 1)) {
      if (++lines % 4 == 0) starts.push_back(at + 1);
    }
    starts.push_back(text.size());
    return starts;
  }
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override {
    for (std::size_t k = count; k-- > 0;) task(k);
  }
};

// The bytes looked at stretch by stretch tell what they tell read whole: where the first NUL
// cuts the text, and whether a text with a word-mark byte is UTF-8 (then "\xE2\xB3\xB3" is
// one character and keeps both of its 0xB3 bytes) or not (a pair of word marks is halved).
TEST(TextRun, BytesLookedAtInStretchesTellWhatTheWholeTextTells) {
  struct Case {
    const char* name;
    std::string text;
    bool pair_kept;  // the text reads as UTF-8
  };
  const std::string lines = "<%\nIf a Then\nb = 1\nEnd If\n%>\n<p>\n</p>\n";
  const std::string character = "x = \"\xE2\xB3\xB3\"\n";
  const Case cases[] = {
      {"a character in the first stretch, valid throughout", character + lines + lines, true},
      {"a character in the last stretch, valid throughout", lines + lines + character, true},
      {"a byte that is no UTF-8 in the last stretch only", character + lines + lines + "\xFF\n",
       false},
      {"a byte that is no UTF-8 in the first stretch only", "\xFF\n" + lines + lines + character,
       false},
      {"a NUL in a middle stretch ends the text there",
       character + lines + std::string("a\0\xFF\n", 4) + lines, true},
      {"a character after the NUL counts for nothing",
       lines + std::string("a\0", 2) + character + lines, false},
      {"a NUL in the last stretch", lines + lines + std::string("b\n\0c\n", 5), false},
  };
  const EveryFourLines tasks;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextBytes bytes = LookAtBytes(c.text, &tasks, WordMark);
    EXPECT_EQ(bytes.text, UpToNul(c.text));
    EXPECT_EQ(bytes.marked, bytes.text.find('\xB3') != std::string_view::npos);
    const TextBytes unmarked = LookAtBytes(c.text, &tasks, '\0');
    EXPECT_EQ(unmarked.text, bytes.text);
    EXPECT_FALSE(unmarked.marked) << "no byte was asked for";
    const TBeautifySettings settings;
    const TextRun whole(c.text, settings);
    const TextRun looked(c.text, settings, "\r\n", &tasks);
    EXPECT_EQ(looked.Text(), whole.Text());
    StringSink expected;
    whole.WriteAll(expected);
    StringSink got;
    looked.WriteAll(got);
    EXPECT_EQ(got.text, expected.text);
    EXPECT_EQ(got.text.find("\xE2\xB3\xB3") != std::string::npos, c.pair_kept);
  }
}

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
