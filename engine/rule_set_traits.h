// What each rule set is, for the front ends and the readers of a text: looked up by the
// settings' value, without running the rules.
#pragma once

#include "engine/rule_set.h"
#include "engine/settings.h"

namespace quillmark {

/// The traits of the rule set `rules` chooses (`R::kTraits` of its class).
[[nodiscard]] const RuleSetTraits& TraitsOf(RuleSet rules);

}  // namespace quillmark
