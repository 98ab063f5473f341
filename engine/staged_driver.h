// The engine's one entry point: the five stages that rewrite a line list in place.
#pragma once

#include "engine/classic/line_rules.h"
#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"

namespace quillmark {

/// Rewrites `lines` in place: blanks collapsed outside strings, script brackets guarded,
/// tabs to blanks, lines re-indented by the keyword lists, "endif" repaired and the
/// brackets restored. Reports "Working: Step 1" to "Working: Step 5" through `progress`,
/// each stage over the whole list between two reports, so that what the list holds between
/// stages (the guard tokens among it) is there for the sink to see. Never changes the
/// number of lines; rejects no input. `settings` is read while the run goes on (the unit
/// once at the start, the rest during re-indentation).
void BeautifyLines(TLineList& lines, const TBeautifySettings& settings,
                   TBeautifyProgress& progress);

}  // namespace quillmark
