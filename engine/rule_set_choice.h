// The rule sets there are, and the one a run's settings choose.
#pragma once

#include "engine/classic/classic_rules.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/structured/structured_rules.h"

namespace quillmark {

/// Calls `run(rules)` with a fresh rule set of the kind `settings.rules` names, made with
/// `settings` and `fill`, and returns what `run` returns (the same type for every rule set).
template <typename Run>
decltype(auto) WithRuleSet(const TBeautifySettings& settings, LevelFill fill, Run&& run) {
  if (settings.rules == RuleSet::kStructured) {
    StructuredRules rules(settings, fill);
    return run(rules);
  }
  ClassicRules rules(settings, fill);
  return run(rules);
}

}  // namespace quillmark
