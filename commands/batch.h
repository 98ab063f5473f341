// One file's beautification, each way a batch can give its result: as bytes, to a sink, as
// a saved target, or as the answer whether it would change.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_breaks.h"
#include "commands/line_ranges.h"
#include "commands/source_file.h"
#include "commands/unmatched_constructs.h"
#include "engine/settings.h"
#include "engine/streaming_driver.h"

namespace quillmark {

/// The functions below that read a file refuse one that is no text, with the message of
/// RefusalOf; nothing is written for it. Given `unmatched`, each puts there the unmatched
/// constructs its run found (WriteResult), and reads nothing again for them. Given `lines`,
/// they take the result of only the lines in those ranges (BeautifyLineRanges), made whole
/// and without banner; without, the result of every line. A source opened from its folder
/// (PageBeneath) is read from there, and a target beside it is written there.

/// The result the file `source` beautifies to, as BeautifyStreamed (result_stream.h) gives
/// it. Throws "Cannot
/// open file NAME".
[[nodiscard]] std::string BeautifyFile(const SourceFile& source, const TBeautifySettings& settings,
                                       const std::optional<std::tm>& banner_moment,
                                       LineBreakChoice line_breaks = LineBreakChoice::kCrLf);

/// The result BeautifyFile gives, written to `sink` as it is made, on up to `threads`
/// threads (WriteResult). Throws what BeautifyFile throws, before anything is written.
void WriteBeautifiedFile(const SourceFile& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads,
                         std::vector<UnmatchedConstruct>* unmatched = nullptr,
                         std::span<const LineRange> lines = {});

/// Beautifies `source` and saves the result as its TargetName; returns that name. The source
/// is only read. The result goes to the disk as it is made, on up to `threads` threads, and
/// takes the target's name only once it is complete. A new target gets the source's
/// permission bits (PermissionsOf: the owner may write it) less the umask; an old one keeps
/// its own. Throws "Cannot open file
/// NAME", "Cannot create file NAME" or "Stream write error".
std::string SaveBeautifiedFile(const SourceFile& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks = LineBreakChoice::kCrLf,
                               unsigned threads = 1,
                               std::vector<UnmatchedConstruct>* unmatched = nullptr,
                               std::span<const LineRange> lines = {});

/// True when the file `source`, beautified without banner, would change: WouldChange of its
/// bytes and that result; given `lines`, whether the result of those lines differs from its
/// bytes at all. Only reads. Throws "Cannot open file NAME".
[[nodiscard]] bool BeautifyingChanges(const SourceFile& source, const TBeautifySettings& settings,
                                      LineBreakChoice line_breaks,
                                      std::vector<UnmatchedConstruct>* unmatched = nullptr,
                                      std::span<const LineRange> lines = {});

/// What beautifying `text` (without banner) would change in it, as a unified diff
/// (UnifiedDiff) of `text` and ComparedResult of the two, labelled `before_label` and
/// `after_label`; empty exactly when WouldChange says it would not change. Given `lines`,
/// the diff of `text` and the result of those lines, as it is.
[[nodiscard]] std::string BeautifyingDiff(std::string_view text, const TBeautifySettings& settings,
                                          LineBreakChoice line_breaks,
                                          std::string_view before_label,
                                          std::string_view after_label,
                                          std::vector<UnmatchedConstruct>* unmatched = nullptr,
                                          std::span<const LineRange> lines = {});

/// What a diff holds at its peak for each byte of its text, besides the text and its
/// result: the result compared, every line's place on both sides, the table that numbers
/// equal lines, the search and the diff itself. Measured on texts of short lines, which cost
/// the most (peak resident memory of `--diff` over 1, 10 and 100 MB of ten-byte lines, every
/// one changed: 16 to 18 times the text, less the program itself; bench/diff_memory.sh).
inline constexpr unsigned kDiffMemoryFactor = 16;

/// BeautifyingDiff of the file `source`, labelled DiffLabel("a/", source) and DiffLabel("b/",
/// source). Only reads. Throws "Cannot open file NAME".
[[nodiscard]] std::string FileBeautifyingDiff(const SourceFile& source,
                                              const TBeautifySettings& settings,
                                              LineBreakChoice line_breaks,
                                              std::vector<UnmatchedConstruct>* unmatched = nullptr,
                                              std::span<const LineRange> lines = {});

}  // namespace quillmark
