// The rule sets there are, one row each, and the one a run's settings choose.
#pragma once

#include <cstddef>
#include <tuple>
#include <utility>

#include "engine/classic/classic_rules.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/structured/structured_rules.h"

namespace quillmark {

/// One rule set: the settings' value that chooses it, and its class.
template <RuleSet kRuleSet, typename R>
struct RuleSetRow {
  static constexpr RuleSet kValue = kRuleSet;
  using Rules = R;
};

/// Every rule set. Adding one is a folder for its class, a value of RuleSet and a row here.
using RuleSetRows = std::tuple<RuleSetRow<RuleSet::kClassic, ClassicRules>,
                               RuleSetRow<RuleSet::kStructured, StructuredRules>>;

/// The rules of a value no row names: those of a fresh settings record.
using FallbackRules = ClassicRules;

/// Calls `each.template operator()<Row>()` for every row, in order.
template <typename Each>
void ForEachRuleSet(Each&& each) {
  [&]<std::size_t... k>(std::index_sequence<k...>) {
    (each.template operator()<std::tuple_element_t<k, RuleSetRows>>(), ...);
  }
  (std::make_index_sequence<std::tuple_size_v<RuleSetRows>>{});
}

namespace rule_set_choice {

template <std::size_t k, typename Run>
decltype(auto) WithRow(const TBeautifySettings& settings, LevelFill fill, Run& run) {
  if constexpr (k == std::tuple_size_v<RuleSetRows>) {
    FallbackRules rules(settings, fill);
    return run(rules);
  } else {
    using Row = std::tuple_element_t<k, RuleSetRows>;
    if (settings.rules != Row::kValue) return WithRow<k + 1>(settings, fill, run);
    typename Row::Rules rules(settings, fill);
    return run(rules);
  }
}

}  // namespace rule_set_choice

/// Calls `run(rules)` with a fresh rule set of the kind `settings.rules` names, made with
/// `settings` and `fill`, and returns what `run` returns (the same type for every rule set).
template <typename Run>
decltype(auto) WithRuleSet(const TBeautifySettings& settings, LevelFill fill, Run&& run) {
  return rule_set_choice::WithRow<0>(settings, fill, run);
}

}  // namespace quillmark
