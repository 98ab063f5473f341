// The banner comment: its moment, its date and time text and its four pieces.
#include "commands/banner.h"

#include <array>
#include <cerrno>
#include <cstdlib>

#include "commands/version.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace quillmark {

namespace {

// SOURCE_DATE_EPOCH as a count of seconds, or false when it is unset or not a number.
bool FixedMoment(std::time_t& seconds) {
  const char* value = std::getenv("SOURCE_DATE_EPOCH");
  if (value == nullptr || *value == '\0') return false;
  char* end = nullptr;
  errno = 0;
  const long long parsed = std::strtoll(value, &end, 10);
  if (errno != 0 || *end != '\0' || parsed < 0) return false;
  seconds = static_cast<std::time_t>(parsed);
  return true;
}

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

std::tm BannerMoment() {
  std::time_t seconds = 0;
  std::tm moment{};
  // A moment too far out to be a calendar date counts as no fixed moment at all.
  if (FixedMoment(seconds)) {
#ifdef _WIN32
    if (gmtime_s(&moment, &seconds) == 0) return moment;
#else
    if (gmtime_r(&seconds, &moment) != nullptr) return moment;
#endif
  }
  seconds = std::time(nullptr);
#ifdef _WIN32
  localtime_s(&moment, &seconds);
#else
  localtime_r(&seconds, &moment);
#endif
  return moment;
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

}  // namespace quillmark
