// The unmatched constructs of a text, for a front end.
#include "commands/unmatched_constructs.h"

#include "engine/rule_set_traits.h"
#include "engine/structured/unmatched_report.h"

namespace quillmark {

bool ReportsUnmatched(const TBeautifySettings& settings) {
  return TraitsOf(settings.rules).reports_unmatched;
}

std::vector<UnmatchedConstruct> UnmatchedConstructsOf(std::string_view text,
                                                      const TBeautifySettings& settings) {
  if (!ReportsUnmatched(settings)) return {};
  return UnmatchedConstructs(text, settings);
}

}  // namespace quillmark
