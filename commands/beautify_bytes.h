// The one way a text's bytes become a beautified result, shared by both front ends: as one
// call, or as the steps around the engine for a caller that runs the engine itself.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/settings.h"

namespace quillmark {

/// Why the bytes of `name` are not beautified, or empty when they may be. A NUL byte would
/// end the engine's text and lose everything after it, so input that holds one is refused:
/// "NAME is UTF-16 text; save it as UTF-8 or ANSI to beautify it" when it begins with a
/// UTF-16 byte-order mark, the same with UTF-32 for a UTF-32 one, else "NAME holds a NUL
/// byte; only text is beautified".
[[nodiscard]] std::string RefusalOf(std::string_view name, std::string_view bytes);

/// A text on its way through the engine: its lines, and whether a UTF-8 byte-order mark was
/// taken off its front.
struct WorkingText {
  TLineList lines;
  bool byte_order_mark = false;
};

/// `bytes` ready for the engine: a leading UTF-8 byte-order mark taken aside
/// (TakeByteOrderMark), the rest up to the first NUL cut into lines.
[[nodiscard]] WorkingText ToWorkingText(std::string_view bytes);

/// The result of a working text the engine has run over: the banner for `banner_moment`
/// stamped on its lines (none when it is empty), the byte-order mark first when the text had
/// one, every line followed by CR LF.
[[nodiscard]] std::string StampResult(WorkingText& text,
                                      const std::optional<std::tm>& banner_moment);

/// The beautified form of `bytes` by the staged driver: WorkingText, BeautifyLines over its
/// lines (reporting to `progress`), StampResult.
[[nodiscard]] std::string BeautifyStaged(std::string_view bytes, const TBeautifySettings& settings,
                                         TBeautifyProgress& progress,
                                         const std::optional<std::tm>& banner_moment);

}  // namespace quillmark
