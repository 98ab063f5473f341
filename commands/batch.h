// Batches of files: the pages a folder stands for, one file's beautification, and the runner
// that beautifies several files at once while reporting them in their given order.
#pragma once

#include <cstddef>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_breaks.h"
#include "engine/settings.h"
#include "engine/streaming_driver.h"

namespace quillmark {

/// The endings of the files a folder of a Classic ASP site is beautified for: its pages, its
/// application file, its include files and its scripts.
inline const std::vector<std::string> kSiteExtensions = {".asp", ".asa",  ".inc",
                                                         ".htm", ".html", ".vbs"};

/// True when `file_name` ends in one of `extensions` (each with its dot), in any letter case.
[[nodiscard]] bool HasExtension(std::string_view file_name,
                                const std::vector<std::string>& extensions);

/// The regular files below `folder`, in every depth, whose names end in one of `extensions`
/// (HasExtension) and do not begin with "beautified " (earlier results) or with the
/// temporary files' prefix, sorted by their full names byte by byte. Each name is `folder`
/// joined with the path below it. Throws "Cannot open file NAME" when `folder` or a folder
/// below it cannot be read.
[[nodiscard]] std::vector<std::string> CollectPages(
    const std::string& folder, const std::vector<std::string>& extensions = kSiteExtensions);

/// The result the bytes `text` beautify to: BeautifyBytes with the banner for
/// `banner_moment` (none when it is empty), its lines ending as `line_breaks` asks.
[[nodiscard]] std::string BeautifyText(std::string_view text, const TBeautifySettings& settings,
                                       const std::optional<std::tm>& banner_moment,
                                       LineBreakChoice line_breaks = LineBreakChoice::kCrLf);

/// The functions below that read a file refuse one that is no text, with the message of
/// RefusalOf; nothing is written for it.

/// The result the file `source` beautifies to, as BeautifyText gives it. Throws "Cannot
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
/// permission bits less the umask; an old one keeps its own. Throws "Cannot open file
/// NAME", "Cannot create file NAME" or "Stream write error".
std::string SaveBeautifiedFile(const std::string& source, const TBeautifySettings& settings,
                               const std::optional<std::tm>& banner_moment,
                               LineBreakChoice line_breaks = LineBreakChoice::kCrLf,
                               unsigned threads = 1);

/// True when the file `source`, beautified without banner, would change: WouldChange of its
/// bytes and that result. Only reads. Throws "Cannot open file NAME".
[[nodiscard]] bool BeautifyingChanges(const std::string& source, const TBeautifySettings& settings,
                                      LineBreakChoice line_breaks);

/// Calls `work(i)` for every i below `count` on up to `jobs` threads (as many as the system
/// gives; when it gives none, the calling thread does each work before its report), and
/// `report(i)` on the calling thread for every i in ascending order, each as soon as
/// `work(i)` and every earlier report are done. Everything `work(i)` wrote is visible to
/// `report(i)`. When `report` returns false no further work starts and the run ends once the
/// work under way is done. At most a few items per thread run ahead of the report, so the
/// results waiting to be reported stay few. `work` must not throw; an exception from
/// `report` ends the run (after the work under way) and leaves RunInOrder.
void RunInOrder(std::size_t count, unsigned jobs, const std::function<void(std::size_t)>& work,
                const std::function<bool(std::size_t)>& report);

}  // namespace quillmark
