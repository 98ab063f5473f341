// The five stages of a beautify run, in the order they run, each over the whole list.
#include "engine/staged_driver.h"

#include <string>
#include <string_view>

#include "engine/classic/indent_pass.h"
#include "engine/structured/structured_rules.h"
#include "engine/text.h"

namespace quillmark {

namespace {

void Report(TBeautifyProgress& progress, std::string_view status) {
  progress.Pump();
  progress.SetStatus(status);
}

TextEncoding ListEncoding(const TLineList& lines) {
  // The lines hold no break, so the text's encoding is that of its lines put together.
  bool holds_mark = false;
  const int count = lines.Count();
  for (int i = 0; i < count && !holds_mark; ++i) {
    holds_mark = lines.View(i).find(WordMark) != std::string_view::npos;
  }
  if (!holds_mark) return TextEncoding::kCp1252;
  for (int i = 0; i < count; ++i) {
    if (!IsValidUtf8(lines.View(i))) return TextEncoding::kCp1252;
  }
  return TextEncoding::kUtf8;
}

void PrepareRun(const TLineList& lines, const TBeautifySettings& settings, RunState& run) {
  run.LevelWidth = LevelWidth(settings.IndentUnit);
  run.UseTabs = IndentsWithTabs(settings.IndentUnit);
  run.Encoding = ListEncoding(lines);
}

void NormaliseLines(TLineList& lines, TextEncoding encoding) {
  std::string line;
  std::string spare;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const LineFacts facts = NormaliseLine(line, lines.View(i), encoding, spare);
    if (facts.changed) lines.Put(i, facts.line);
  }
}

void ResetLevels(RunState& run) {
  run.HtmlLevel = 0;
  run.ScriptLevel = 0;
}

// "endif" outside strings, then the two brackets back.
void RepairAndRestore(TLineList& lines) {
  std::string line;
  std::string spare;
  bool in_quotes = false;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view original = lines.View(i);
    // Most lines hold neither pattern: they only carry the quote state on.
    if (!RepairMayChange(original)) {
      in_quotes ^= OddQuotes(original);
      continue;
    }
    line.clear();
    RepairLine(line, original, in_quotes, spare);
    if (line != original) lines.Put(i, line);
  }
}

}  // namespace

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress) {
  if (settings.rules == RuleSet::kStructured) {
    BeautifyStructured(lines, settings, progress);
    return;
  }
  RunState run;
  progress.SetBusy(true);
  PrepareRun(lines, settings, run);
  Report(progress, "Working: Step 1");
  progress.SetBarVisible(true);
  progress.StepBar();
  Report(progress, "Working: Step 2");
  progress.StepBar();
  NormaliseLines(lines, run.Encoding);
  Report(progress, "Working: Step 3");
  progress.StepBar();
  ResetLevels(run);
  Report(progress, "Working: Step 4");
  progress.StepBar();
  IndentPass(lines, settings, run);
  Report(progress, "Working: Step 5");
  progress.StepBar();
  RepairAndRestore(lines);
  progress.SetBarVisible(false);
  progress.SetBusy(false);
}

}  // namespace quillmark
