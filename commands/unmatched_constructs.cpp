// The unmatched constructs of a text, for a front end.
#include "commands/unmatched_constructs.h"

#include "engine/earlier_banner.h"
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

std::vector<UnmatchedConstruct> InResultLines(std::vector<UnmatchedConstruct> found,
                                              const WorkingText& text, bool banner) {
  const bool replaces = text.lines.Count() > 0 && IsEarlierBanner(text.lines.View(0));
  if (banner && !replaces) {
    for (UnmatchedConstruct& construct : found) ++construct.line;
  }
  return found;
}

}  // namespace quillmark
