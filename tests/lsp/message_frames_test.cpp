// The framing of messages: whole, in pieces, and after bytes that are no message.
#include "lsp/message_frames.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmark {
namespace {

// What a reader gives for `bytes`, fed `piece` bytes at a time: each message's body, or
// "<too large>" and "<no length>".
std::vector<std::string> FramesOf(std::string_view bytes, std::size_t piece,
                                  std::size_t largest = 16) {
  FrameReader reader(largest);
  std::vector<std::string> frames;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    reader.Feed(bytes.substr(at, piece));
    while (std::optional<Frame> frame = reader.Next()) {
      switch (frame->kind) {
        case Frame::Kind::kMessage:
          frames.push_back(frame->body);
          break;
        case Frame::Kind::kTooLarge:
          frames.push_back("<too large>");
          break;
        case Frame::Kind::kNoLength:
          frames.push_back("<no length>");
          break;
      }
    }
  }
  return frames;
}

struct FrameCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> frames;
};

TEST(MessageFrames, Cut) {
  const std::vector<FrameCase> cases = {
      {"two messages", Framed("{}") + Framed("[1,2]"), {"{}", "[1,2]"}},
      {"another header, any letter case",
       "Content-Type: application/vscode-jsonrpc; charset=utf-8\r\ncontent-LENGTH: 2\r\n\r\n{}",
       {"{}"}},
      {"a body with a header's end inside it", Framed("\r\n\r\n") + Framed("1"), {"\r\n\r\n", "1"}},
      {"a length too short leaves bytes before the next header",
       "Content-Length: 3\r\n\r\n{\"a\":1}" + Framed("2"),
       {"{\"a", "2"}},
      {"a header without a length", "Content-Type: x\r\n\r\n" + Framed("3"), {"<no length>", "3"}},
      {"a length that is no number",
       "Content-Length: many\r\n\r\n" + Framed("4"),
       {"<no length>", "4"}},
      {"a message longer than the largest is skipped whole",
       Framed(std::string(40, 'x')) + Framed("5"),
       {"<too large>", "5"}},
      {"an empty body", Framed(""), {""}},
  };
  for (const FrameCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.bytes.size()}) {
      SCOPED_TRACE(piece);
      EXPECT_EQ(FramesOf(c.bytes, piece), c.frames);
    }
  }
}

TEST(MessageFrames, BytesWithoutAHeaderEndAreDropped) {
  const std::string garbage(70 * 1024, 'g');
  EXPECT_EQ(FramesOf(garbage + Framed("6"), 4096), (std::vector<std::string>{"<no length>", "6"}));
}

TEST(MessageFrames, Framed) { EXPECT_EQ(Framed("{}"), "Content-Length: 2\r\n\r\n{}"); }

}  // namespace
}  // namespace quillmark
