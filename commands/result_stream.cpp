// A result in blocks.
#include "commands/result_stream.h"

#include <string>

#include "commands/banner.h"
#include "commands/encoding.h"
#include "commands/parallel_run.h"

namespace quillmark {

namespace {

std::string_view BreakText(LineBreak line_break) {
  switch (line_break) {
    case LineBreak::kLf:
      return "\n";
    case LineBreak::kCr:
      return "\r";
    case LineBreak::kCrLf:
      break;
  }
  return "\r\n";
}

// Puts the banner in front of what passes through: in place of the first line when that
// line is the banner of an earlier run, else in front of it. Only the first line is held,
// until its break has come.
class BannerSink final : public ByteSink {
 public:
  BannerSink(ByteSink& sink, std::string banner, std::string_view line_break)
      : sink_(sink), banner_(std::move(banner)), line_break_(line_break) {}

  void Write(std::string_view bytes) override {
    if (stamped_) {
      sink_.Write(bytes);
      return;
    }
    first_.append(bytes);
    // A line holds no CR and no LF, so the first break ends the first line.
    const std::size_t end = first_.find(line_break_);
    if (end == std::string::npos) return;
    const bool replaces = IsEarlierBanner(std::string_view(first_).substr(0, end));
    std::string out = banner_;
    if (replaces) {
      out.append(first_, end);
    } else {
      out.append(line_break_);
      out.append(first_);
    }
    stamped_ = true;
    std::string().swap(first_);
    sink_.Write(out);
  }

  // A text without lines gets the banner alone.
  void Finish() {
    if (stamped_) return;
    std::string out = banner_;
    out.append(line_break_);
    stamped_ = true;
    sink_.Write(out);
  }

 private:
  ByteSink& sink_;
  std::string banner_;
  std::string_view line_break_;
  std::string first_;
  bool stamped_ = false;
};

}  // namespace

void WriteResult(std::string_view bytes, const TBeautifySettings& settings,
                 const std::optional<std::tm>& banner_moment, LineBreak line_break, ByteSink& sink,
                 unsigned threads) {
  const std::string_view break_text = BreakText(line_break);
  if (TakeByteOrderMark(bytes)) sink.Write(kUtf8Bom);
  const TextRun run(bytes, settings, break_text);
  if (!banner_moment) {
    WriteTextRun(run, sink, threads);
    return;
  }
  BannerSink banner(sink, BannerLine(*banner_moment), break_text);
  WriteTextRun(run, banner, threads);
  banner.Finish();
}

}  // namespace quillmark
