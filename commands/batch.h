// One file's beautification, each way a batch can give its result: as bytes, to a sink, as
// a saved target, or as the answer whether it would change.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "commands/line_breaks.h"
#include "engine/settings.h"
#include "engine/streaming_driver.h"

namespace quillmark {

/// The result the bytes `text` beautify to by the streaming driver on one thread
/// (WriteResult): the lines BeautifyStaged gives, with the banner for `banner_moment` (none
/// when it is empty), ending as `line_breaks` asks.
[[nodiscard]] std::string BeautifyStreamed(std::string_view text, const TBeautifySettings& settings,
                                           const std::optional<std::tm>& banner_moment,
                                           LineBreakChoice line_breaks = LineBreakChoice::kCrLf);

/// The functions below that read a file refuse one that is no text, with the message of
/// RefusalOf; nothing is written for it.

/// The result the file `source` beautifies to, as BeautifyStreamed gives it. Throws "Cannot
/// open file NAME".
[[nodiscard]] std::string BeautifyFile(const std::string& source, const TBeautifySettings& settings,
                                       const std::optional<std::tm>& banner_moment,
                                       LineBreakChoice line_breaks = LineBreakChoice::kCrLf);

/// The result BeautifyFile gives, written to `sink` as it is made, on up to `threads`
/// threads (WriteResult). Throws what BeautifyFile throws, before anything is written.
void WriteBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                         const std::optional<std::tm>& banner_moment, LineBreakChoice line_breaks,
                         ByteSink& sink, unsigned threads);

/// Beautifies `source` and saves the result as its TargetName; returns that name. The source
/// is only read. The result goes to the disk as it is made, on up to `threads` threads, and
/// takes the target's name only once it is complete. A new target gets the source's
/// permission bits (PermissionsOf: the owner may write it) less the umask; an old one keeps
/// its own. Throws "Cannot open file
/// NAME", "Cannot create file NAME" or "Stream write error".
std::string SaveBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks = LineBreakChoice::kCrLf,
                               unsigned threads = 1);

/// True when the file `source`, beautified without banner, would change: WouldChange of its
/// bytes and that result. Only reads. Throws "Cannot open file NAME".
[[nodiscard]] bool BeautifyingChanges(const std::string& source, const TBeautifySettings& settings,
                                      LineBreakChoice line_breaks);

/// What beautifying `text` (without banner) would change in it, as a unified diff
/// (UnifiedDiff) of `text` and ComparedResult of the two, labelled `before_label` and
/// `after_label`; empty exactly when WouldChange says it would not change.
[[nodiscard]] std::string BeautifyingDiff(std::string_view text, const TBeautifySettings& settings,
                                          LineBreakChoice line_breaks,
                                          std::string_view before_label,
                                          std::string_view after_label);

/// BeautifyingDiff of the file `source`, labelled "a/" and "b/" before its name, and a tab
/// after it when it holds a blank, so that patch reads the whole name. Only reads. Throws
/// "Cannot open file NAME".
[[nodiscard]] std::string FileBeautifyingDiff(const std::string& source,
                                              const TBeautifySettings& settings,
                                              LineBreakChoice line_breaks);

}  // namespace quillmark
