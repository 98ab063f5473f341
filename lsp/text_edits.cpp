// The edits between a text and its result, by a line diff and, inside a changed line, by
// what its two forms share at either end.
#include "lsp/text_edits.h"

#include <algorithm>
#include <cstddef>

#include "commands/line_diff.h"

namespace quillmark {

namespace {

// A text's lines, each with its break.
std::vector<std::string_view> LinesOf(std::string_view text,
                                      const std::vector<std::size_t>& starts) {
  std::vector<std::string_view> lines;
  lines.reserve(starts.size());
  for (std::size_t k = 0; k < starts.size(); ++k) {
    const std::size_t end = k + 1 < starts.size() ? starts[k + 1] : text.size();
    lines.push_back(text.substr(starts[k], end - starts[k]));
  }
  return lines;
}

std::size_t MarginOf(std::string_view line) {
  const std::size_t end = line.find_first_not_of(" \t");
  return end == std::string_view::npos ? line.size() : end;
}

class EditList {
 public:
  EditList(std::string_view before, const std::vector<std::size_t>& starts,
           PositionEncoding encoding)
      : before_(before), starts_(starts), encoding_(encoding) {}

  // The bytes [from, to) of the text before replaced by `text`, trimmed to what differs.
  void Replace(std::size_t from, std::size_t to, std::string_view text) {
    std::string_view old = before_.substr(from, to - from);
    std::size_t prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
    std::size_t suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
      ++suffix;
    }
    if (prefix == old.size() && prefix == text.size()) return;
    // A CR LF is one break: an edit that would begin or end between its two bytes moves
    // to its edge, since no position stands between them.
    while (prefix > 0 && from + prefix < before_.size() && before_[from + prefix] == '\n' &&
           before_[from + prefix - 1] == '\r') {
      --prefix;
    }
    while (suffix > 0 && to - suffix > from + prefix && before_[to - suffix] == '\n' &&
           before_[to - suffix - 1] == '\r') {
      --suffix;
    }
    const std::size_t start = from + prefix;
    const std::size_t end = to - suffix;
    edits_.push_back({PositionOf(before_, starts_, start, encoding_),
                      PositionOf(before_, starts_, end, encoding_),
                      std::string(text.substr(prefix, text.size() - prefix - suffix))});
  }

  std::vector<TextEdit> Take() { return std::move(edits_); }

 private:
  std::string_view before_;
  const std::vector<std::size_t>& starts_;
  PositionEncoding encoding_;
  std::vector<TextEdit> edits_;
};

}  // namespace

std::vector<TextEdit> SmallestEdits(std::string_view before, std::string_view after,
                                    PositionEncoding encoding) {
  const std::vector<std::size_t> before_starts = LineStarts(before);
  const std::vector<std::size_t> after_starts = LineStarts(after);
  const std::vector<std::string_view> old_lines = LinesOf(before, before_starts);
  const std::vector<std::string_view> new_lines = LinesOf(after, after_starts);
  // A result with as many lines as its text (the structured rules' always) pairs them in
  // order, without a diff.
  LineChanges changes;
  if (old_lines.size() == new_lines.size()) {
    changes.deleted.resize(old_lines.size());
    changes.inserted.resize(new_lines.size());
    for (std::size_t k = 0; k < old_lines.size(); ++k) {
      changes.deleted[k] = changes.inserted[k] = old_lines[k] != new_lines[k];
    }
  } else {
    changes = DiffLines(old_lines, new_lines);
  }

  EditList edits(before, before_starts, encoding);
  std::size_t old_at = 0;
  std::size_t new_at = 0;
  while (old_at < old_lines.size() || new_at < new_lines.size()) {
    if (old_at < old_lines.size() && new_at < new_lines.size() && !changes.deleted[old_at] &&
        !changes.inserted[new_at]) {
      ++old_at;
      ++new_at;
      continue;
    }
    const std::size_t old_from = old_at;
    const std::size_t new_from = new_at;
    while (old_at < old_lines.size() && changes.deleted[old_at]) ++old_at;
    while (new_at < new_lines.size() && changes.inserted[new_at]) ++new_at;
    if (old_at - old_from == new_at - new_from) {
      for (std::size_t k = 0; k < old_at - old_from; ++k) {
        const std::string_view old_line = old_lines[old_from + k];
        const std::string_view new_line = new_lines[new_from + k];
        const std::size_t line_start = before_starts[old_from + k];
        const std::size_t old_margin = MarginOf(old_line);
        const std::size_t new_margin = MarginOf(new_line);
        edits.Replace(line_start, line_start + old_margin, new_line.substr(0, new_margin));
        edits.Replace(line_start + old_margin, line_start + old_line.size(),
                      new_line.substr(new_margin));
      }
      continue;
    }
    const std::size_t from = old_from < old_lines.size() ? before_starts[old_from] : before.size();
    const std::size_t to = old_at < old_lines.size() ? before_starts[old_at] : before.size();
    const std::size_t new_start =
        new_from < new_lines.size() ? after_starts[new_from] : after.size();
    const std::size_t new_end = new_at < new_lines.size() ? after_starts[new_at] : after.size();
    edits.Replace(from, to, after.substr(new_start, new_end - new_start));
  }
  return edits.Take();
}

}  // namespace quillmark
