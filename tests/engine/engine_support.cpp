// Helpers the engine tests share.
#include "tests/engine/engine_support.h"

#include "engine/staged_driver.h"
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
