// A beautify run over a whole text with every stage on each line before the next line, its
// result written out in blocks as it is made: the same rules as BeautifyLines, for front
// ends that show no progress between stages. A run can also be cut into stretches of lines
// that are worked on apart (on several threads) and joined by a cheap pass in between: what
// a stretch does to the levels and the quote state does not depend on where they stand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/classic/line_rules.h"
#include "engine/settings.h"

namespace quillmark {

/// Where a run puts its result: called with the next bytes, in order.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  /// Takes the next bytes of the result; an exception ends the run.
  virtual void Write(std::string_view bytes) = 0;
};

/// A ByteSink that keeps everything in one string.
class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

/// What a stretch of lines does, found without knowing the levels it starts at: the sums of
/// its level changes, whether it holds an odd number of quotes, and each line's effect.
struct StretchSurvey {
  std::int64_t html_change = 0;
  std::int64_t script_change = 0;
  bool odd_quotes = false;
  std::vector<std::uint8_t> effects;  ///< one per line, packed
};

/// One run over `text`: the lines a line list cuts it into (at CR LF, lone CR and lone LF,
/// up to its first NUL), beautified as BeautifyLines does it, each followed by `line_break`,
/// by either rule set. The unit, the toggles and the lists of `settings` are read when the
/// run is made; the lists must outlive it unchanged. `text` must too.
///
/// The structured rules pair constructs over the whole text before any margin is known: a
/// structured run scans and pairs every line when it is made, keeping the constructs of the
/// text but none of its lines, and its result is then written line by line like a classic
/// one. Only a classic run cuts into stretches.
class TextRun {
 public:
  TextRun(std::string_view text, const TBeautifySettings& settings,
          std::string_view line_break = "\r\n");
  /// The run keeps references to the settings' lists: a temporary record would be gone.
  TextRun(std::string_view text, TBeautifySettings&& settings,
          std::string_view line_break = "\r\n") = delete;
  ~TextRun();
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  /// True when the run can be cut into stretches (Survey, CarryPast, Write): the classic
  /// rules.
  [[nodiscard]] bool CutsIntoStretches() const { return structured_ == nullptr; }

  /// The text up to its first NUL.
  [[nodiscard]] std::string_view Text() const { return text_; }

  /// The whole result, written to `sink` in blocks of about `block_bytes`.
  void WriteAll(ByteSink& sink, std::size_t block_bytes = std::size_t{1} << 18) const;

  /// Where the line that holds byte `at` (or begins there) ends, its break included: the
  /// start of the next line, or the text's end. A stretch begins at 0 or at such a place.
  [[nodiscard]] std::size_t NextLineStart(std::size_t at) const;

  /// The effects of the lines from `begin` to `end` (both line starts, or `end` the text's
  /// end) and what they sum to.
  void Survey(std::size_t begin, std::size_t end, StretchSurvey& survey) const;

  /// The carry in front of the first line.
  [[nodiscard]] LineCarry StartCarry() const;

  /// The carry in front of the line at `end`, from the carry in front of the line at
  /// `begin` and the survey of the lines between.
  [[nodiscard]] LineCarry CarryPast(const LineCarry& carry, const StretchSurvey& survey,
                                    std::size_t end) const;

  /// The result of the lines from `begin` to `end`, starting with `carry`, appended to
  /// `block`; whenever `block` reaches `block_bytes` it goes to `sink` and is emptied (what
  /// is left at the end stays in it). With `survey` (of the same lines) the lines are not
  /// classified again.
  void Write(std::size_t begin, std::size_t end, LineCarry carry, const StretchSurvey* survey,
             std::string& block, ByteSink& sink, std::size_t block_bytes) const;

 private:
  [[nodiscard]] bool InScriptAt(std::size_t line_start) const;
  void WriteStructured(ByteSink& sink, std::size_t block_bytes) const;

  struct Structured;

  std::string_view text_;
  std::string line_break_;
  RunState run_;
  LineRules rules_;
  bool holds_opener_ = false;
  std::size_t first_opener_ = 0;  ///< start of the first line holding "<%", when there is one
  std::unique_ptr<Structured> structured_;
};

}  // namespace quillmark
