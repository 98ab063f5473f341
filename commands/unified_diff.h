// How one text would change into another, shown as a unified diff.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// The unified diff that turns `before` into `after`, as `diff -u` prints it: "--- " and
/// `before_label`, "+++ " and `after_label`, then hunks in order, each "@@ -L,S +L,S @@"
/// (a count of 1 left out, an empty range given by the line before it) and its lines: the
/// changes with up to three lines of context around them, hunks whose context would touch
/// merged into one, removed lines "-", added ones "+", context " ". Lines end at CR LF, a
/// lone CR or a lone LF, as the engine reads them; a line equals another only with the same
/// break, and is shown without it, ended by LF, a last line without a break followed by
/// "\ No newline at end of file". Empty when the texts are equal.
[[nodiscard]] std::string UnifiedDiff(std::string_view before, std::string_view after,
                                      std::string_view before_label, std::string_view after_label);

}  // namespace quillmark
