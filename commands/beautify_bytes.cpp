// Bytes in, beautified bytes out.
#include "beautify_bytes.h"

#include "banner.h"
#include "line_list.h"
#include "pipeline.h"

std::string BeautifyBytes(std::string_view bytes, const TBeautifySettings& settings,
                          TBeautifyProgress& progress,
                          const std::optional<std::tm>& banner_moment) {
  const bool has_bom = bytes.starts_with(kUtf8Bom);
  if (has_bom) bytes.remove_prefix(kUtf8Bom.size());
  TLineList lines;
  lines.SetText(bytes);
  BeautifyLines(lines, settings, progress);
  if (banner_moment) StampBanner(lines, BannerLine(*banner_moment));
  if (!has_bom) return lines.Text();
  std::string result(kUtf8Bom);
  result += lines.Text();
  return result;
}
