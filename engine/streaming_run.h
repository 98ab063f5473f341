// The streaming driver's work for any rule set, as templates: what a TextRun runs, here so
// that a run can also be made of a rule set that no row of the choice names (a test's).
#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/line_cut.h"
#include "engine/rule_set.h"
#include "engine/streaming_driver.h"
#include "engine/text_bytes.h"

namespace quillmark {

// What a run does, apart from which rule set it runs.
class TextRun::Run {
 public:
  virtual ~Run() = default;
  [[nodiscard]] virtual bool CutsIntoStretches() const = 0;
  virtual void WriteAll(ByteSink& sink, std::size_t block_bytes) const = 0;
  [[nodiscard]] virtual std::vector<UnmatchedConstruct> Unmatched() const = 0;
  [[nodiscard]] virtual std::unique_ptr<Stretches::Work> Cut(
      std::vector<std::size_t> starts) const = 0;
};

class Stretches::Work {
 public:
  explicit Work(std::vector<std::size_t> starts) : starts_(std::move(starts)) {}
  virtual ~Work() = default;
  [[nodiscard]] std::size_t Count() const { return starts_.size() - 1; }
  [[nodiscard]] std::size_t Bytes(std::size_t k) const { return starts_[k + 1] - starts_[k]; }
  virtual void Survey(std::size_t k) = 0;
  virtual void Join() = 0;
  virtual void Write(std::size_t k, std::string& block, ByteSink& sink, std::size_t block_bytes,
                     bool use_survey) = 0;

 protected:
  std::vector<std::size_t> starts_;  // one more than stretches: the text's end
};

namespace streaming_run {

// Sends `block` to `sink` once it has reached `block_bytes`.
inline void FlushFull(std::string& block, ByteSink& sink, std::size_t block_bytes) {
  if (block.size() >= block_bytes) {
    sink.Write(block);
    block.clear();
  }
}

// What a survey of a stretch keeps: a Survey for rules that can be cut into stretches, and
// a Mark of each line for those that survey lines; nothing for any other.
template <typename Rules>
struct SurveyTypes {
  using Mark = char;
  struct Survey {};
};

template <CutsIntoStretches Rules>
struct SurveyTypes<Rules> {
  using Mark = char;
  using Survey = typename Rules::Survey;
};

template <SurveysLines Rules>
struct SurveyTypes<Rules> {
  using Mark = typename Rules::Mark;
  using Survey = typename Rules::Survey;
};

template <RuleSetClass Rules>
class RunOf final : public TextRun::Run {
 public:
  RunOf(const TextBytes& bytes, Rules rules, std::string_view line_break, const TaskRunner* tasks,
        bool find_unmatched)
      : text_(bytes.text),
        line_break_(line_break),
        keep_breaks_(line_break.empty()),
        rules_(std::move(rules)) {
    if constexpr (FindsUnmatched<Rules>) {
      if (find_unmatched) rules_.KeepPlaces();
    } else {
      static_cast<void>(find_unmatched);
    }
    if constexpr (LooksAtBytes<Rules>) {
      if (tasks != nullptr) {
        rules_.Look(bytes, *tasks);
      } else {
        rules_.Look(text_);
      }
    } else {
      rules_.Look(text_);
    }
    if constexpr (Rules::kScansFirst) {
      if (!ScannedInStretches(tasks)) {
        std::string buffer;
        ForEachTextLine(text_, [&](const TextLine& line) { (void)rules_.Scan(line.line, buffer); });
      }
    }
    rules_.Pair();
    rules_.StartWriting();
  }

  [[nodiscard]] bool CutsIntoStretches() const override {
    return quillmark::CutsIntoStretches<Rules>;
  }

  [[nodiscard]] std::vector<UnmatchedConstruct> Unmatched() const override {
    if constexpr (FindsUnmatched<Rules>) {
      return rules_.Unmatched();
    } else {
      return {};
    }
  }

  // Scans the text in the stretches `tasks` cuts it into, when the rules can and there is
  // more than one; false when it is left to the scan line by line.
  bool ScannedInStretches(const TaskRunner* tasks) {
    if constexpr (ScansInStretches<Rules>) {
      if (tasks == nullptr) return false;
      const std::vector<std::size_t> starts = tasks->ScanStarts(text_);
      if (starts.size() <= 2) return false;
      rules_.ScanInStretches(text_, starts, *tasks);
      return true;
    } else {
      static_cast<void>(tasks);
      return false;
    }
  }

  void WriteAll(ByteSink& sink, std::size_t block_bytes) const override {
    std::string block;
    block.reserve(block_bytes + (block_bytes >> 2));
    WriteLines(0, text_.size(), rules_.StartCarry(0), nullptr, block, sink, block_bytes);
    if (!block.empty()) sink.Write(block);
  }

  [[nodiscard]] std::unique_ptr<Stretches::Work> Cut(
      std::vector<std::size_t> starts) const override;

  using Carry = typename Rules::Carry;
  using Marks = std::vector<typename SurveyTypes<Rules>::Mark>;

  // The lines from `begin` to `end` (line starts, or `end` the text's end) with `carry`,
  // each line's effect from `marks` when they are given.
  void WriteLines(std::size_t begin, std::size_t end, Carry carry, const Marks* marks,
                  std::string& block, ByteSink& sink, std::size_t block_bytes) const {
    typename Rules::Scratch scratch;
    LineCutter cutter(text_.substr(0, end), begin);
    TextLine line;
    std::size_t index = 0;
    // A stretch may begin right after a lone CR.
    bool after_lone_cr = begin > 0 && text_[begin - 1] == '\r';
    while (cutter.Next(line)) {
      const std::size_t before = block.size();
      if constexpr (SurveysLines<Rules>) {
        if (marks != nullptr) {
          rules_.WriteMarked(block, line.line, (*marks)[index++], carry, scratch);
        } else {
          rules_.Write(block, line.line, carry, scratch);
        }
      } else {
        static_cast<void>(marks);
        static_cast<void>(index);
        rules_.Write(block, line.line, carry, scratch);
      }
      if (keep_breaks_) {
        // An empty line between a lone CR and an LF would join the two breaks into one CR LF
        // and the line would be gone: such a line keeps its bytes.
        if (after_lone_cr && block.size() == before && line.line_break == "\n") {
          block.append(line.line);
        }
        after_lone_cr = line.line_break == "\r";
      }
      block.append(keep_breaks_ ? line.line_break : line_break_);
      FlushFull(block, sink, block_bytes);
    }
  }

  [[nodiscard]] std::string_view Text() const { return text_; }
  [[nodiscard]] const Rules& Rule() const { return rules_; }

 private:
  std::string_view text_;
  std::string line_break_;
  bool keep_breaks_;
  Rules rules_;
};

// The stretches of a run whose rules can be cut; of any other, one stretch that is all of it.
template <RuleSetClass Rules>
class WorkOf final : public Stretches::Work {
 public:
  WorkOf(const RunOf<Rules>& run, std::vector<std::size_t> starts)
      : Work(std::move(starts)), run_(run), surveys_(Count()), marks_(Count()), carries_(Count()) {}

  void Survey(std::size_t k) override {
    if constexpr (SurveysStretches<Rules>) {
      surveys_[k] = run_.Rule().SurveyStretch(starts_[k], starts_[k + 1]);
    } else if constexpr (SurveysLines<Rules>) {
      const Rules& rules = run_.Rule();
      typename Rules::Scratch scratch;
      auto survey = rules.StartSurvey(starts_[k]);
      LineCutter cutter(run_.Text().substr(0, starts_[k + 1]), starts_[k]);
      TextLine line;
      while (cutter.Next(line)) marks_[k].push_back(rules.SurveyLine(line.line, survey, scratch));
      surveys_[k] = survey;
    }
  }

  void Join() override {
    const Rules& rules = run_.Rule();
    carries_[0] = rules.StartCarry(0);
    if constexpr (CutsIntoStretches<Rules>) {
      for (std::size_t k = 1; k < Count(); ++k) {
        carries_[k] = rules.CarryPast(carries_[k - 1], surveys_[k - 1], starts_[k]);
      }
    }
  }

  void Write(std::size_t k, std::string& block, ByteSink& sink, std::size_t block_bytes,
             bool use_survey) override {
    const bool surveyed = SurveysLines<Rules> && use_survey;
    run_.WriteLines(starts_[k], starts_[k + 1], carries_[k], surveyed ? &marks_[k] : nullptr, block,
                    sink, block_bytes);
    typename RunOf<Rules>::Marks().swap(marks_[k]);
  }

 private:
  const RunOf<Rules>& run_;
  std::vector<typename SurveyTypes<Rules>::Survey> surveys_;
  std::vector<typename RunOf<Rules>::Marks> marks_;
  std::vector<typename Rules::Carry> carries_;
};

template <RuleSetClass Rules>
std::unique_ptr<Stretches::Work> RunOf<Rules>::Cut(std::vector<std::size_t> starts) const {
  if (!quillmark::CutsIntoStretches<Rules>) starts = {0, text_.size()};
  return std::make_unique<WorkOf<Rules>>(*this, std::move(starts));
}

}  // namespace streaming_run

template <RuleSetClass Rules>
TextRun TextRun::With(Rules rules, const TextBytes& bytes, std::string_view line_break,
                      const TaskRunner* tasks, bool find_unmatched) {
  return TextRun(bytes.text, std::make_unique<streaming_run::RunOf<Rules>>(
                                 bytes, std::move(rules), line_break, tasks, find_unmatched));
}

}  // namespace quillmark
