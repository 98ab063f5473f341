// The staged driver: every step of a rule set over the whole list before the next, with the
// progress reports between them.
#include "engine/staged_driver.h"

#include <string>
#include <string_view>

#include "engine/rule_set.h"
#include "engine/rule_sets.h"
#include "engine/text_unit.h"

namespace quillmark {

namespace {

void Report(TBeautifyProgress& progress, std::string_view status) {
  progress.Pump();
  progress.SetStatus(status);
}

// Puts back each line that `step(line, buffer)` changes.
template <typename Step>
void RewriteLines(TLineList& lines, Step&& step) {
  std::string buffer;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const ScannedLine result = step(lines.View(i), buffer);
    if (result.changed) lines.Put(i, result.line);
  }
}

template <typename Rules>
void RunStages(TLineList& lines, Rules& rules, TBeautifyProgress& progress) {
  Report(progress, "Working: Step 1");
  progress.SetBarVisible(true);
  progress.StepBar();
  Report(progress, "Working: Step 2");
  progress.StepBar();
  rules.Look(lines);
  RewriteLines(
      lines, [&](std::string_view line, std::string& buffer) { return rules.Scan(line, buffer); });
  Report(progress, "Working: Step 3");
  progress.StepBar();
  rules.Pair();
  Report(progress, "Working: Step 4");
  progress.StepBar();
  rules.StartWriting();
  auto carry = rules.StartCarry(0);
  RewriteLines(lines, [&](std::string_view line, std::string& buffer) {
    return rules.Indent(line, carry, buffer);
  });
  Report(progress, "Working: Step 5");
  progress.StepBar();
  carry = rules.StartCarry(0);
  RewriteLines(lines, [&](std::string_view line, std::string& buffer) {
    return rules.Finish(line, carry, buffer);
  });
}

}  // namespace

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress) {
  progress.SetBusy(true);
  const LevelFill fill = FillOf(settings, lines);
  WithRuleSet(settings, fill, [&](auto& rules) { RunStages(lines, rules, progress); });
  progress.SetBarVisible(false);
  progress.SetBusy(false);
}

}  // namespace quillmark
