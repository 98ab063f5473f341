// Comparing a result with its source, line by line where it matters.
#include "commands/result_check.h"

#include <vector>

#include "commands/encoding.h"
#include "engine/earlier_banner.h"
#include "engine/line_cut.h"
#include "engine/text.h"

namespace quillmark {

namespace {

std::vector<TextLine> LinesOf(std::string_view text) {
  std::vector<TextLine> lines;
  ForEachTextLine(text, [&](const TextLine& line) { lines.push_back(line); });
  return lines;
}

// A text apart from a first line that holds the marker: whether it begins with a byte-order
// mark, and what follows that line (or the mark).
struct Body {
  bool byte_order_mark;
  std::string_view rest;
};

Body WithoutBanner(std::string_view text) {
  const bool mark = TakeByteOrderMark(text);
  const TextLine first = FirstLine(text);
  if (IsEarlierBanner(first.line)) text.remove_prefix(first.line.size() + first.line_break.size());
  return {mark, text};
}

// The break `choice` asks for after a result line whose source line ended in `own`.
std::string_view BreakAsked(LineBreakChoice choice, std::string_view own) {
  switch (choice) {
    case LineBreakChoice::kLf:
      return "\n";
    case LineBreakChoice::kKeep:
      return own;
    case LineBreakChoice::kCrLf:
      break;
  }
  return "\r\n";
}

// `out` is `in` as it was, or `in` trimmed behind a margin of one kind of character; a
// blank line is empty.
bool OnlyMarginChanged(std::string_view in, std::string_view out) {
  if (out == in) return true;
  const std::string_view text = WithoutMargin(in);
  if (text.empty()) return out.empty();
  if (!out.ends_with(text)) return false;
  const std::string_view margin = out.substr(0, out.size() - text.size());
  return margin.find_first_not_of(' ') == std::string_view::npos ||
         margin.find_first_not_of('\t') == std::string_view::npos;
}

}  // namespace

bool WouldChange(std::string_view source, std::string_view result) {
  const Body before = WithoutBanner(source);
  const Body after = WithoutBanner(result);
  return before.byte_order_mark != after.byte_order_mark || before.rest != after.rest;
}

std::string ComparedResult(std::string_view source, std::string_view result) {
  const Body before = WithoutBanner(source);
  const Body after = WithoutBanner(result);
  const std::size_t mark = before.byte_order_mark ? kUtf8Bom.size() : 0;
  const std::string_view banner = source.substr(mark, source.size() - mark - before.rest.size());
  std::string compared(after.byte_order_mark ? kUtf8Bom : "");
  compared.append(banner).append(after.rest);
  return compared;
}

std::string MarginsOnlyFault(std::string_view source, std::string_view result,
                             LineBreakChoice line_breaks) {
  if (TakeByteOrderMark(source) != TakeByteOrderMark(result)) {
    return "the byte-order mark would change";
  }
  std::vector<TextLine> in = LinesOf(source);
  std::vector<TextLine> out = LinesOf(result);
  std::size_t first_line = 1;
  if (!out.empty() && IsEarlierBanner(out.front().line)) {
    out.erase(out.begin());
    if (!in.empty() && IsEarlierBanner(in.front().line)) {
      in.erase(in.begin());
      first_line = 2;
    }
  }
  // With each line's own break, a last line of blanks and tabs alone without a break becomes
  // empty and so leaves no line behind.
  if (line_breaks == LineBreakChoice::kKeep && in.size() == out.size() + 1 &&
      in.back().line_break.empty() && WithoutMargin(in.back().line).empty()) {
    in.pop_back();
  }
  if (in.size() != out.size()) {
    return "the number of lines would change from " + std::to_string(in.size()) + " to " +
           std::to_string(out.size());
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    const std::string line = std::to_string(i + first_line);
    if (!OnlyMarginChanged(in[i].line, out[i].line)) {
      return "line " + line + " would change more than its margin";
    }
    if (out[i].line_break != BreakAsked(line_breaks, in[i].line_break)) {
      return "the line break after line " + line + " would not be the one --eol asks for";
    }
  }
  return {};
}

}  // namespace quillmark
