// How one text would change into another, shown as a unified diff.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// The unified diff that turns `before` into `after`, as `diff -u` prints it: "--- " and
/// `before_label`, "+++ " and `after_label`, then hunks in order, each "@@ -L,S +L,S @@"
/// (a count of 1 left out, an empty range given by the line before it) and its lines: the
/// changes with up to three lines of context around them, hunks whose context would touch
/// merged into one, removed lines "-", added ones "+", context " ". Lines end at LF, as diff
/// and patch read them, and each is shown with every byte of it, its own break too (a CR
/// before the LF, a lone CR inside the line), so that `patch` and `git apply` give the
/// bytes back exactly; a last line without an LF is followed by "\ No newline at end of
/// file". Empty when the texts are equal.
[[nodiscard]] std::string UnifiedDiff(std::string_view before, std::string_view after,
                                      std::string_view before_label, std::string_view after_label);

}  // namespace quillmark
