// The classic rule set's steps, each over one line.
#include "engine/classic/classic_rules.h"

#include <algorithm>
#include <vector>

namespace quillmark {

namespace {

// What a line holds, as it stands, whenever it holds the script opener once normalised.
constexpr std::string_view kScriptOpenerText = "<%";

// A line effect in one byte: the kind, the change before (-1 to 1) and after (0 or 1) and
// the two padding flags.
std::uint8_t Pack(const LineEffect& effect) {
  return static_cast<std::uint8_t>(
      static_cast<unsigned>(effect.kind) | static_cast<unsigned>(effect.before + 1) << 2 |
      static_cast<unsigned>(effect.after) << 4 | (effect.repad ? 1u << 5 : 0u) |
      (effect.pad_opening ? 1u << 6 : 0u));
}

LineEffect Unpack(std::uint8_t packed) {
  LineEffect effect;
  effect.kind = static_cast<LineKind>(packed & 3u);
  effect.before = static_cast<std::int8_t>(static_cast<int>((packed >> 2) & 3u) - 1);
  effect.after = static_cast<std::int8_t>((packed >> 4) & 1u);
  effect.repad = (packed & (1u << 5)) != 0;
  effect.pad_opening = (packed & (1u << 6)) != 0;
  return effect;
}

TextEncoding ListEncoding(const TLineList& lines) {
  // The lines hold no break, so the text's encoding is that of its lines put together.
  bool holds_mark = false;
  const int count = lines.Count();
  for (int i = 0; i < count && !holds_mark; ++i) {
    holds_mark = lines.View(i).find(WordMark) != std::string_view::npos;
  }
  if (!holds_mark) return TextEncoding::kCp1252;
  for (int i = 0; i < count; ++i) {
    if (!IsValidUtf8(lines.View(i))) return TextEncoding::kCp1252;
  }
  return TextEncoding::kUtf8;
}

}  // namespace

ClassicRules::ClassicRules(const TBeautifySettings& settings, LevelFill fill)
    : settings_(settings), fill_(fill) {}

void ClassicRules::Look(std::string_view text) {
  encoding_ = MarkEncoding(text);
  FindFirstOpener(text);
}

void ClassicRules::Look(std::string_view text, const TaskRunner& tasks) {
  const std::vector<std::size_t> starts = tasks.ScanStarts(text);
  if (starts.size() <= 2) {
    Look(text);
    return;
  }
  // MarkEncoding by stretches: they begin at line starts, so no character is cut in two,
  // and the text is valid UTF-8 exactly when every stretch is.
  const std::size_t count = starts.size() - 1;
  auto stretch = [&](std::size_t k) { return text.substr(starts[k], starts[k + 1] - starts[k]); };
  std::vector<char> marks(count);
  tasks.Run(count, [&](std::size_t k) {
    marks[k] = stretch(k).find(WordMark) != std::string_view::npos ? 1 : 0;
  });
  encoding_ = TextEncoding::kCp1252;
  if (std::find(marks.begin(), marks.end(), 1) != marks.end()) {
    std::vector<char> valid(count);
    tasks.Run(count, [&](std::size_t k) { valid[k] = IsValidUtf8(stretch(k)) ? 1 : 0; });
    if (std::find(valid.begin(), valid.end(), 0) == valid.end()) encoding_ = TextEncoding::kUtf8;
  }
  FindFirstOpener(text);
}

void ClassicRules::FindFirstOpener(std::string_view text) {
  // Only lines that hold "<%" as they stand can hold the opener once normalised: blanks
  // shrink to one and never vanish, and neither guard brings a "<" before a "%". A text
  // with a percent sign on every line and no opener is then not normalised twice.
  // Normalisation stops at the line's break, so the rest of the text can be handed to it.
  std::string normalised;
  for (std::size_t at = text.find(kScriptOpenerText); at != std::string_view::npos;) {
    std::size_t start = at;
    while (start > 0 && text[start - 1] != '\n' && text[start - 1] != '\r') --start;
    const LineFacts facts = NormaliseLine(normalised, text.substr(start), encoding_, spare_);
    if (HoldsScriptOpener(facts.line)) {
      holds_opener_ = true;
      first_opener_ = start;
      return;
    }
    const std::size_t line_end = start + facts.length;
    at = line_end >= text.size() ? std::string_view::npos : text.find(kScriptOpenerText, line_end);
  }
}

void ClassicRules::Look(const TLineList& lines) {
  encoding_ = ListEncoding(lines);
  std::string normalised;
  const int count = lines.Count();
  for (int i = 0; i < count; ++i) {
    const std::string_view line = lines.View(i);
    if (line.find(kScriptOpenerText) == std::string_view::npos) continue;
    if (HoldsScriptOpener(NormaliseLine(normalised, line, encoding_, spare_).line)) {
      holds_opener_ = true;
      first_opener_ = static_cast<std::size_t>(i);
      return;
    }
  }
}

ScannedLine ClassicRules::Scan(std::string_view line, std::string& buffer) {
  const LineFacts facts = NormaliseLine(buffer, line, encoding_, spare_);
  return {facts.line, facts.changed};
}

void ClassicRules::StartWriting() { rules_.emplace(settings_, fill_, encoding_); }

bool ClassicRules::InScriptAt(std::size_t position) const {
  // A text without a script opener is script from its first line.
  return !holds_opener_ || position > first_opener_;
}

LineCarry ClassicRules::StartCarry(std::size_t position) const {
  LineCarry carry;
  carry.InScript = InScriptAt(position);
  return carry;
}

ScannedLine ClassicRules::Indent(std::string_view scanned, Carry& carry, std::string& buffer) {
  const bool percent = scanned.find('%') != std::string_view::npos;
  const LineEffect effect = rules_->Classify(scanned, percent, carry.InScript, signature_);
  buffer.clear();
  rules_->Reindent(buffer, scanned, effect, carry);
  return {buffer, buffer != scanned};
}

ScannedLine ClassicRules::Finish(std::string_view indented, Carry& carry, std::string& buffer) {
  // Most lines hold neither pattern: they only carry the quote state on.
  if (!RepairMayChange(indented)) {
    carry.InQuotes ^= OddQuotes(indented);
    return {indented, false};
  }
  buffer.clear();
  RepairLine(buffer, indented, carry.InQuotes, spare_);
  return {buffer, buffer != indented};
}

void ClassicRules::Emit(std::string& out, const LineFacts& facts, const LineEffect& effect,
                        Carry& carry, Scratch& scratch) const {
  if (facts.percent || facts.endif) {
    scratch.line.clear();
    rules_->Reindent(scratch.line, facts.line, effect, carry);
    RepairLine(out, scratch.line, carry.InQuotes, scratch.spare);
  } else {
    // Nothing to repair: the line goes straight into the output.
    rules_->Reindent(out, facts.line, effect, carry);
    carry.InQuotes = carry.InQuotes != facts.odd_quotes;
  }
}

void ClassicRules::Write(std::string& out, std::string_view line, Carry& carry,
                         Scratch& scratch) const {
  const LineFacts facts = NormaliseLine(scratch.normalised, line, encoding_, scratch.spare);
  const LineEffect effect =
      rules_->Classify(facts.line, facts.percent, carry.InScript, scratch.signature);
  Emit(out, facts, effect, carry, scratch);
}

ClassicRules::Survey ClassicRules::StartSurvey(std::size_t position) const {
  Survey survey;
  survey.in_script = InScriptAt(position);
  return survey;
}

ClassicRules::Mark ClassicRules::SurveyLine(std::string_view line, Survey& survey,
                                            Scratch& scratch) const {
  const LineFacts facts = NormaliseLine(scratch.normalised, line, encoding_, scratch.spare);
  const LineEffect effect =
      rules_->Classify(facts.line, facts.percent, survey.in_script, scratch.signature);
  if (effect.kind == LineKind::kOpener) survey.in_script = true;
  if (effect.kind == LineKind::kScript) survey.script_change += effect.Change();
  if (effect.kind == LineKind::kHtml) survey.html_change += effect.Change();
  survey.odd_quotes ^= facts.odd_quotes;
  return Pack(effect);
}

LineCarry ClassicRules::CarryPast(const Carry& carry, const Survey& survey, std::size_t end) const {
  LineCarry past = carry;
  past.HtmlLevel += survey.html_change;
  past.ScriptLevel += survey.script_change;
  past.InQuotes = carry.InQuotes != survey.odd_quotes;
  past.InScript = InScriptAt(end);
  return past;
}

void ClassicRules::WriteMarked(std::string& out, std::string_view line, Mark mark, Carry& carry,
                               Scratch& scratch) const {
  const LineFacts facts = NormaliseLine(scratch.normalised, line, encoding_, scratch.spare);
  Emit(out, facts, Unpack(mark), carry, scratch);
}

}  // namespace quillmark
