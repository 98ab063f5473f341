// The streaming driver: every step of a rule set on each line before the next, the result
// in blocks, the text in stretches when asked.
#include "engine/streaming_driver.h"

#include <algorithm>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/line_cut.h"
#include "engine/rule_set.h"
#include "engine/rule_set_choice.h"
#include "engine/rule_set_traits.h"
#include "engine/streaming_run.h"
#include "engine/text_bytes.h"

namespace quillmark {

std::vector<std::size_t> StretchStarts(std::string_view text, std::size_t count) {
  const std::size_t size = text.size();
  std::vector<std::size_t> starts{0};
  // Each byte is read once at most, whatever the breaks: a search that ran past the next
  // stretch's goal (a long line) is where the next search goes on from.
  std::size_t searched = 0;
  for (std::size_t k = 1; k < count && searched < size; ++k) {
    const std::size_t goal = size / count * k;
    const std::size_t at = LineStartFrom(text, std::max(goal, searched));
    searched = at;
    if (at > starts.back() && at < size) starts.push_back(at);
  }
  starts.push_back(size);
  return starts;
}

Stretches::Stretches(std::unique_ptr<Work> work) : work_(std::move(work)) {}
Stretches::~Stretches() = default;
Stretches::Stretches(Stretches&&) noexcept = default;
Stretches& Stretches::operator=(Stretches&&) noexcept = default;
std::size_t Stretches::Count() const { return work_->Count(); }
std::size_t Stretches::Bytes(std::size_t k) const { return work_->Bytes(k); }
void Stretches::Survey(std::size_t k) { work_->Survey(k); }
void Stretches::Join() { work_->Join(); }
void Stretches::Write(std::size_t k, std::string& block, ByteSink& sink, std::size_t block_bytes,
                      bool use_survey) {
  work_->Write(k, block, sink, block_bytes, use_survey);
}

TextRun::TextRun(std::string_view text, const TBeautifySettings& settings,
                 std::string_view line_break, const TaskRunner* tasks)
    : TextRun(LookAtBytes(text, tasks, TraitsOf(settings.rules).marked_byte), settings, line_break,
              tasks) {}

TextRun::TextRun(const TextBytes& bytes, const TBeautifySettings& settings,
                 std::string_view line_break, const TaskRunner* tasks, bool find_unmatched)
    : text_(bytes.text) {
  run_ = WithRuleSet(settings, FillOf(settings), [&](auto& rules) -> std::unique_ptr<const Run> {
    using Rules = std::remove_reference_t<decltype(rules)>;
    return std::make_unique<streaming_run::RunOf<Rules>>(bytes, std::move(rules), line_break, tasks,
                                                         find_unmatched);
  });
}

TextRun::TextRun(std::string_view text, std::unique_ptr<const Run> run)
    : text_(text), run_(std::move(run)) {}

TextRun::~TextRun() = default;

bool TextRun::CutsIntoStretches() const { return run_->CutsIntoStretches(); }

std::vector<UnmatchedConstruct> TextRun::Unmatched() const { return run_->Unmatched(); }

void TextRun::WriteAll(ByteSink& sink, std::size_t block_bytes) const {
  run_->WriteAll(sink, block_bytes);
}

Stretches TextRun::CutInto(std::size_t count) const { return CutAt(StretchStarts(text_, count)); }

Stretches TextRun::CutAt(std::vector<std::size_t> starts) const {
  return Stretches(run_->Cut(std::move(starts)));
}

}  // namespace quillmark
