// The staged driver: a run of either rule set over a whole line list, stage by stage, with a
// progress report between the stages, for the window that shows them.
#pragma once

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"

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

}  // namespace quillmark
