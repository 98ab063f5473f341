// The structured rule set's steps.
#include "engine/structured/structured_rules.h"

#include <algorithm>

#include "engine/line_cut.h"
#include "engine/structured/construct_match.h"
#include "engine/structured/unmatched_report.h"
#include "engine/text.h"

namespace quillmark {

StructuredRules::StructuredRules(const TBeautifySettings& settings, LevelFill fill)
    : settings_(settings), fill_(fill), follows_unit_(settings.IndentUnit == TIndentUnit::iuAuto) {}

void StructuredRules::Look(std::string_view text) {
  text_ = text;
  script_only_ = IsScriptOnlyText(text);
  scan_.emplace(settings_, script_only_, events_);
  if (keep_places_) {
    scan_->KeepPlaces(event_places_);
    scan_->KeepFaults(faults_);
  }
}

void StructuredRules::Look(const TLineList& lines) {
  script_only_ = IsScriptOnly(lines);
  scan_.emplace(settings_, script_only_, events_);
  lines_ = &lines;
  if (keep_places_) {
    scan_->KeepPlaces(event_places_);
    scan_->KeepFaults(faults_);
  }
}

ScannedLine StructuredRules::Scan(std::string_view line, std::string&) {
  if (!text_.empty()) {
    // A line of the text Look was given (the streaming driver's): keep a place now and then.
    const auto position = static_cast<std::size_t>(line.data() - text_.data());
    if (position >= next_place_) {
      places_.push_back({position, lines_table_.Lines()});
      next_place_ = position + kPlaceEvery;
    }
  }
  const auto first = static_cast<std::uint32_t>(events_.size());
  const LineStart start = scan_->Next(line, lines_table_.Lines());
  lines_table_.Add(first, start, static_cast<std::uint32_t>(events_.size()));
  if (follows_unit_ && text_.empty()) margins_.push_back(UnitCount::MarginOf(line));
  return {line, false};
}

void StructuredRules::ScanInStretches(std::string_view text, const std::vector<std::size_t>& starts,
                                      const TaskRunner& tasks) {
  ScannedText scanned =
      quillmark::ScanInStretches(text, starts, settings_, script_only_, tasks, keep_places_);
  events_ = std::move(scanned.events);
  lines_table_ = std::move(scanned.lines);
  places_ = std::move(scanned.places);
  rescanned_lines_ = scanned.rescanned_lines;
  event_places_ = std::move(scanned.event_places);
  faults_ = std::move(scanned.faults);
  ends_in_block_ = scanned.end.in_block;
  block_place_ = scanned.end.block_place;
  scanned_in_stretches_ = true;
  // The margins are read at StartWriting, on as many parts on the same threads.
  tasks_ = &tasks;
  parts_ = starts.size() - 1;
}

void StructuredRules::Pair() {
  lines_table_.Close(static_cast<std::uint32_t>(events_.size()));
  if (keep_places_) {
    // A scan line by line ends here; one in stretches has told its end already.
    if (!scanned_in_stretches_) {
      ends_in_block_ = scan_->Now().page.in_block;
      block_place_ = scan_->Now().page.block_place;
    }
    event_places_.resize(events_.size());
  }
  scan_.reset();
  SetAsideAlignedVotes(events_, lines_table_);
  MatchConstructs(events_, keep_places_ ? &unpaired_ : nullptr);
  // Told now, while every line is as it was scanned: the staged driver rewrites its list's.
  if (keep_places_) unmatched_ = Report();
  lines_ = nullptr;
  SettleAlignments(events_, lines_table_);
}

std::vector<UnmatchedConstruct> StructuredRules::Report() const {
  PairedScan scan;
  scan.events = &events_;
  scan.places = &event_places_;
  scan.unpaired = &unpaired_;
  scan.table = &lines_table_;
  scan.faults = &faults_;
  scan.lines = lines_table_.Lines();
  scan.block_open = ends_in_block_;
  scan.block_place = block_place_;
  scan.text = text_;
  scan.line_list = lines_;
  scan.script_only = script_only_;
  scan.settings = &settings_;
  scan.line_text = [this](std::size_t index) {
    if (lines_ != nullptr) return lines_->View(static_cast<int>(index));
    // From the nearest place at or before the line, counting lines.
    auto place =
        std::upper_bound(places_.begin(), places_.end(), index,
                         [](std::size_t line, const LinePlace& p) { return line < p.line; });
    if (place == places_.begin()) return std::string_view();
    --place;
    LineCutter cutter(text_, place->position);
    TextLine cut;
    for (std::size_t line = place->line; cutter.Next(cut); ++line) {
      if (line == index) return cut.line;
    }
    return std::string_view();
  };
  return ReportOf(scan);
}

void StructuredRules::StartWriting() {
  if (!follows_unit_) return;
  UnitCount count;
  if (!text_.empty()) {
    count = CountMarginsOfText();
  } else if (margins_.size() == lines_table_.Lines()) {
    const std::size_t lines = margins_.size();
    const std::size_t parts = std::max<std::size_t>(1, std::min(parts_, lines));
    std::vector<Carry> carries(parts);
    for (std::size_t k = 0; k < parts; ++k) carries[k].line = lines / parts * k;
    DepthsAt(carries);
    std::vector<UnitCount> counts(parts);
    const auto count_part = [&](std::size_t k) {
      const std::size_t end = k + 1 < parts ? carries[k + 1].line : lines;
      Carry carry = carries[k];
      while (carry.line < end) {
        const UnitCount::Margin margin = margins_[carry.line];
        counts[k].Add(margin, NextLevel(carry));
      }
    };
    RunParts(parts, count_part);
    for (const UnitCount& part : counts) count.Join(part);
  }
  const TIndentUnit unit = count.Unit();
  fill_ = {LevelWidth(unit), IndentsWithTabs(unit)};
  std::vector<UnitCount::Margin>().swap(margins_);
}

void StructuredRules::DepthsAt(std::vector<Carry>& carries) const {
  // The depth each part begins at follows from the events before it alone.
  for (std::size_t k = 1; k < carries.size(); ++k) {
    const std::uint32_t first = lines_table_.First(carries[k - 1].line);
    carries[k].depth = carries[k - 1].depth;
    static_cast<void>(LineLevel(events_.data() + first, lines_table_.First(carries[k].line) - first,
                                kLineCode, carries[k].depth));
  }
}

template <typename Part>
void StructuredRules::RunParts(std::size_t parts, const Part& part) const {
  if (parts == 1 || tasks_ == nullptr) {
    for (std::size_t k = 0; k < parts; ++k) part(k);
  } else {
    tasks_->Run(parts, part);
  }
}

UnitCount StructuredRules::CountMarginsOfText() const {
  // The margins read off the text again rather than kept a line each: in parts that begin
  // at kept places, each part's lines counted apart on the threads of the scan.
  UnitCount count;
  if (places_.empty()) return count;
  const std::size_t parts = std::max<std::size_t>(1, std::min(parts_, places_.size()));
  std::vector<LinePlace> at(parts);
  std::vector<Carry> carries(parts);
  for (std::size_t k = 0; k < parts; ++k) {
    at[k] = places_[places_.size() / parts * k];
    carries[k].line = at[k].line;
  }
  DepthsAt(carries);
  std::vector<UnitCount> counts(parts);
  std::vector<std::size_t> lines(parts, 0);
  RunParts(parts, [&](std::size_t k) {
    const std::size_t end = k + 1 < parts ? at[k + 1].position : text_.size();
    LineCutter cutter(text_.substr(0, end), at[k].position);
    TextLine line;
    Carry carry = carries[k];
    while (cutter.Next(line)) {
      const UnitCount::Margin margin = UnitCount::MarginOf(line.line);
      counts[k].Add(margin, NextLevel(carry));
    }
    lines[k] = carry.line - carries[k].line;
  });
  // Where the scan saw fewer lines than the text holds, no margin counts, as no line is
  // known to stand where the count would put it.
  std::size_t counted = 0;
  for (const std::size_t part : lines) counted += part;
  if (counted != lines_table_.Lines()) return count;
  for (const UnitCount& part : counts) count.Join(part);
  return count;
}

StructuredRules::Carry StructuredRules::StartCarry(std::size_t) const { return Carry(); }

std::int64_t StructuredRules::NextLevel(Carry& carry) const {
  const std::size_t line = carry.line++;
  const std::uint32_t first = lines_table_.First(line);
  const LineStart start = lines_table_.Start(line);
  const std::int64_t level =
      LineLevel(events_.data() + first, lines_table_.First(line + 1) - first, start, carry.depth);
  return start == kLineVerbatim ? -1 : level;
}

void StructuredRules::AppendLine(std::string& out, std::string_view line,
                                 std::int64_t level) const {
  if (level < 0) {
    out.append(line);
    return;
  }
  const std::string_view words = WithoutMargin(line);
  if (!words.empty()) fill_.Append(out, level);
  out.append(words);
}

ScannedLine StructuredRules::Indent(std::string_view scanned, Carry& carry, std::string&) {
  if (carry.line == 0) levels_.assign(lines_table_.Lines(), 0);
  const std::size_t line = carry.line;
  levels_[line] = NextLevel(carry);
  return {scanned, false};
}

ScannedLine StructuredRules::Finish(std::string_view indented, Carry& carry, std::string& buffer) {
  const std::int64_t level = levels_[carry.line++];
  if (level < 0) return {indented, false};
  buffer.clear();
  AppendLine(buffer, indented, level);
  return {buffer, buffer != indented};
}

void StructuredRules::Write(std::string& out, std::string_view line, Carry& carry, Scratch&) const {
  AppendLine(out, line, NextLevel(carry));
}

std::size_t StructuredRules::LineAt(std::size_t position) const {
  // From the nearest place before it, counting the lines in between.
  auto place = std::upper_bound(places_.begin(), places_.end(), position,
                                [](std::size_t at, const LinePlace& p) { return at < p.position; });
  if (place == places_.begin()) return 0;
  --place;
  std::size_t line = place->line;
  LineCutter cutter(text_.substr(0, position), place->position);
  TextLine cut;
  while (cutter.Next(cut)) ++line;
  return line;
}

StructuredRules::Survey StructuredRules::SurveyStretch(std::size_t begin, std::size_t end) const {
  Survey survey;
  survey.line = LineAt(begin);
  survey.lines = LineAt(end) - survey.line;
  // The depth moves by the events alone, whichever lines they stand on.
  const std::uint32_t first = lines_table_.First(survey.line);
  static_cast<void>(LineLevel(events_.data() + first,
                              lines_table_.First(survey.line + survey.lines) - first, kLineCode,
                              survey.depth));
  return survey;
}

StructuredRules::Carry StructuredRules::CarryPast(const Carry& carry, const Survey& survey,
                                                  std::size_t) const {
  return {carry.depth + survey.depth, carry.line + survey.lines};
}

}  // namespace quillmark
