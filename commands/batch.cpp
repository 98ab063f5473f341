// One file beautified, for each way of giving its result.
#include "commands/batch.h"

#include <filesystem>
#include <system_error>

#include "commands/beautify_bytes.h"
#include "commands/file_io.h"
#include "commands/parallel_read.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "commands/target_name.h"
#include "commands/unified_diff.h"
#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/rule_set_traits.h"

namespace quillmark {

namespace {

// The bytes of `source`, refused as RefusalOf says when they are no text to beautify.
std::string ReadText(const std::string& source) {
  std::string bytes = ReadFileBytes(source);
  if (std::string refusal = RefusalOf(source, bytes); !refusal.empty()) {
    throw QuillmarkError(refusal);
  }
  return bytes;
}

// ReadText on `threads` threads, for the rules `settings` choose.
FileText ReadTextOnThreads(const std::string& source, const TBeautifySettings& settings,
                           unsigned threads) {
  FileText text = ReadFileOnThreads(source, threads, TraitsOf(settings.rules).marked_byte);
  if (text.HoldsNul()) throw QuillmarkError(RefusalOf(source, text.View()));
  return text;
}

}  // namespace

std::string BeautifyStreamed(std::string_view text, const TBeautifySettings& settings,
                             const std::optional<std::tm>& banner_moment,
                             LineBreakChoice line_breaks,
                             std::vector<UnmatchedConstruct>* unmatched) {
  StringSink result;
  result.text.reserve(text.size() + text.size() / 8 + 256);
  WriteResult(text, settings, banner_moment, ChosenLineBreak(line_breaks), result, 1, unmatched);
  return std::move(result.text);
}

std::string BeautifyFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks) {
  return BeautifyStreamed(ReadText(source), settings, banner_moment, line_breaks);
}

void WriteBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads,
                         std::vector<UnmatchedConstruct>* unmatched,
                         std::span<const LineRange> lines) {
  const FileText bytes = ReadTextOnThreads(source, settings, threads);
  if (!lines.empty()) {
    sink.Write(BeautifyLineRanges(bytes.View(), settings, line_breaks, lines, unmatched));
    return;
  }
  WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), sink, threads,
              unmatched);
}

std::string SaveBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks, unsigned threads,
                               std::vector<UnmatchedConstruct>* unmatched,
                               std::span<const LineRange> lines) {
  const std::string target = TargetName(source);
  const FileText bytes = ReadTextOnThreads(source, settings, threads);
  // A result says what its source says: a private page gives a private result.
  ReplacingFile file(target, PermissionsOf(source));
  if (lines.empty()) {
    WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), file,
                threads, unmatched);
  } else {
    file.Write(BeautifyLineRanges(bytes.View(), settings, line_breaks, lines, unmatched));
  }
  file.Commit();
  return target;
}

bool BeautifyingChanges(const std::string& source, const TBeautifySettings& settings,
                        LineBreakChoice line_breaks, std::vector<UnmatchedConstruct>* unmatched,
                        std::span<const LineRange> lines) {
  const std::string bytes = ReadText(source);
  // No banner comes over the lines in ranges, so an earlier one counts as any line does.
  if (!lines.empty()) {
    return BeautifyLineRanges(bytes, settings, line_breaks, lines, unmatched) != bytes;
  }
  return WouldChange(bytes,
                     BeautifyStreamed(bytes, settings, std::nullopt, line_breaks, unmatched));
}

std::string BeautifyingDiff(std::string_view text, const TBeautifySettings& settings,
                            LineBreakChoice line_breaks, std::string_view before_label,
                            std::string_view after_label,
                            std::vector<UnmatchedConstruct>* unmatched,
                            std::span<const LineRange> lines) {
  if (!lines.empty()) {
    return UnifiedDiff(text, BeautifyLineRanges(text, settings, line_breaks, lines, unmatched),
                       before_label, after_label);
  }
  const std::string result = BeautifyStreamed(text, settings, std::nullopt, line_breaks, unmatched);
  return UnifiedDiff(text, ComparedResult(text, result), before_label, after_label);
}

std::string FileDiffLabel(std::string_view side, std::string_view name) {
  std::string label(side);
  label += name;
  // patch reads a name up to a blank unless a tab ends it, as git writes such names.
  if (name.find(' ') != std::string_view::npos) label += '\t';
  return label;
}

std::string FileBeautifyingDiff(const std::string& source, const TBeautifySettings& settings,
                                LineBreakChoice line_breaks,
                                std::vector<UnmatchedConstruct>* unmatched,
                                std::span<const LineRange> lines) {
  return BeautifyingDiff(ReadText(source), settings, line_breaks, FileDiffLabel("a/", source),
                         FileDiffLabel("b/", source), unmatched, lines);
}

}  // namespace quillmark
