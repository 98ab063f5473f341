// The one banner moment of the tests, the benchmarks and the fuzz targets, so that their
// results agree with each other byte for byte: 23 December 2026, 04:26:40 UTC.
#pragma once

#include <ctime>

namespace quillmark::fixed_moment {

/// SOURCE_DATE_EPOCH of the moment, for the command line.
inline constexpr const char* kEpoch = "1798000000";

/// The moment as the command line reads kEpoch (commands' UtcMomentOf gives the same).
[[nodiscard]] inline std::tm Moment() {
  std::tm moment{};
  moment.tm_year = 2026 - 1900;
  moment.tm_mon = 11;
  moment.tm_mday = 23;
  moment.tm_hour = 4;
  moment.tm_min = 26;
  moment.tm_sec = 40;
  moment.tm_wday = 3;
  moment.tm_yday = 356;
  return moment;
}

}  // namespace quillmark::fixed_moment
