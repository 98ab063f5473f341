// A long text on several threads gives the bytes of the run on one, and those of the staged
// run, under both rule sets; a result streamed with banner and mark gives the bytes of
// BeautifyStaged; a sink that fails ends the run.
#include "commands/parallel_run.h"

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>

#include "commands/beautify_bytes.h"
#include "commands/line_breaks.h"
#include "commands/result_stream.h"
#include "engine/line_cut.h"
#include "engine/progress.h"
#include "engine/staged_driver.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

// About `bytes` of lines that move both levels, open and close strings across lines,
// repair "endif" and hold the guard texts; the first script opener comes only after
// `html_lines` HTML lines, so stretches before and after it are surveyed differently.
std::string LongPage(std::size_t bytes, int html_lines) {
  std::string page;
  for (int i = 0; i < html_lines; ++i) page += "<table>\r\n  <tr><td>x</td></tr>\n</table>\n";
  const char* const lines[] = {
      "<% If a Then\r\n",
      "  x = \"open\n",
      "endif still in the string\" : endif\r\n",
      "\tFor i = 1 To 3\r\n",
      "    <p><%= i %></p>\n",
      "Next\r",
      "End If %>\r\n",
      "<html><body>\n",
      "  Do While  x   <  5\r\n",
      "Loop\r\n",
      "Select Case n\n",
      "Case 1\n",
      "End Select\r\n",
      "</body>\n",
      "If b Then c End If\n",
      "Else\r\n",
      "\r\n",
      "If x Then\n",
  };
  // The lines open as many levels as they close, so the margins stay short.
  for (std::size_t k = 0; page.size() < bytes; ++k) page += lines[k % std::size(lines)];
  return page;
}

// `text` with every break a lone CR.
std::string WithLoneCrs(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i] == '\n' ? '\r' : text[i];
  }
  return out;
}

class FailingSink final : public ByteSink {
 public:
  explicit FailingSink(std::size_t limit) : limit_(limit) {}
  void Write(std::string_view bytes) override {
    written_ += bytes.size();
    if (written_ > limit_) throw std::runtime_error("sink full");
  }

 private:
  std::size_t limit_;
  std::size_t written_ = 0;
};

TEST(WriteTextRun, ThreadsGiveTheBytesOfOneThread) {
  struct Case {
    const char* name;
    int html_lines;
    bool html;
    TIndentUnit unit;
    RuleSet rules;
    bool lone_crs = false;  // every break a lone CR: a text without a line feed
  };
  const Case cases[] = {
      {"script from the first line", 0, false, TIndentUnit::iuSpace2, RuleSet::kClassic},
      {"HTML before the first opener", 20000, true, TIndentUnit::iuTab2, RuleSet::kClassic},
      {"HTML levels, script off", 5000, true, TIndentUnit::iuSpace3, RuleSet::kClassic},
      {"lone CRs only", 20000, true, TIndentUnit::iuSpace2, RuleSet::kClassic, true},
      {"structured", 20000, true, TIndentUnit::iuSpace2, RuleSet::kStructured},
      {"structured, lone CRs only", 20000, true, TIndentUnit::iuSpace2, RuleSet::kStructured, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBeautifySettings settings;
    settings.HtmlIndention = c.html;
    settings.ScriptIndention = c.html_lines != 5000;
    settings.IndentUnit = c.unit;
    settings.rules = c.rules;
    std::string page = LongPage(std::size_t{3} << 20, c.html_lines);
    if (c.lone_crs) page = WithLoneCrs(page);
    const TextRun run(page, settings);
    StringSink one;
    WriteTextRun(run, one, 1);
    TLineList lines;
    lines.SetText(page);
    SilentProgress progress;
    BeautifyLines(lines, settings, progress);
    ASSERT_EQ(one.text, lines.Text());
    for (const unsigned threads : {2u, 5u, 16u}) {
      StringSink many;
      WriteTextRun(run, many, threads);
      EXPECT_EQ(many.text, one.text) << threads << " threads";
      // Scanned on the threads too, where the rules scan first.
      const RunThreads tasks(threads);
      const TextRun threaded(page, settings, "\r\n", &tasks);
      StringSink scanned;
      WriteTextRun(threaded, scanned, threads);
      EXPECT_EQ(scanned.text, one.text) << threads << " threads, scanned on them";
    }
  }
}

// Levels a hundred deep give stretches results many times their text: past what a stretch
// holds, they write through the ordered output, wait for their turn when it is full, and
// the bytes stay those of one thread.
TEST(WriteTextRun, StretchesThatOutgrowWhatIsHeldKeepTheBytesOfOneThread) {
  std::string page = "<%\r\n";
  while (page.size() < (std::size_t{3} << 19)) {
    for (int i = 0; i < 100; ++i) page += "If a Then\r\n";
    for (int i = 0; i < 100; ++i) page += "End If\r\n";
  }
  const TBeautifySettings settings;
  const TextRun run(page, settings);
  StringSink one;
  WriteTextRun(run, one, 1);
  ASSERT_GT(one.text.size(), 10 * page.size()) << "the margins are not as deep as meant";
  for (const unsigned threads : {3u, 16u}) {
    StringSink many;
    WriteTextRun(run, many, threads);
    EXPECT_TRUE(many.text == one.text) << threads << " threads";
  }
}

TEST(WriteTextRun, AFailingSinkEndsTheRunWithItsError) {
  const std::string page = LongPage(std::size_t{3} << 20, 0);
  const TBeautifySettings settings;  // the run reads it while it goes on
  const TextRun run(page, settings);
  for (const unsigned threads : {1u, 4u}) {
    FailingSink sink(std::size_t{1} << 20);
    EXPECT_THROW(WriteTextRun(run, sink, threads), std::runtime_error) << threads << " threads";
  }
}

// The moment the banners of these tests bear.
std::tm BannerMoment() { return fixed_moment::Moment(); }

TEST(WriteResult, TheBytesOfBeautifyBytesWithEveryBreak) {
  std::setlocale(LC_ALL, "C");
  const std::tm moment = BannerMoment();
  const std::string bom = "\xEF\xBB\xBF";
  const std::string inputs[] = {
      "",
      bom,
      "If a Then\nb",
      bom + "<!--'Quillmark V1.5-->\r\nx\r\n",
      "Quillmark  V1\r\nx",  // a banner only once its blanks are collapsed
      std::string("a\r\nb\0c", 6),
      LongPage(std::size_t{1} << 20, 100),
  };
  TBeautifySettings structured;
  structured.rules = RuleSet::kStructured;
  for (const std::string& input : inputs) {
    for (const TBeautifySettings& settings : {TBeautifySettings{}, structured}) {
      for (const bool banner : {false, true}) {
        const std::optional<std::tm> when = banner ? std::optional(moment) : std::nullopt;
        SilentProgress progress;
        const std::string expected = BeautifyStaged(input, settings, progress, when);
        for (const LineBreak line_break : {LineBreak::kCrLf, LineBreak::kLf, LineBreak::kCr}) {
          for (const unsigned threads : {1u, 3u}) {
            StringSink sink;
            WriteResult(input, settings, when, line_break, sink, threads);
            EXPECT_EQ(sink.text, WithLineBreak(expected, line_break))
                << input.substr(0, 20) << (banner ? " with banner" : "");
          }
        }
      }
    }
  }
}

// Every line of `text` followed by CR LF, whatever break it had.
std::string EveryBreakCrLf(std::string_view text) {
  std::string out;
  ForEachTextLine(text, [&](const TextLine& line) {
    out.append(line.line);
    out.append("\r\n");
  });
  return out;
}

// The breaks of `text`, one after the other.
std::string BreaksOf(std::string_view text) {
  std::string breaks;
  ForEachTextLine(text, [&](const TextLine& line) {
    breaks.append(line.line_break);
    breaks.push_back('|');
  });
  return breaks;
}

TEST(WriteResult, EachLinesOwnBreakOnEveryThreadCount) {
  std::setlocale(LC_ALL, "C");
  const std::tm moment = BannerMoment();
  const std::string bom = "\xEF\xBB\xBF";
  const std::string inputs[] = {
      "",
      "<%\r\r\nIf a Then\r\nb\nEnd If\r%>",
      bom + "<!--'Quillmark V1.5-->\rx\r\n",
      "<!--'Quillmark V1.5-->",
      LongPage(std::size_t{1} << 20, 100),
  };
  TBeautifySettings structured;
  structured.rules = RuleSet::kStructured;
  for (const std::string& input : inputs) {
    for (const TBeautifySettings& settings : {TBeautifySettings{}, structured}) {
      for (const bool banner : {false, true}) {
        SCOPED_TRACE(input.substr(0, 20) + (banner ? " with banner" : ""));
        const std::optional<std::tm> when = banner ? std::optional(moment) : std::nullopt;
        SilentProgress progress;
        const std::string expected = BeautifyStaged(input, settings, progress, when);
        StringSink one;
        WriteResult(input, settings, when, LineBreak::kOwn, one, 1);
        StringSink three;
        WriteResult(input, settings, when, LineBreak::kOwn, three, 3);
        EXPECT_EQ(three.text, one.text);
        EXPECT_EQ(EveryBreakCrLf(one.text), expected) << "the lines differ";
        // The source's breaks come back in order; a banner put in front adds one of them.
        const std::string source_breaks = BreaksOf(input);
        EXPECT_TRUE(BreaksOf(one.text).ends_with(source_breaks)) << BreaksOf(one.text);
      }
    }
  }
}

}  // namespace

}  // namespace quillmark
