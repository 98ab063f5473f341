// One file beautified, for each way of giving its result.
#include "commands/batch.h"

#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
#endif

#include "commands/beautify_bytes.h"
#include "commands/diff_label.h"
#include "commands/file_write.h"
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

// The bytes of `source` on `threads` threads, for the rules `settings` choose, refused as
// RefusalOf says when they are no text to beautify.
FileText ReadText(const SourceFile& source, const TBeautifySettings& settings,
                  unsigned threads = 1) {
  FileText text = ReadSource(source, threads, TraitsOf(settings.rules).marked_byte);
  if (text.HoldsNul()) throw QuillmarkError(RefusalOf(source.Name(), text.View()));
  return text;
}

// The permission bits of the source, for its result.
unsigned SourcePermissions(const SourceFile& source) {
#ifndef _WIN32
  if (source.Folder() >= 0) {
    struct stat info {};
    if (::fstatat(source.Folder(), source.InFolder().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      return 0666;
    }
    return ResultPermissions(static_cast<unsigned>(info.st_mode));
  }
#endif
  return PermissionsOf(source.Name());
}

}  // namespace

std::string BeautifyFile(const SourceFile& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks) {
  return BeautifyStreamed(ReadText(source, settings).View(), settings, banner_moment, line_breaks);
}

void WriteBeautifiedFile(const SourceFile& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads,
                         std::vector<UnmatchedConstruct>* unmatched,
                         std::span<const LineRange> lines) {
  const FileText bytes = ReadText(source, settings, threads);
  if (!lines.empty()) {
    sink.Write(BeautifyLineRanges(bytes.View(), settings, line_breaks, lines, unmatched));
    return;
  }
  WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), sink, threads,
              unmatched);
}

std::string SaveBeautifiedFile(const SourceFile& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks, unsigned threads,
                               std::vector<UnmatchedConstruct>* unmatched,
                               std::span<const LineRange> lines) {
  const std::string target = TargetName(source.Name());
  const FileText bytes = ReadText(source, settings, threads);
  // A result says what its source says: a private page gives a private result.
  const unsigned permissions = SourcePermissions(source);
#ifndef _WIN32
  std::unique_ptr<ReplacingFile> file =
      source.Folder() >= 0
          ? std::make_unique<ReplacingFile>(source.Folder(), TargetName(source.InFolder()), target,
                                            permissions)
          : std::make_unique<ReplacingFile>(target, permissions);
#else
  auto file = std::make_unique<ReplacingFile>(target, permissions);
#endif
  if (lines.empty()) {
    WriteResult(bytes.Looked(), settings, banner_moment, ChosenLineBreak(line_breaks), *file,
                threads, unmatched);
  } else {
    file->Write(BeautifyLineRanges(bytes.View(), settings, line_breaks, lines, unmatched));
  }
  file->Commit();
  return target;
}

bool BeautifyingChanges(const SourceFile& source, const TBeautifySettings& settings,
                        LineBreakChoice line_breaks, std::vector<UnmatchedConstruct>* unmatched,
                        std::span<const LineRange> lines) {
  const FileText read = ReadText(source, settings);
  const std::string_view bytes = read.View();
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

std::string FileBeautifyingDiff(const SourceFile& source, const TBeautifySettings& settings,
                                LineBreakChoice line_breaks,
                                std::vector<UnmatchedConstruct>* unmatched,
                                std::span<const LineRange> lines) {
  return BeautifyingDiff(ReadText(source, settings).View(), settings, line_breaks,
                         DiffLabel("a/", source.Name()), DiffLabel("b/", source.Name()), unmatched,
                         lines);
}

}  // namespace quillmark
