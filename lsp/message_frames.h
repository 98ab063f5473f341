// The protocol's framing: each message a header block ("Content-Length: N", a blank line)
// and N bytes of JSON after it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

/// The largest message body taken: a document of this size is larger than any page an
/// editor holds for long, and a longer one is skipped without being kept in memory.
inline constexpr std::size_t kLargestMessage = std::size_t{64} << 20;

/// What the byte stream gave next.
struct Frame {
  enum class Kind {
    kMessage,   ///< `body` holds a message's bytes
    kTooLarge,  ///< a message longer than the largest taken; its bytes are skipped
    kNoLength,  ///< a header block without a Content-Length; it is skipped
  } kind = Kind::kMessage;
  std::string body;
};

/// Cuts the bytes read from the client into messages. A header block that holds other
/// bytes before its Content-Length line (what a wrong length of the message before leaves)
/// still gives its message: the last Content-Length of a block counts.
class FrameReader {
 public:
  /// `largest`: the longest body kept; a longer one is skipped as it comes.
  explicit FrameReader(std::size_t largest = kLargestMessage) : largest_(largest) {}

  /// Takes the next bytes of the stream.
  void Feed(std::string_view bytes);

  /// The next whole frame the bytes fed so far hold; none until one is complete.
  [[nodiscard]] std::optional<Frame> Next();

 private:
  std::size_t largest_;
  std::string buffer_;
  std::size_t body_length_ = 0;  // of the message whose header was read, while in_body_
  bool in_body_ = false;
  std::size_t skip_ = 0;  // bytes of a message too large, still to be dropped
};

/// `body` with its header block in front, ready to be written.
[[nodiscard]] std::string Framed(std::string_view body);

}  // namespace quillmark
