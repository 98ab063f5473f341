// The earlier-banner test.
#include "engine/earlier_banner.h"

#include "engine/text.h"

namespace quillmark {

namespace {

std::string_view WithoutLeadingBlanks(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos ? std::string_view() : line.substr(first);
}

}  // namespace

bool IsEarlierBanner(std::string_view line) {
  if (line.find(BannerMarker) == std::string_view::npos) return false;
  std::string_view text = WithoutLeadingBlanks(line);
  if (text.starts_with(kUtf8Bom)) text = WithoutLeadingBlanks(text.substr(kUtf8Bom.size()));
  const std::size_t last = text.find_last_not_of(" \t");
  if (last == std::string_view::npos) return false;
  text = text.substr(0, last + 1);
  constexpr std::string_view kOpen = "<!--";
  constexpr std::string_view kClose = "-->";
  if (!text.starts_with(kOpen)) return false;
  // Code after a comment that closes early ("<!-- x --><% ... %>") must not go with it.
  const std::size_t close = text.find(kClose, kOpen.size());
  return close != std::string_view::npos && close + kClose.size() == text.size();
}

}  // namespace quillmark
