// The test every front end and both rule sets share for a banner that an earlier run put on
// top of a text, so that a new banner takes its place instead of piling up on it.
#pragma once

#include <string_view>

namespace quillmark {

/// What every banner holds, in this letter case.
inline constexpr std::string_view BannerMarker = "Quillmark V";

/// True when `line` (a text's first line, without its break) is a banner of an earlier run:
/// it holds `BannerMarker` and is one HTML comment: after its leading blanks and tabs (and a
/// UTF-8 byte-order mark among them) it begins with "<!--", the comment's first "-->" comes
/// last, and only blanks and tabs follow. Any other line, code among it, is no banner.
[[nodiscard]] bool IsEarlierBanner(std::string_view line);

}  // namespace quillmark
