// Cutting the client's bytes into messages, and framing the server's.
#include "lsp/message_frames.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quillmark {

namespace {

// A header block without an end this long is no header; what it held is dropped.
constexpr std::size_t kLongestHeader = 64 * 1024;
constexpr std::string_view kHeaderEnd = "\r\n\r\n";
constexpr std::string_view kLengthName = "content-length:";

// The value of the last Content-Length line of `header`; none when it has none or its
// value is no count.
std::optional<std::size_t> ContentLength(std::string_view header) {
  std::string lower(header);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  const std::size_t name = lower.rfind(kLengthName);
  if (name == std::string::npos) return std::nullopt;
  std::size_t at = name + kLengthName.size();
  while (at < header.size() && (header[at] == ' ' || header[at] == '\t')) ++at;
  std::size_t length = 0;
  const char* end = header.data() + header.size();
  const auto [stop, error] = std::from_chars(header.data() + at, end, length);
  if (error != std::errc() || stop == header.data() + at) return std::nullopt;
  if (stop != end && *stop != '\r' && *stop != '\n' && *stop != ' ' && *stop != '\t') {
    return std::nullopt;
  }
  return length;
}

}  // namespace

void FrameReader::Feed(std::string_view bytes) {
  const std::size_t dropped = std::min(skip_, bytes.size());
  skip_ -= dropped;
  buffer_.append(bytes.substr(dropped));
}

std::optional<Frame> FrameReader::Next() {
  if (skip_ > 0) {
    const std::size_t dropped = std::min(skip_, buffer_.size());
    buffer_.erase(0, dropped);
    skip_ -= dropped;
    if (skip_ > 0) return std::nullopt;
  }
  if (!in_body_) {
    const std::size_t end = buffer_.find(kHeaderEnd);
    if (end == std::string::npos) {
      if (buffer_.size() > kLongestHeader) {
        buffer_.erase(0, buffer_.size() - kHeaderEnd.size());
        return Frame{Frame::Kind::kNoLength, {}};
      }
      return std::nullopt;
    }
    const std::optional<std::size_t> length =
        ContentLength(std::string_view(buffer_).substr(0, end));
    buffer_.erase(0, end + kHeaderEnd.size());
    if (!length) return Frame{Frame::Kind::kNoLength, {}};
    if (*length > largest_) {
      skip_ = *length;
      return Frame{Frame::Kind::kTooLarge, {}};
    }
    body_length_ = *length;
    in_body_ = true;
  }
  if (buffer_.size() < body_length_) return std::nullopt;
  in_body_ = false;
  Frame frame{Frame::Kind::kMessage, buffer_.substr(0, body_length_)};
  buffer_.erase(0, body_length_);
  return frame;
}

std::string Framed(std::string_view body) {
  std::string framed = "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  framed.append(body);
  return framed;
}

}  // namespace quillmark
