// Bytes in, beautified bytes out.
#include "commands/beautify_bytes.h"

#include "commands/banner.h"
#include "commands/encoding.h"
#include "engine/staged_driver.h"

namespace quillmark {

std::string RefusalOf(std::string_view name, std::string_view bytes) {
  if (bytes.find('\0') == std::string_view::npos) return {};
  const std::string_view wide = WideEncodingName(bytes);
  std::string message(name);
  if (!wide.empty()) {
    message += " is ";
    message += wide;
    message += " text; save it as UTF-8 or ANSI to beautify it";
  } else {
    message += " holds a NUL byte; only text is beautified";
  }
  return message;
}

WorkingText ToWorkingText(std::string_view bytes) {
  WorkingText text;
  text.byte_order_mark = TakeByteOrderMark(bytes);
  text.lines.SetText(bytes);
  return text;
}

std::string StampResult(WorkingText& text, const std::optional<std::tm>& banner_moment) {
  if (banner_moment) StampBanner(text.lines, BannerLine(*banner_moment));
  if (!text.byte_order_mark) return text.lines.Text();
  std::string result(kUtf8Bom);
  result += text.lines.Text();
  return result;
}

std::string BeautifyStaged(std::string_view bytes, const TBeautifySettings& settings,
                           TBeautifyProgress& progress,
                           const std::optional<std::tm>& banner_moment) {
  WorkingText text = ToWorkingText(bytes);
  BeautifyLines(text.lines, settings, progress);
  return StampResult(text, banner_moment);
}

}  // namespace quillmark
