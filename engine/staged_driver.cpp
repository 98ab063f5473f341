// The staged driver: every step of a rule set over the whole list before the next, with the
// progress reports between them.
#include "engine/staged_driver.h"

#include "engine/rule_set.h"
#include "engine/rule_set_choice.h"
#include "engine/text_unit.h"

namespace quillmark {

void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress) {
  const LevelFill fill = FillOf(settings, lines);
  WithRuleSet(settings, fill, [&](auto& rules) { BeautifyLinesWith(lines, rules, progress); });
}

}  // namespace quillmark
