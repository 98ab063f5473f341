// The banner comment: its moment, its date and time text and its four pieces.
#include "commands/banner.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include "commands/version.h"
#include "engine/text.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmark {

namespace {

#ifdef _WIN32
std::string WindowsFormat(const std::tm& moment, bool date) {
  SYSTEMTIME st{};
  st.wYear = static_cast<WORD>(moment.tm_year + 1900);
  st.wMonth = static_cast<WORD>(moment.tm_mon + 1);
  st.wDay = static_cast<WORD>(moment.tm_mday);
  st.wDayOfWeek = static_cast<WORD>(moment.tm_wday);
  st.wHour = static_cast<WORD>(moment.tm_hour);
  st.wMinute = static_cast<WORD>(moment.tm_min);
  st.wSecond = static_cast<WORD>(moment.tm_sec);
  std::array<char, 128> buffer{};
  const int written = date ? GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &st, nullptr,
                                            buffer.data(), static_cast<int>(buffer.size()))
                           : GetTimeFormatA(LOCALE_USER_DEFAULT, 0, &st, nullptr, buffer.data(),
                                            static_cast<int>(buffer.size()));
  return written > 0 ? std::string(buffer.data()) : std::string();
}
#else
std::string Format(const std::tm& moment, const char* format) {
  std::array<char, 128> buffer{};
  const std::size_t written = std::strftime(buffer.data(), buffer.size(), format, &moment);
  return std::string(buffer.data(), written);
}
#endif

std::string ShortDate(const std::tm& moment) {
#ifdef _WIN32
  return WindowsFormat(moment, true);
#else
  return Format(moment, "%x");
#endif
}

std::string LongTime(const std::tm& moment) {
#ifdef _WIN32
  return WindowsFormat(moment, false);
#else
  return Format(moment, "%X");
#endif
}

}  // namespace

std::tm LocalTimeNow() {
  const std::time_t seconds = std::time(nullptr);
  std::tm moment{};
#ifdef _WIN32
  localtime_s(&moment, &seconds);
#else
  localtime_r(&seconds, &moment);
#endif
  return moment;
}

std::optional<std::tm> UtcMoment(long long seconds) {
  if (seconds < 0) return std::nullopt;
  const auto time = static_cast<std::time_t>(seconds);
  std::tm moment{};
#ifdef _WIN32
  if (gmtime_s(&moment, &time) == 0) return moment;
#else
  if (gmtime_r(&time, &moment) != nullptr) return moment;
#endif
  return std::nullopt;
}

std::optional<std::tm> UtcMomentOf(std::string_view text) {
  // Digits only: strtoll alone would also take leading blanks, a sign and "-0".
  if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) {
    return std::nullopt;
  }
  const std::string value(text);
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(value.c_str(), &end, 10);
  if (errno != 0 || *end != '\0') return std::nullopt;
  return UtcMoment(parsed);
}

std::string BannerDateTime(const std::tm& moment) {
  std::string text = ShortDate(moment);
  if (moment.tm_hour != 0 || moment.tm_min != 0 || moment.tm_sec != 0) {
    text += ' ';
    text += LongTime(moment);
  }
  return text;
}

std::string BannerLine(const std::tm& moment) {
  std::string line = "<!--'Code beautified ";
  line += BannerDateTime(moment);
  line += " by Quillmark V" QUILLMARK_SHORT_VERSION "  ";
  line += kBannerNotice;
  line += "-->";
  return line;
}

void StampBanner(TLineList& lines, std::string_view banner) {
  if (lines.Count() > 0 && IsEarlierBanner(lines.View(0))) {
    lines.Put(0, banner);
  } else {
    lines.Insert(0, banner);
  }
}

}  // namespace quillmark
