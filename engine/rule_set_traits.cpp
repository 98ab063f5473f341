// The rule sets' traits, from their rows.
#include "engine/rule_set_traits.h"

#include "engine/rule_set_choice.h"

namespace quillmark {

const RuleSetTraits& TraitsOf(RuleSet rules) {
  const RuleSetTraits* found = nullptr;
  ForEachRuleSet([&]<typename Row>() {
    if (found == nullptr && Row::kValue == rules) found = &Row::Rules::kTraits;
  });
  return found != nullptr ? *found : FallbackRules::kTraits;
}

}  // namespace quillmark
