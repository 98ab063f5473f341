// The banner comment that heads every beautified result, and the rule that stamps it.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/earlier_banner.h"
#include "engine/line_list.h"

namespace quillmark {

/// The maker's home page, named in the banner and opened by the about box.
inline constexpr std::string_view kHomePage = "https://orven.example/quillmark";

/// The maker's notice and home page as the banner carries them, on one line.
inline constexpr std::string_view kBannerNotice = "(c) 2026 Orven, https://orven.example/quillmark";

/// The local time now: the moment a banner is built for, unless a front end fixes one.
[[nodiscard]] std::tm LocalTimeNow();

/// The moment `seconds` after 1970-01-01 00:00:00 UTC, in UTC; none when it is before that
/// or so far out that no calendar date holds it.
[[nodiscard]] std::optional<std::tm> UtcMoment(long long seconds);

/// The moment `text` stands for when it is a plain decimal count of seconds, digits alone
/// (UtcMoment); none when it is empty, holds anything else (a blank, a sign) or is no
/// calendar date.
[[nodiscard]] std::optional<std::tm> UtcMomentOf(std::string_view text);

/// Where a front end gets the moment of each banner it builds: LocalTimeNow, or a fixed
/// moment in tests.
using Clock = std::function<std::tm()>;

/// `moment` as the banner shows it: the date in the user's short date format, then a blank
/// and the time in the user's long time format, the time left out at exactly midnight.
[[nodiscard]] std::string BannerDateTime(const std::tm& moment);

/// "<!--'Code beautified ", the date and time, " by Quillmark V1.5  ", the notice, "-->".
[[nodiscard]] std::string BannerLine(const std::tm& moment);

/// Puts `banner` on line 0 of `lines`: replaces line 0 when it is an earlier banner
/// (IsEarlierBanner), else inserts it in front of every line (an empty list included). Called on
/// the working list after the engine's run (StampResult), so that the editor and the files are
/// given the result with its banner whole, or not at all.
void StampBanner(TLineList& lines, std::string_view banner);

}  // namespace quillmark
