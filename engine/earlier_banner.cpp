// The earlier-banner test.
#include "engine/earlier_banner.h"

#include "engine/text.h"

namespace quillmark {

bool IsEarlierBanner(std::string_view line) {
  if (line.find(BannerMarker) == std::string_view::npos) return false;
  std::string_view text = WithoutMargin(line);
  if (text.starts_with(kUtf8Bom)) text = WithoutMargin(text.substr(kUtf8Bom.size()));
  constexpr std::string_view kOpen = "<!--";
  constexpr std::string_view kClose = "-->";
  if (!text.starts_with(kOpen)) return false;
  // Code after a comment that closes early ("<!-- x --><% ... %>") must not go with it.
  const std::size_t close = text.find(kClose, kOpen.size());
  return close != std::string_view::npos && close + kClose.size() == text.size();
}

}  // namespace quillmark
