// The structured rules on any bytes with any settings. The first byte picks the toggles and
// the unit as in beautify_lines_fuzz, and with its three high bits the three conventions (each
// of auto, on and off in some row); the rest is the text.
//
// What must hold for every input, line by line (input line = as the list took it in):
//   - no exception, the number of lines unchanged, no CR, LF or NUL in any line;
//   - only margins change: a line is either kept as it was, or it is its input without the
//     blanks and tabs at its two ends, under a margin of whole levels of the unit's character
//     (blanks, or tabs for the tab units); a line of only blanks and tabs becomes empty;
//   - with neither HTML nor script indentation, no line gets a margin;
//   - with the conventions set, a line's old margin changes no other line: the text with
//     every margin taken off gives the same result, except on lines that keep their bytes;
//     with a convention on auto, the result is the one of that convention set on or off;
//   - stable: a second run changes nothing;
//   - a line whose margin is content (a kept line: pre, textarea, comments, the lines of a
//     client /* */ comment after its first, kept regions) keeps every byte;
//   - matching: a closer pairs with an earlier opener of its kind, each opener with one
//     closer at most (a block container's none, when it is closed in another file, or an
//     outer closer or the next row or cell counts it among those it ends), and the level never goes
//     below 0 and ends at the number of containers left open;
//   - the report of unmatched constructs names places inside the text, in order, and the
//     result has the same unmatched constructs on the same lines;
//   - regions: after a first line that turns the rules off ("' quillmark: off" in a text of
//     VBScript alone, "<!-- quillmark: off -->" in a page), no line changes, run after run,
//     unless one turns them on again; and so between such a line and one that turns them on,
//     put where the text's second and last thirds begin, each in front of a line that
//     begins in markup or in a VBScript statement of its own; with the conventions set, every
//     other line stands as it does without the region.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/staged_driver.h"
#include "engine/structured/construct_match.h"
#include "engine/structured/level_rules.h"
#include "engine/structured/line_scan.h"
#include "engine/structured/structured_rules.h"
#include "engine/structured/unmatched_report.h"
#include "engine/text.h"
#include "fuzz/expect.h"
#include "fuzz/reference_model.h"

namespace quillmark {

namespace {

std::string Unmargined(std::string_view line) {
  std::size_t first = 0;
  std::size_t last = line.size();
  while (first < last && (line[first] == ' ' || line[first] == '\t')) ++first;
  while (last > first && (line[last - 1] == ' ' || line[last - 1] == '\t')) --last;
  return std::string(line.substr(first, last - first));
}

// Whether `line` is `text` under a margin of whole levels of `fill`; `text` holds no margin.
bool IsRemargined(std::string_view line, std::string_view text, char fill, int width) {
  if (text.empty()) return line.empty();
  if (line.size() < text.size() || line.substr(line.size() - text.size()) != text) return false;
  const std::size_t margin = line.size() - text.size();
  if (margin % static_cast<std::size_t>(width) != 0) return false;
  for (std::size_t i = 0; i < margin; ++i) {
    if (line[i] != fill) return false;
  }
  return true;
}

model::Lines Run(const model::Lines& input, const TBeautifySettings& settings) {
  TLineList lines;
  for (const std::string& line : input) lines.Add(line);
  SilentProgress progress;
  BeautifyLines(lines, settings, progress);
  Expect(lines.Count() == static_cast<int>(input.size()), "line count changed");
  model::Lines output;
  for (int i = 0; i < lines.Count(); ++i) output.push_back(lines.Get(i));
  return output;
}

void ExpectMatching(const model::Lines& input, const TBeautifySettings& settings) {
  std::vector<ConstructEvent> events;
  std::vector<std::size_t> first_event;
  TLineList list;
  for (const std::string& line : input) list.Add(line);
  StructuredScan scan(settings, IsScriptOnly(list), events);
  std::vector<LineStart> starts;
  for (const std::string& line : input) {
    first_event.push_back(events.size());
    starts.push_back(scan.Next(line));
  }
  first_event.push_back(events.size());
  MatchConstructs(events);

  std::vector<int> closers(events.size(), 0);
  std::vector<int> ended(events.size(), 0);  // containers each closer ends besides its own
  std::int64_t outer = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ConstructEvent& event = events[i];
    if (event.role == ConstructRole::kLift) {
      Expect(i == 0, "a lift that is not the text's first event");
      continue;
    }
    if (!event.matched || event.role == ConstructRole::kOpen ||
        event.role == ConstructRole::kVote || event.role == ConstructRole::kWitness) {
      continue;
    }
    if (event.opener < 0 && (event.traits & kTraitContainer) != 0 &&
        event.role == ConstructRole::kClose) {
      ++outer;  // closes what another file opened
      continue;
    }
    Expect(event.opener >= 0 && static_cast<std::size_t>(event.opener) < i,
           "a matched closer or middle without an earlier opener");
    const ConstructEvent& opener = events[static_cast<std::size_t>(event.opener)];
    Expect(opener.role == ConstructRole::kOpen && opener.kind == event.kind && opener.matched,
           "paired with an event that is no matched opener of its kind");
    if (event.role != ConstructRole::kMiddle) ++closers[static_cast<std::size_t>(event.opener)];
  }
  Expect(events.empty() || events.front().opener == outer,
         "the text's lift is not the number of containers another file opened");
  std::int64_t left_open = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].role != ConstructRole::kOpen) continue;
    if (events[i].opener >= 0) {
      const auto closer = static_cast<std::size_t>(events[i].opener);
      // Ended by an outer closer, or by the opener of the row or cell after it.
      Expect(events[i].matched && (events[i].traits & kTraitContainer) != 0 && closer > i &&
                 closer < events.size() &&
                 ((events[closer].role == ConstructRole::kClose && events[closer].matched) ||
                  events[closer].role == ConstructRole::kOpen) &&
                 closers[i] == 0,
             "an opener ended by no later matched closer or row or cell");
      ++ended[closer];
      continue;
    }
    if (events[i].matched && closers[i] == 0) {
      Expect((events[i].traits & kTraitContainer) != 0, "an opener without a closer counts");
      ++left_open;
      continue;
    }
    Expect(closers[i] == (events[i].matched ? 1 : 0), "an opener without exactly one closer");
  }
  for (std::size_t i = 0; i < events.size(); ++i) {
    if (events[i].role == ConstructRole::kClose) {
      Expect(ended[i] == (events[i].matched ? events[i].pops : 0),
             "a closer ends other than the containers that count it");
    } else if (events[i].role == ConstructRole::kOpen) {
      Expect(ended[i] == events[i].pops, "an opener ends other than the containers that count it");
    }
  }
  std::int64_t depth = 0;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::int64_t level = LineLevel(events.data() + first_event[i],
                                         first_event[i + 1] - first_event[i], starts[i], depth);
    Expect(level >= 0 && depth >= 0, "a level below 0");
  }
  Expect(depth == left_open, "the text ends inside a construct that is not left open");
}

// Lines whose margin is content (inside pre, textarea, comments, template strings, after the
// first line of a client /* */ comment, in kept regions) keep every byte.
void ExpectVerbatimKept(const model::Lines& input, const model::Lines& output,
                        const TBeautifySettings& settings) {
  TLineList list;
  for (const std::string& line : input) list.Add(line);
  std::vector<ConstructEvent> events;
  StructuredScan scan(settings, IsScriptOnly(list), events);
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (scan.Next(input[i]) == kLineVerbatim) {
      Expect(output[i] == input[i], "a line whose margin is content changed");
    }
  }
}

std::string Joined(const model::Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

void ExpectReport(const model::Lines& input, const model::Lines& output,
                  const TBeautifySettings& settings) {
  const std::vector<UnmatchedConstruct> before = UnmatchedConstructs(Joined(input), settings);
  const std::vector<UnmatchedConstruct> after = UnmatchedConstructs(Joined(output), settings);
  Expect(before.size() == after.size(), "the result has other unmatched constructs");
  for (std::size_t i = 0; i < before.size(); ++i) {
    const UnmatchedConstruct& item = before[i];
    Expect(item.line >= 1 && item.line <= input.size() && item.column >= 1 &&
               item.column <= std::max<std::size_t>(1, input[item.line - 1].size()),
           "a report outside the text");
    Expect(!item.message.empty(), "a report without a message");
    Expect(i == 0 || before[i - 1].line < item.line ||
               (before[i - 1].line == item.line && before[i - 1].column <= item.column),
           "a report out of order");
    if (i < after.size()) {
      Expect(after[i].line == item.line && after[i].message == item.message,
             "the result has other unmatched constructs");
    }
  }
}

bool ConventionsSet(const TBeautifySettings& settings) {
  return settings.body_children != Convention::kAuto && settings.block_code != Convention::kAuto &&
         settings.script_content != Convention::kAuto &&
         settings.html_children != Convention::kAuto;
}

// Where a directive may stand in front of line `index` of the scan that is in `state`: its
// text for `on`, or empty where none would count.
std::string DirectiveBefore(const ScanState& state, bool on) {
  if (state.kept_region) return {};
  if (state.mode == PageMode::kText && !state.in_block) {
    return on ? "<!-- quillmark: on -->" : "<!-- quillmark: off -->";
  }
  if (state.mode == PageMode::kScriptOnly && !state.vb.continued) {
    return on ? "' quillmark: on" : "' quillmark: off";
  }
  return {};
}

// A region from the line where the second third begins, or the first after it where a
// directive counts, to the like line of the last third.
void ExpectKeptMiddle(const model::Lines& input, const TBeautifySettings& settings) {
  TLineList list;
  for (const std::string& line : input) list.Add(line);
  std::vector<ConstructEvent> events;
  StructuredScan scan(settings, IsScriptOnly(list), events);
  std::vector<std::string> off(input.size());
  std::vector<std::string> on(input.size());
  for (std::size_t i = 0; i < input.size(); ++i) {
    off[i] = DirectiveBefore(scan.Now().page, false);
    on[i] = DirectiveBefore(scan.Now().page, true);
    static_cast<void>(scan.Next(input[i]));
  }
  std::size_t from = std::max<std::size_t>(1, input.size() / 3);
  while (from < input.size() && off[from].empty()) ++from;
  std::size_t to = std::max(from + 1, 2 * input.size() / 3);
  while (to < input.size() && on[to].empty()) ++to;
  if (to >= input.size()) return;
  model::Lines fenced(input.begin(), input.begin() + static_cast<std::ptrdiff_t>(from));
  fenced.push_back(off[from]);
  fenced.insert(fenced.end(), input.begin() + static_cast<std::ptrdiff_t>(from),
                input.begin() + static_cast<std::ptrdiff_t>(to));
  fenced.push_back(on[to]);
  fenced.insert(fenced.end(), input.begin() + static_cast<std::ptrdiff_t>(to), input.end());
  const model::Lines output = Run(fenced, settings);
  for (std::size_t i = from + 1; i <= to; ++i) {
    Expect(output[i] == fenced[i], "a line of a kept region changed");
  }
  Expect(Run(output, settings) == output, "a second run changed a text with a kept region");
  if (!ConventionsSet(settings)) return;
  const model::Lines plain = Run(input, settings);
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (i >= from && i < to) continue;
    const std::size_t at = i < from ? i : i + 2;
    Expect(output[at] == plain[i], "a kept region moved a line around it");
  }
}

void ExpectKeptRegion(const model::Lines& input, const TBeautifySettings& settings) {
  for (const std::string& line : input) {
    if (line.find("quillmark:") != std::string::npos) return;
  }
  ExpectKeptMiddle(input, settings);
  model::Lines fenced = input;
  fenced.insert(fenced.begin(), "' quillmark: off");
  TLineList list;
  for (const std::string& line : fenced) list.Add(line);
  if (!IsScriptOnly(list)) fenced.front() = "<!-- quillmark: off -->";
  const model::Lines output = Run(fenced, settings);
  for (std::size_t i = 1; i < fenced.size(); ++i) {
    Expect(output[i] == fenced[i], "a line of a kept region changed");
  }
  Expect(Run(output, settings) == output, "a second run changed a text with a kept region");
}

// The unit the text's own margins show: a result that changes nothing but margins, and that
// a second run, which reads the unit again off the result, leaves as it is.
void ExpectFollowedUnit(const model::Lines& input, TBeautifySettings settings) {
  settings.IndentUnit = TIndentUnit::iuAuto;
  const model::Lines output = Run(input, settings);
  for (std::size_t i = 0; i < input.size(); ++i) {
    Expect(output[i] == input[i] || Unmargined(output[i]) == Unmargined(input[i]),
           "the text's unit changed a line other than in its margin");
  }
  Expect(Run(output, settings) == output, "a second run with the text's unit changed the result");
}

TBeautifySettings WithConventions(TBeautifySettings settings, Convention body, Convention block,
                                  Convention script, Convention html) {
  settings.body_children = body;
  settings.block_code = block;
  settings.script_content = script;
  settings.html_children = html;
  return settings;
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TBeautifySettings settings = model::SettingsFromByte(data[0]);
  settings.rules = RuleSet::kStructured;
  static constexpr Convention kA = Convention::kAuto;
  static constexpr Convention kOn = Convention::kIndent;
  static constexpr Convention kOff = Convention::kFlat;
  static constexpr Convention kConventions[8][4] = {
      {kA, kA, kA, kA},     {kOn, kA, kOff, kOn}, {kOff, kA, kOn, kA},      {kA, kOn, kA, kOff},
      {kA, kOff, kOn, kOn}, {kOn, kOn, kOff, kA}, {kOff, kOff, kOff, kOff}, {kOn, kOff, kOn, kOn}};
  settings.body_children = kConventions[data[0] >> 5][0];
  settings.block_code = kConventions[data[0] >> 5][1];
  settings.script_content = kConventions[data[0] >> 5][2];
  settings.html_children = kConventions[data[0] >> 5][3];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const model::Lines input = model::SplitText(text);

  const model::Lines output = Run(input, settings);
  const bool tabs =
      settings.IndentUnit == TIndentUnit::iuTab1 || settings.IndentUnit == TIndentUnit::iuTab2;
  const int width = LevelWidth(settings.IndentUnit);
  const bool nests = settings.HtmlIndention || settings.ScriptIndention;
  model::Lines unmargined;
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::string& line = output[i];
    Expect(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos,
           "CR, LF or NUL in a line");
    unmargined.push_back(Unmargined(input[i]));
    const bool kept = line == input[i];
    Expect(kept || IsRemargined(line, unmargined.back(), tabs ? '\t' : ' ', width),
           "a line changed other than in its margin");
    if (!nests && !kept) Expect(line == unmargined.back(), "a margin with nothing nesting");
  }

  Expect(Run(output, settings) == output, "a second run changed the result");

  // Auto takes one of the two choices; set, neither depends on the old margins.
  bool chosen = false;
  for (const Convention body : {kOn, kOff}) {
    for (const Convention block : {kOn, kOff}) {
      for (const Convention script : {kOn, kOff}) {
        for (const Convention html : {kOn, kOff}) {
          if (settings.body_children != kA && settings.body_children != body) continue;
          if (settings.block_code != kA && settings.block_code != block) continue;
          if (settings.script_content != kA && settings.script_content != script) continue;
          if (settings.html_children != kA && settings.html_children != html) continue;
          const TBeautifySettings set = WithConventions(settings, body, block, script, html);
          const model::Lines from_set = Run(input, set);
          chosen = chosen || from_set == output;
          const model::Lines from_unmargined = Run(unmargined, set);
          for (std::size_t i = 0; i < input.size(); ++i) {
            if (from_unmargined[i] == from_set[i]) continue;
            Expect(from_set[i] == input[i] && from_unmargined[i] == unmargined[i],
                   "an old margin moved another line");
          }
        }
      }
    }
  }
  Expect(chosen, "auto made a choice that no setting makes");

  ExpectMatching(input, settings);
  ExpectVerbatimKept(input, output, settings);
  ExpectReport(input, output, settings);
  ExpectKeptRegion(input, settings);
  ExpectFollowedUnit(input, settings);
  return 0;
}

}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quillmark::FuzzOne(data, size);
}
