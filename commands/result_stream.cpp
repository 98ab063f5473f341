// A result in blocks.
#include "commands/result_stream.h"

#include <string>

#include "commands/banner.h"
#include "commands/encoding.h"
#include "commands/parallel_run.h"
#include "engine/line_cut.h"
#include "engine/rule_set_traits.h"
#include "engine/text_bytes.h"

namespace quillmark {

namespace {

std::string_view BreakText(LineBreak line_break) {
  switch (line_break) {
    case LineBreak::kLf:
      return "\n";
    case LineBreak::kCr:
      return "\r";
    case LineBreak::kOwn:
      return {};  // the engine's word for "each line its own"
    case LineBreak::kCrLf:
      break;
  }
  return "\r\n";
}

// Puts the banner in front of what passes through: in place of the first line when that
// line is the banner of an earlier run, else in front of it. Only the first line is held,
// until its break has come. With each line's own break (`line_break` empty), the banner
// ends as the first line does: a banner in its place takes its break (none when the line
// had none), a banner in front of it the same break, or CR LF when it had none.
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
    Stamp(false);
  }

  // The end of the result: a text without lines gets the banner alone, and a first line
  // without a break is complete now.
  void Finish() {
    if (!stamped_) Stamp(true);
  }

 private:
  // The first line's end and its break in what is held; `end` npos while it has not come.
  struct FirstBreak {
    std::size_t end = std::string::npos;
    std::string_view text;
  };

  FirstBreak Find(bool at_end) const {
    const std::string_view held = first_;
    if (!line_break_.empty()) {
      // A line holds no CR and no LF, so the first break ends the first line.
      return {held.find(line_break_), line_break_};
    }
    const TextLine first = FirstLine(held);
    const std::size_t end = first.line.size();
    // Until the end, a line without a break may go on, and a CR at the end of what came so
    // far may be the first half of a CR LF.
    const bool may_go_on =
        first.line_break.empty() || (first.line_break == "\r" && end + 1 == held.size());
    if (may_go_on && !at_end) return {};
    return {end, first.line_break};
  }

  void Stamp(bool at_end) {
    const FirstBreak first = Find(at_end);
    if (first.end == std::string::npos && !at_end) return;
    const std::string_view held = first_;
    const bool has_line = first.end != std::string::npos && !held.empty();
    std::string out = banner_;
    if (has_line && IsEarlierBanner(held.substr(0, first.end))) {
      out.append(held.substr(first.end));
    } else {
      out.append(first.text.empty() ? std::string_view(kCrLf) : first.text);
      out.append(held);
    }
    stamped_ = true;
    std::string().swap(first_);
    sink_.Write(out);
  }

  static constexpr std::string_view kCrLf = "\r\n";

  ByteSink& sink_;
  std::string banner_;
  std::string_view line_break_;
  std::string first_;
  bool stamped_ = false;
};

}  // namespace

void WriteResult(std::string_view bytes, const TBeautifySettings& settings,
                 const std::optional<std::tm>& banner_moment, LineBreak line_break, ByteSink& sink,
                 unsigned threads, std::vector<UnmatchedConstruct>* unmatched) {
  // The byte-order mark holds neither a NUL nor a word mark.
  const RunThreads tasks(threads);
  WriteResult(LookAtBytes(bytes, &tasks, TraitsOf(settings.rules).marked_byte), settings,
              banner_moment, line_break, sink, threads, unmatched);
}

void WriteResult(TextBytes bytes, const TBeautifySettings& settings,
                 const std::optional<std::tm>& banner_moment, LineBreak line_break, ByteSink& sink,
                 unsigned threads, std::vector<UnmatchedConstruct>* unmatched) {
  const std::string_view break_text = BreakText(line_break);
  if (TakeByteOrderMark(bytes.text)) sink.Write(kUtf8Bom);
  const RunThreads tasks(threads);
  const TextRun run(bytes, settings, break_text, &tasks, unmatched != nullptr);
  if (!banner_moment) {
    WriteTextRun(run, sink, threads);
  } else {
    BannerSink banner(sink, BannerLine(*banner_moment), break_text);
    WriteTextRun(run, banner, threads);
    banner.Finish();
  }
  if (unmatched != nullptr) *unmatched = run.Unmatched();
}

std::string BeautifyStreamed(std::string_view text, const TBeautifySettings& settings,
                             const std::optional<std::tm>& banner_moment,
                             LineBreakChoice line_breaks,
                             std::vector<UnmatchedConstruct>* unmatched) {
  StringSink result;
  result.text.reserve(text.size() + text.size() / 8 + 256);
  WriteResult(text, settings, banner_moment, ChosenLineBreak(line_breaks), result, 1, unmatched);
  return std::move(result.text);
}

}  // namespace quillmark
