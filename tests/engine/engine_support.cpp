// Helpers the engine tests share.
#include "tests/engine/engine_support.h"

#include <gtest/gtest.h>

#include "engine/line_cut.h"
#include "engine/rule_set_traits.h"
#include "engine/staged_driver.h"
#include "engine/streaming_driver.h"
#include "engine/text.h"

namespace quillmark {

std::string M(std::string_view text) { return ReplaceAll(text, "\xC2\xB3", "\xB3"); }

TLineList ListOf(const Lines& lines) {
  TLineList list;
  for (const std::string& line : lines) list.Add(line);
  return list;
}

Lines LinesOf(const TLineList& list) {
  Lines lines;
  for (int i = 0; i < list.Count(); ++i) lines.push_back(list.Get(i));
  return lines;
}

Lines Beautified(const Lines& input, const TBeautifySettings& settings) {
  TLineList list = ListOf(input);
  SilentProgress progress;
  BeautifyLines(list, settings, progress);
  return LinesOf(list);
}

Lines Streamed(const Lines& input, const TBeautifySettings& settings) {
  std::string text;
  for (const std::string& line : input) text += line + "\r\n";
  const TextRun run(text, settings);
  StringSink sink;
  run.WriteAll(sink);
  Lines lines;
  ForEachTextLine(sink.text, [&](const TextLine& line) { lines.emplace_back(line.line); });
  return lines;
}

void ExpectBeautified(const TBeautifySettings& settings, const Lines& input, const Lines& expected,
                      CallSite where) {
  const testing::ScopedTrace trace(where.file, where.line, "ExpectBeautified called here");
  const Lines staged = Beautified(input, settings);
  EXPECT_EQ(staged, expected) << "by the staged driver";
  EXPECT_EQ(Streamed(input, settings), expected) << "by the streaming driver";
  if (TraitsOf(settings.rules).settles) {
    EXPECT_EQ(Beautified(staged, settings), staged) << "a second run changed the result";
    EXPECT_EQ(Streamed(staged, settings), staged) << "a second streamed run changed the result";
  }
}

TBeautifySettings SettingsWith(bool html, bool script, TIndentUnit unit) {
  TBeautifySettings settings;
  settings.HtmlIndention = html;
  settings.ScriptIndention = script;
  settings.IndentUnit = unit;
  return settings;
}

namespace {

// Takes a copy of the list at its third Pump, the one right after normalisation.
class NormalisedCapture final : public TBeautifyProgress {
 public:
  explicit NormalisedCapture(const TLineList& list) : list_(list) {}
  void SetBusy(bool) override {}
  void SetStatus(std::string_view) override {}
  void SetBarVisible(bool) override {}
  void StepBar() override {}
  void Pump() override {
    if (++pumps_ == 3) lines = LinesOf(list_);
  }
  Lines lines;

 private:
  const TLineList& list_;
  int pumps_ = 0;
};

}  // namespace

Lines Normalised(const Lines& input) {
  TLineList list = ListOf(input);
  NormalisedCapture capture(list);
  BeautifyLines(list, TBeautifySettings{}, capture);
  return capture.lines;
}

}  // namespace quillmark
