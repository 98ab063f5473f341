// The constructs a run finds without their pair, as the front ends report them: the
// warnings of the command line, the window's panel, the language server's diagnostics.
#pragma once

#include <string_view>
#include <vector>

#include "commands/beautify_bytes.h"
#include "engine/settings.h"
#include "engine/unmatched_construct.h"

namespace quillmark {

/// Whether the rules `settings` choose pair constructs, so that a run under them can tell
/// what it found unmatched; a front end that asks otherwise says the rules checked nothing.
[[nodiscard]] bool ReportsUnmatched(const TBeautifySettings& settings);

/// The constructs of `text` that the rules `settings` choose pair and that find no pair in
/// it, in the order of the text, as a run of those rules over `text` finds them (lines
/// counted in `text`, a banner among them; columns after a leading UTF-8 byte-order mark);
/// empty under rules that pair nothing. For a caller that has the text but no run of its
/// own: a run that beautifies hands back the same (WriteResult).
[[nodiscard]] std::vector<UnmatchedConstruct> UnmatchedConstructsOf(
    std::string_view text, const TBeautifySettings& settings);

/// `found`, what a run over the lines of `text` found (BeautifyLines), counted in the lines
/// of the result StampResult gives for `text`: one line further down each where `banner`
/// goes in front of the first line rather than in the place of an earlier one. Columns stay
/// those of `text` (the result's margins differ). Call before StampResult.
[[nodiscard]] std::vector<UnmatchedConstruct> InResultLines(std::vector<UnmatchedConstruct> found,
                                                            const WorkingText& text, bool banner);

}  // namespace quillmark
