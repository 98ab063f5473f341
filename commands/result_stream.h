// A result written out as it is made: the byte-order mark, the banner and the beautified
// lines, in blocks.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/line_breaks.h"
#include "commands/unmatched_constructs.h"
#include "engine/settings.h"
#include "engine/streaming_driver.h"
#include "engine/text_bytes.h"

namespace quillmark {

/// Writes to `sink` the bytes BeautifyStreamed gives for `bytes` with the banner for
/// `banner_moment` (none when it is empty), every line ending in `line_break` (with kOwn,
/// in the break it has in `bytes`, the banner line in that of the first line), as they are
/// made: the byte-order mark and the banner first, then the lines in blocks. Up to `threads`
/// threads on a long text. An exception of the sink ends the run and passes on; what went
/// out before it stays out. With `unmatched`, the run's unmatched constructs go there
/// (UnmatchedConstructsOf, found by the run's own scan; none under rules that pair nothing).
void WriteResult(std::string_view bytes, const TBeautifySettings& settings,
                 const std::optional<std::tm>& banner_moment, LineBreak line_break, ByteSink& sink,
                 unsigned threads, std::vector<UnmatchedConstruct>* unmatched = nullptr);

/// `WriteResult(bytes.text, ...)` of a text whose bytes were looked at already: `bytes` as
/// LookAtBytes gives them for the marked byte of the rules `settings` choose.
void WriteResult(TextBytes bytes, const TBeautifySettings& settings,
                 const std::optional<std::tm>& banner_moment, LineBreak line_break, ByteSink& sink,
                 unsigned threads, std::vector<UnmatchedConstruct>* unmatched = nullptr);

/// The result the bytes `text` beautify to by the streaming driver on one thread
/// (WriteResult): the lines BeautifyStaged gives, with the banner for `banner_moment` (none
/// when it is empty), ending as `line_breaks` asks.
[[nodiscard]] std::string BeautifyStreamed(std::string_view text, const TBeautifySettings& settings,
                                           const std::optional<std::tm>& banner_moment,
                                           LineBreakChoice line_breaks = LineBreakChoice::kCrLf,
                                           std::vector<UnmatchedConstruct>* unmatched = nullptr);

}  // namespace quillmark
