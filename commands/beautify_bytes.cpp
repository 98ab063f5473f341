// Bytes in, beautified bytes out.
#include "beautify_bytes.h"

#include "banner.h"
#include "pipeline.h"

TWorkingText WorkingText(std::string_view bytes) {
  TWorkingText text;
  text.byte_order_mark = bytes.starts_with(kUtf8Bom);
  if (text.byte_order_mark) bytes.remove_prefix(kUtf8Bom.size());
  text.lines.SetText(bytes);
  return text;
}

std::string ResultBytes(TWorkingText& text, const std::optional<std::tm>& banner_moment) {
  if (banner_moment) StampBanner(text.lines, BannerLine(*banner_moment));
  if (!text.byte_order_mark) return text.lines.Text();
  std::string result(kUtf8Bom);
  result += text.lines.Text();
  return result;
}

std::string BeautifyBytes(std::string_view bytes, const TBeautifySettings& settings,
                          TBeautifyProgress& progress,
                          const std::optional<std::tm>& banner_moment) {
  TWorkingText text = WorkingText(bytes);
  BeautifyLines(text.lines, settings, progress);
  return ResultBytes(text, banner_moment);
}
