// The staged driver: every step of a rule set over the whole list before the next, with the
// progress reports between them.
#include "engine/staged_driver.h"

#include "engine/rule_set.h"
#include "engine/rule_set_choice.h"

namespace quillmark {

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress) {
  BeautifyLines(lines, settings, progress, nullptr);
}

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings, TBeautifyProgress& progress,
                   std::vector<UnmatchedConstruct>* unmatched) {
  BeautifyLines(lines, settings, progress, unmatched, RunLimit{});
}

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings, TBeautifyProgress& progress,
                   std::vector<UnmatchedConstruct>* unmatched, const RunLimit& limit) {
  WithRuleSet(settings, FillOf(settings),
              [&](auto& rules) { BeautifyLinesWith(lines, rules, progress, unmatched, limit); });
}

}  // namespace quillmark
