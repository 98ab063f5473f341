// The staged driver: a run of either rule set over a whole line list, stage by stage, with a
// progress report between the stages, for the window that shows them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/rule_set.h"
#include "engine/run_limit.h"
#include "engine/settings.h"
#include "engine/unmatched_construct.h"

namespace quillmark {

/// Rewrites `lines` in place by the rule set `settings` chooses. Reports "Working: Step 1"
/// to "Working: Step 5" through `progress`, each stage over the whole list between two
/// reports, so that what the list holds between stages (the classic rules' guard tokens
/// among it) is there for the sink to see: the scan of every line, then the pairing, then
/// the indentation of every line, then the last rewrite of every line. Never changes the
/// number of lines; rejects no input. `settings` is read while the run goes on (the unit
/// and the rule set once at the start, the rest where the rule set reads it).
void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress);

/// BeautifyLines, and the constructs the run found without their pair put in `unmatched`
/// (counted in `lines` as they were given; none under rules that pair nothing), from its
/// own scan.
void BeautifyLines(TLineList& lines, const TBeautifySettings& settings, TBeautifyProgress& progress,
                   std::vector<UnmatchedConstruct>* unmatched);

/// BeautifyLines with `unmatched`, stopped inside its stages by `limit`'s QuillmarkError as
/// soon as the lines would hold more than its bytes (see RunLimit); `unmatched` is then left
/// as it was.
void BeautifyLines(TLineList& lines, const TBeautifySettings& settings, TBeautifyProgress& progress,
                   std::vector<UnmatchedConstruct>* unmatched, const RunLimit& limit);

namespace staged_driver {

inline void Report(TBeautifyProgress& progress, std::string_view status) {
  progress.Pump();
  progress.SetStatus(status);
}

// Puts back each line that `step(line, buffer)` changes, and counts it in `tally`.
template <typename Step>
void RewriteLines(TLineList& lines, RunTally& tally, Step&& step) {
  std::string buffer;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view line = lines.View(i);
    const ScannedLine result = step(line, buffer);
    if (!result.changed) continue;
    const std::size_t before = line.size();
    lines.Put(i, result.line);
    tally.Replace(before, result.line.size());
  }
}

template <RuleSetClass Rules>
void RunStages(TLineList& lines, Rules& rules, TBeautifyProgress& progress, const RunLimit& limit) {
  RunTally tally(lines, limit);
  Report(progress, "Working: Step 1");
  progress.SetBarVisible(true);
  progress.StepBar();
  Report(progress, "Working: Step 2");
  progress.StepBar();
  rules.Look(lines);
  RewriteLines(lines, tally, [&](std::string_view line, std::string& buffer) {
    return rules.Scan(line, buffer);
  });
  Report(progress, "Working: Step 3");
  progress.StepBar();
  rules.Pair();
  Report(progress, "Working: Step 4");
  progress.StepBar();
  rules.StartWriting();
  auto carry = rules.StartCarry(0);
  RewriteLines(lines, tally, [&](std::string_view line, std::string& buffer) {
    return rules.Indent(line, carry, buffer);
  });
  Report(progress, "Working: Step 5");
  progress.StepBar();
  carry = rules.StartCarry(0);
  RewriteLines(lines, tally, [&](std::string_view line, std::string& buffer) {
    return rules.Finish(line, carry, buffer);
  });
}

}  // namespace staged_driver

/// BeautifyLines by `rules`, a rule set made with settings that outlive the run: for a rule
/// set the settings cannot choose. With `unmatched`, a rule set that pairs constructs puts
/// there those it found without their pair, counted in `lines` as they were given. `limit`
/// stops the run as the five-argument BeautifyLines says.
template <RuleSetClass Rules>
void BeautifyLinesWith(TLineList& lines, Rules& rules, TBeautifyProgress& progress,
                       std::vector<UnmatchedConstruct>* unmatched = nullptr,
                       const RunLimit& limit = {}) {
  progress.SetBusy(true);
  if constexpr (FindsUnmatched<Rules>) {
    if (unmatched != nullptr) rules.KeepPlaces();
  }
  staged_driver::RunStages(lines, rules, progress, limit);
  if constexpr (FindsUnmatched<Rules>) {
    if (unmatched != nullptr) *unmatched = rules.Unmatched();
  } else if (unmatched != nullptr) {
    unmatched->clear();
  }
  progress.SetBarVisible(false);
  progress.SetBusy(false);
}

}  // namespace quillmark
