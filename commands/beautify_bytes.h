// The one way a text's bytes become a beautified result, shared by both front ends.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "progress.h"
#include "settings.h"

/// The UTF-8 byte-order mark, kept in front of the banner when a text begins with it.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

/// The beautified form of `bytes`: the text up to the first NUL cut into lines, run through
/// BeautifyLines, headed by the banner for `banner_moment` (none when it is empty), every
/// line followed by CR LF. A leading UTF-8 byte-order mark stays the very first thing.
[[nodiscard]] std::string BeautifyBytes(std::string_view bytes, const TBeautifySettings& settings,
                                        TBeautifyProgress& progress,
                                        const std::optional<std::tm>& banner_moment);
