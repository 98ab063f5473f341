// Unified diffs: the lines of two texts, the changes between them grouped into hunks with
// their context, and the hunks written out.
#include "commands/unified_diff.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "commands/line_diff.h"

namespace quillmark {

namespace {

constexpr std::size_t kContext = 3;

// The lines of `text` as diff and patch read them, each up to and with its LF: a CR before
// it, or a lone CR inside it, is a byte of the line, so that lines with other breaks differ
// and the diff gives every byte back when it is applied.
std::vector<std::string_view> LinesOf(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = std::min(text.find('\n'), text.size() - 1) + 1;
    lines.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
  return lines;
}

// One change: `deleted` lines of the first text from `a`, replaced by `inserted` lines of
// the second from `b`.
struct Change {
  std::size_t a, deleted, b, inserted;
};

// The changes in order, each a run of flagged lines between lines the two texts share.
std::vector<Change> ChangesOf(const LineChanges& flags) {
  std::vector<Change> changes;
  std::size_t a = 0, b = 0;
  const std::size_t n = flags.deleted.size(), m = flags.inserted.size();
  while (a < n || b < m) {
    if (a < n && b < m && !flags.deleted[a] && !flags.inserted[b]) {
      ++a, ++b;
      continue;
    }
    Change change{a, 0, b, 0};
    while (a < n && flags.deleted[a]) ++a, ++change.deleted;
    while (b < m && flags.inserted[b]) ++b, ++change.inserted;
    changes.push_back(change);
  }
  return changes;
}

// "L,S" as diff writes a range of `count` lines from the 0-based line `start`.
std::string RangeText(std::size_t start, std::size_t count) {
  if (count == 0) return std::to_string(start) + ",0";
  if (count == 1) return std::to_string(start + 1);
  return std::to_string(start + 1) + "," + std::to_string(count);
}

void AppendLine(std::string& out, char mark, std::string_view line) {
  out += mark;
  out.append(line);
  if (!line.ends_with('\n')) out += "\n\\ No newline at end of file\n";
}

// Writes the hunk of changes [first, last], with the context around them.
void AppendHunk(std::string& out, const std::vector<std::string_view>& a_lines,
                const std::vector<std::string_view>& b_lines, const Change* first,
                const Change* last) {
  const std::size_t before = std::min(kContext, first->a);
  const std::size_t a_end = std::min(a_lines.size(), last->a + last->deleted + kContext);
  const std::size_t after = a_end - (last->a + last->deleted);
  const std::size_t a_start = first->a - before;
  const std::size_t b_start = first->b - before;
  const std::size_t b_end = last->b + last->inserted + after;
  out += "@@ -" + RangeText(a_start, a_end - a_start) + " +" + RangeText(b_start, b_end - b_start) +
         " @@\n";
  std::size_t a = a_start;
  for (const Change* change = first; change <= last; ++change) {
    for (; a < change->a; ++a) AppendLine(out, ' ', a_lines[a]);
    for (std::size_t i = 0; i < change->deleted; ++i) AppendLine(out, '-', a_lines[a++]);
    for (std::size_t i = 0; i < change->inserted; ++i) {
      AppendLine(out, '+', b_lines[change->b + i]);
    }
  }
  for (; a < a_end; ++a) AppendLine(out, ' ', a_lines[a]);
}

}  // namespace

std::string UnifiedDiff(std::string_view before, std::string_view after,
                        std::string_view before_label, std::string_view after_label) {
  if (before == after) return {};
  const std::vector<std::string_view> a_lines = LinesOf(before);
  const std::vector<std::string_view> b_lines = LinesOf(after);
  const std::vector<Change> changes = ChangesOf(DiffLines(a_lines, b_lines));
  std::string out = "--- " + std::string(before_label) + "\n+++ " + std::string(after_label) + "\n";
  for (std::size_t first = 0; first < changes.size();) {
    // Changes closer than twice the context share a hunk, so that no line shows twice.
    std::size_t last = first;
    while (last + 1 < changes.size() &&
           changes[last + 1].a - (changes[last].a + changes[last].deleted) <= 2 * kContext) {
      ++last;
    }
    AppendHunk(out, a_lines, b_lines, &changes[first], &changes[last]);
    first = last + 1;
  }
  return out;
}

}  // namespace quillmark
