// The two ways of running the rules against each other on any bytes with any settings: the
// stage-by-stage run over a line list (BeautifyLines, as the window runs it) and the run
// with every stage on each line before the next (TextRun, as the command line runs it),
// whole, in blocks of any size, scanned in stretches apart (structured rules) and cut into
// stretches that are surveyed apart and joined by their carries; and the streamed result
// with banner and byte-order mark (WriteResult) against BeautifyStaged. The first byte picks
// the toggles and the unit (bit 5: keyword lists taken from the bytes after the text's first
// NUL; bit 6: the structured rules), the second where the text is cut into stretches (for
// the scan and for the writing) and how large the blocks are; the rest is the text.
//
// What must hold for every input: the same bytes from every way, for every line break; with
// each line's own break, the same lines; and the same unmatched constructs from every run
// asked for them.
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "commands/beautify_bytes.h"
#include "commands/encoding.h"
#include "commands/line_breaks.h"
#include "commands/result_stream.h"
#include "engine/line_cut.h"
#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/rule_set_traits.h"
#include "engine/staged_driver.h"
#include "engine/streaming_driver.h"
#include "engine/text_bytes.h"
#include "engine/unmatched_construct.h"
#include "fuzz/every_lines.h"
#include "fuzz/expect.h"
#include "fuzz/reference_model.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

// The stretches of a scan where a test puts them, worked on one after the other from the
// last: a stretch's first scan must not depend on those before it.
class CutTasks final : public TaskRunner {
 public:
  CutTasks(std::size_t every, std::size_t first) : every_(every), first_(first) {}
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view text) const override {
    return EveryLines(text, every_, first_);
  }
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override {
    for (std::size_t k = count; k-- > 0;) task(k);
  }

 private:
  std::size_t every_;
  std::size_t first_;
};

std::string InStretches(const TextRun& run, const std::vector<std::size_t>& starts,
                        std::size_t block_bytes, bool surveyed) {
  StringSink sink;
  Stretches stretches = run.CutAt(starts);
  // Surveyed last to first: a stretch's survey must not depend on the ones before it.
  for (std::size_t k = stretches.Count(); k-- > 0;) stretches.Survey(k);
  stretches.Join();
  std::string block;
  for (std::size_t k = 0; k < stretches.Count(); ++k) {
    stretches.Write(k, block, sink, block_bytes, surveyed);
  }
  sink.Write(block);
  return sink.text;
}

std::tm FixedMoment() { return fixed_moment::Moment(); }

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  TBeautifySettings settings = model::SettingsFromByte(data[0]);
  if ((data[0] & 0x40) != 0) settings.rules = RuleSet::kStructured;
  const std::uint8_t shape = data[1];
  const std::string_view text(reinterpret_cast<const char*>(data) + 2, size - 2);
  if ((data[0] & 0x20) != 0 && text.find('\0') != std::string_view::npos) {
    model::ListsFromBytes(text.substr(text.find('\0') + 1), settings);
  }

  TLineList lines;
  lines.SetText(text);
  SilentProgress progress;
  std::vector<UnmatchedConstruct> unmatched;
  BeautifyLines(lines, settings, progress, &unmatched);
  const std::string staged = lines.Text();

  // Asked for its unmatched constructs, as --warn asks: the same bytes, and the same
  // constructs as the staged run's.
  const char marked_byte = TraitsOf(settings.rules).marked_byte;
  const TextRun run(LookAtBytes(text, nullptr, marked_byte), settings, "\r\n", nullptr, true);
  Expect(run.Unmatched() == unmatched, "the line-by-line run's unmatched constructs differ");
  const std::size_t block_bytes = std::size_t{1} << (shape & 15);
  StringSink whole;
  run.WriteAll(whole, block_bytes);
  Expect(whole.text == staged, "the line-by-line run differs from the staged run");

  const std::size_t every = (shape >> 4) % 5 + 1;
  const std::size_t first = (shape >> 4) / 5;
  {
    // Scanned in stretches where it is cut, when the rules scan every line first.
    const CutTasks tasks(every, first);
    const TextRun cut(text, settings, "\r\n", &tasks);
    StringSink sink;
    cut.WriteAll(sink, block_bytes);
    Expect(sink.text == staged, "the run scanned in stretches differs from the staged run");
    const TextRun placed(LookAtBytes(text, &tasks, marked_byte), settings, "\r\n", &tasks, true);
    StringSink placed_sink;
    placed.WriteAll(placed_sink, block_bytes);
    Expect(placed_sink.text == staged, "the run that keeps places differs from the staged run");
    Expect(placed.Unmatched() == unmatched,
           "the unmatched constructs of the scan in stretches differ");
  }

  if (run.CutsIntoStretches()) {
    const std::vector<std::size_t> starts = EveryLines(run.Text(), every, first);
    Expect(InStretches(run, starts, block_bytes, true) == staged,
           "stretches joined by their carries differ from the staged run");
    Expect(InStretches(run, starts, block_bytes, false) == staged,
           "stretches classified while written differ from the staged run");
  }

  const std::optional<std::tm> moment =
      (shape & 1) != 0 ? std::optional(FixedMoment()) : std::nullopt;
  const std::string expected = BeautifyStaged(text, settings, progress, moment);
  for (const LineBreak line_break : {LineBreak::kCrLf, LineBreak::kLf, LineBreak::kCr}) {
    StringSink streamed;
    WriteResult(text, settings, moment, line_break, streamed, 1);
    Expect(streamed.text == WithLineBreak(expected, line_break),
           "the streamed result differs from BeautifyStaged");
  }
  // Each line's own break: the lines of the staged result, each with the break it had, but
  // an empty one between a lone CR and an LF as it stood.
  SilentProgress quiet;
  const std::string bare = BeautifyStaged(text, settings, quiet, std::nullopt);
  std::string_view source = text;
  std::string reference;
  if (TakeByteOrderMark(source)) reference.append(kUtf8Bom);
  std::vector<TextLine> source_lines;
  ForEachTextLine(UpToNul(source), [&](const TextLine& line) { source_lines.push_back(line); });
  std::size_t index = 0;
  ForEachTextLine(std::string_view(bare).substr(reference.size()), [&](const TextLine& line) {
    const TextLine& from = source_lines[index];
    const bool joins = index > 0 && source_lines[index - 1].line_break == "\r" &&
                       from.line_break == "\n" && line.line.empty();
    reference.append(joins ? from.line : line.line);
    reference.append(from.line_break);
    ++index;
  });
  StringSink own;
  WriteResult(text, settings, std::nullopt, LineBreak::kOwn, own, 1);
  Expect(own.text == reference, "the result with each line's own break differs");
  const TextRun own_run(text, settings, "");
  if (own_run.CutsIntoStretches()) {
    StringSink own_whole;
    own_run.WriteAll(own_whole, block_bytes);
    Expect(InStretches(own_run, EveryLines(own_run.Text(), every, first), block_bytes, true) ==
               own_whole.text,
           "stretches with each line's own break differ from the whole run");
  }
  return 0;
}

}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quillmark::FuzzOne(data, size);
}
