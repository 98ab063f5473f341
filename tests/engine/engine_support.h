// Helpers the engine tests share: lines written as string literals, the word mark written
// as it reads, and one call that beautifies a list of lines.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/line_list.h"
#include "engine/rule_set.h"
#include "engine/settings.h"

namespace quillmark {

using Lines = std::vector<std::string>;

/// Where a helper of the tests was called from, for its failure messages: what
/// std::source_location gives, from the builtins that GCC and Clang share (Clang 14 has no
/// std::source_location with Debian's libstdc++). As a defaulted parameter, `CallSite where = {}`
/// names the caller's file and line.
struct CallSite {
  // Implicit and defaulted on purpose: `{}` at the call site is the whole use.
  constexpr CallSite(const char* caller_file = __builtin_FILE(), int caller_line = __builtin_LINE())
      : file(caller_file), line(caller_line) {}
  const char* file;
  int line;
};

/// Stretches where a test puts them, worked on one after the other from the last.
class CutTasks final : public TaskRunner {
 public:
  explicit CutTasks(std::vector<std::size_t> starts) : starts_(std::move(starts)) {}
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view) const override {
    return starts_;
  }
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override {
    for (std::size_t k = count; k-- > 0;) task(k);
  }

 private:
  std::vector<std::size_t> starts_;
};

/// `text` with every "³" of the test source (UTF-8 C2 B3) turned into the one byte 0xB3,
/// so that tables can show word marks the way they read.
[[nodiscard]] std::string M(std::string_view text);

/// A list holding `lines` in order.
[[nodiscard]] TLineList ListOf(const Lines& lines);

/// Every line of `list`, in order.
[[nodiscard]] Lines LinesOf(const TLineList& list);

/// `input` after one BeautifyLines run with `settings` and a silent progress display.
[[nodiscard]] Lines Beautified(const Lines& input, const TBeautifySettings& settings);

/// `input` after one streaming run (TextRun) with `settings`, the lines joined by CR LF.
[[nodiscard]] Lines Streamed(const Lines& input, const TBeautifySettings& settings);

/// The verify helper of the engine's tests: `input` beautified with `settings` by both
/// drivers, the staged one over a list and the streaming one over the joined text, must give
/// `expected`; under a rule set that promises it (the structured rules), a second run over
/// the result must change nothing. A failure names the caller's file and line.
void ExpectBeautified(const TBeautifySettings& settings, const Lines& input, const Lines& expected,
                      CallSite where = {});

/// Fresh settings with the given toggles and unit, default lists.
[[nodiscard]] TBeautifySettings SettingsWith(bool html, bool script,
                                             TIndentUnit unit = TIndentUnit::iuSpace2);

/// `input` as the re-indentation sees it: after one run's line normalisation, taken from
/// the progress report that follows it.
[[nodiscard]] Lines Normalised(const Lines& input);

}  // namespace quillmark
