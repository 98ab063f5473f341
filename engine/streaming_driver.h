// The streaming driver: a run of either rule set over a whole text with every step on each
// line before the next line, its result written out in blocks as it is made, for front ends
// that show no progress between stages. A run of a rule set that can be cut into stretches
// of lines can also be worked on in stretches apart (on several threads): each stretch
// surveyed on its own, the surveys joined by a cheap pass in order, then each stretch
// written on its own.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_cut.h"
#include "engine/rule_set.h"
#include "engine/settings.h"
#include "engine/text_bytes.h"
#include "engine/unmatched_construct.h"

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

/// A run's text cut at line starts into stretches that are worked on apart, in three steps:
/// Survey of every stretch (in any order, distinct stretches on any threads at once), Join
/// once, then Write of every stretch (likewise). Keeps a reference to its run.
class Stretches {
 public:
  class Work;
  explicit Stretches(std::unique_ptr<Work> work);
  ~Stretches();
  Stretches(Stretches&&) noexcept;
  Stretches& operator=(Stretches&&) noexcept;

  /// Number of stretches, at least 1.
  [[nodiscard]] std::size_t Count() const;

  /// Bytes of the text that stretch `k` covers.
  [[nodiscard]] std::size_t Bytes(std::size_t k) const;

  /// What the lines of stretch `k` do, found without knowing what stands before them.
  void Survey(std::size_t k);

  /// What each stretch starts with, from the surveys of the stretches before it.
  void Join();

  /// The result of stretch `k` appended to `block`; whenever `block` reaches `block_bytes`
  /// it goes to `sink` and is emptied (what is left at the end stays in it). Frees what the
  /// survey kept of the stretch. With `use_survey` false the lines' effects are found again
  /// instead of taken from the survey (the same result).
  void Write(std::size_t k, std::string& block, ByteSink& sink, std::size_t block_bytes,
             bool use_survey = true);

 private:
  std::unique_ptr<Work> work_;
};

/// Where a text is cut into about `count` stretches of like size: 0, then line starts (after
/// any break: CR LF, lone CR or lone LF) in ascending order, then the text's end. One
/// stretch when `count` is below 2 or no line begins past the first stretch's goal. Time is
/// linear in the text's length.
[[nodiscard]] std::vector<std::size_t> StretchStarts(std::string_view text, std::size_t count);

/// One run over `text`: the lines it is cut into (at CR LF, lone CR and lone LF, up to its
/// first NUL), beautified as BeautifyLines does it by the rule set `settings` chooses, each
/// followed by `line_break`, or, when `line_break` is empty, by its own break as the text has
/// it (a last line without one then stays without, and a line whose result is empty keeps
/// its bytes where it stands between a lone CR and an LF, which would otherwise read as one
/// CR LF). The unit, the toggles and the lists of
/// `settings` are read when the run is made; the lists must outlive it unchanged. `text`
/// must too.
///
/// A rule set that pairs constructs over the whole text (the structured rules) scans and
/// pairs every line when the run is made, keeping what it found but none of the lines; the
/// result is then written line by line like any other.
class TextRun {
 public:
  /// With `tasks`, a rule set that scans every line first (the structured rules) scans the
  /// text in the stretches `tasks` cuts it into, on its threads; the result is the same.
  TextRun(std::string_view text, const TBeautifySettings& settings,
          std::string_view line_break = "\r\n", const TaskRunner* tasks = nullptr);
  /// The run keeps references to the settings' lists: a temporary record would be gone.
  TextRun(std::string_view text, TBeautifySettings&& settings, std::string_view line_break = "\r\n",
          const TaskRunner* tasks = nullptr) = delete;
  /// A run over a text whose bytes were looked at already: `bytes` as LookAtBytes gives them
  /// for the marked byte of the rules `settings` choose (TraitsOf).
  /// With `find_unmatched`, a rule set that pairs constructs keeps what Unmatched tells.
  TextRun(const TextBytes& bytes, const TBeautifySettings& settings, std::string_view line_break,
          const TaskRunner* tasks, bool find_unmatched = false);
  TextRun(const TextBytes& bytes, TBeautifySettings&& settings, std::string_view line_break,
          const TaskRunner* tasks, bool find_unmatched = false) = delete;
  ~TextRun();
  TextRun(const TextRun&) = delete;
  TextRun& operator=(const TextRun&) = delete;

  /// True when the run can be cut into more than one stretch.
  [[nodiscard]] bool CutsIntoStretches() const;

  /// Of a run made with `find_unmatched`: the constructs of the text whose opener or closer
  /// its rule set's pairing found nowhere in it, in the order of the text, from the run's own
  /// scan; empty for rules that pair nothing.
  [[nodiscard]] std::vector<UnmatchedConstruct> Unmatched() const;

  /// The text up to its first NUL.
  [[nodiscard]] std::string_view Text() const { return text_; }

  /// The whole result, written to `sink` in blocks of about `block_bytes`.
  void WriteAll(ByteSink& sink, std::size_t block_bytes = std::size_t{1} << 18) const;

  /// The text cut at line starts into about `count` stretches of like size; one when the
  /// run cannot be cut or `count` is below 2. The stretches keep a reference to the run.
  [[nodiscard]] Stretches CutInto(std::size_t count) const;

  /// The text cut at `starts`: 0, then line starts in ascending order, then the text's end.
  /// One stretch, all of the text, when the run cannot be cut.
  [[nodiscard]] Stretches CutAt(std::vector<std::size_t> starts) const;

  /// A run of `rules`, a rule set made with settings that outlive the run, over `bytes` as
  /// LookAtBytes gives them for its kTraits.marked_byte; the rest as the constructor above.
  /// For a rule set the settings cannot choose (streaming_run.h defines it).
  template <RuleSetClass Rules>
  [[nodiscard]] static TextRun With(Rules rules, const TextBytes& bytes,
                                    std::string_view line_break, const TaskRunner* tasks,
                                    bool find_unmatched = false);

  class Run;

 private:
  TextRun(std::string_view text, std::unique_ptr<const Run> run);

  std::string_view text_;
  std::unique_ptr<const Run> run_;
};

}  // namespace quillmark
