// One file beautified, for each way of giving its result.
#include "commands/batch.h"

#include <filesystem>
#include <system_error>

#include "commands/beautify_bytes.h"
#include "commands/diff_label.h"
#include "commands/file_io.h"
#include "commands/parallel_read.h"
#include "commands/result_check.h"
#include "commands/result_stream.h"
#include "commands/target_name.h"
#include "commands/unified_diff.h"
#include "engine/error.h"
#include "engine/file_bytes.h"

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

// ReadText on `threads` threads.
FileText ReadTextOnThreads(const std::string& source, unsigned threads) {
  FileText text = ReadFileOnThreads(source, threads);
  if (text.HoldsNul()) throw QuillmarkError(RefusalOf(source, text.View()));
  return text;
}

}  // namespace

std::string BeautifyStreamed(std::string_view text, const TBeautifySettings& settings,
                             const std::optional<std::tm>& banner_moment,
                             LineBreakChoice line_breaks) {
  StringSink result;
  result.text.reserve(text.size() + text.size() / 8 + 256);
  WriteResult(text, settings, banner_moment, ChosenLineBreak(line_breaks), result, 1);
  return std::move(result.text);
}

std::string BeautifyFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks) {
  return BeautifyStreamed(ReadText(source), settings, banner_moment, line_breaks);
}

void WriteBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads) {
  const FileText bytes = ReadTextOnThreads(source, threads);
  WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), sink, threads);
}

std::string SaveBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks, unsigned threads) {
  const std::string target = TargetName(source);
  const FileText bytes = ReadTextOnThreads(source, threads);
  // A result says what its source says: a private page gives a private result.
  ReplacingFile file(target, PermissionsOf(source));
  WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), file, threads);
  file.Commit();
  return target;
}

bool BeautifyingChanges(const std::string& source, const TBeautifySettings& settings,
                        LineBreakChoice line_breaks) {
  const std::string bytes = ReadText(source);
  return WouldChange(bytes, BeautifyStreamed(bytes, settings, std::nullopt, line_breaks));
}

std::string BeautifyingDiff(std::string_view text, const TBeautifySettings& settings,
                            LineBreakChoice line_breaks, std::string_view before_label,
                            std::string_view after_label) {
  const std::string result = BeautifyStreamed(text, settings, std::nullopt, line_breaks);
  return UnifiedDiff(text, ComparedResult(text, result), before_label, after_label);
}

std::string FileBeautifyingDiff(const std::string& source, const TBeautifySettings& settings,
                                LineBreakChoice line_breaks) {
  return BeautifyingDiff(ReadText(source), settings, line_breaks, DiffLabel("a/", source),
                         DiffLabel("b/", source));
}

}  // namespace quillmark
