// The classic rule set's steps, each over one line.
#include "engine/classic/classic_rules.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace quillmark {

namespace {

// What a line holds, as it stands, whenever it holds the script opener once normalised.
constexpr std::string_view kScriptOpenerText = "<%";

// What the survey keeps of a line, in one byte: its effect (the kind, and the changes before,
// from -1 to 1, and after, 0 or 1) and, for a line that normalising leaves as it stands,
// what writing it needs of normalisation. The padding flags follow from the rest, as
// Classify sets them: only an HTML line is ever left unpadded or padded untrimmed, the
// first when it lowers no level, the second when it opens one.
constexpr unsigned kAsItStands = 1u << 5;  // normalising the line changes none of its bytes
constexpr unsigned kOddQuotes = 1u << 6;   // then: it holds an odd number of double quotes
constexpr unsigned kMayRepair = 1u << 7;   // then: it holds a percent sign or "endif"

std::uint8_t Pack(const LineEffect& effect, const LineFacts& facts) {
  unsigned packed = static_cast<unsigned>(effect.kind) |
                    static_cast<unsigned>(effect.before + 1) << 2 |
                    static_cast<unsigned>(effect.after) << 4;
  if (!facts.changed) {
    packed |= kAsItStands | (facts.odd_quotes ? kOddQuotes : 0u) |
              (facts.percent || facts.endif ? kMayRepair : 0u);
  }
  return static_cast<std::uint8_t>(packed);
}

LineEffect Unpack(std::uint8_t packed) {
  LineEffect effect;
  effect.kind = static_cast<LineKind>(packed & 3u);
  effect.before = static_cast<std::int8_t>(static_cast<int>((packed >> 2) & 3u) - 1);
  effect.after = static_cast<std::int8_t>((packed >> 4) & 1u);
  const bool html = effect.kind == LineKind::kHtml;
  effect.repad = !html || effect.before < 0;
  effect.pad_opening = html && effect.after > 0;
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
  text_ = text;
  encoding_ = MarkEncoding(text);
  FindFirstOpener(text);
}

void ClassicRules::Look(const TextBytes& bytes, const TaskRunner& tasks) {
  const std::string_view text = bytes.text;
  text_ = text;
  encoding_ = TextEncoding::kCp1252;
  if (bytes.marked) {
    // MarkEncoding by stretches: they begin at line starts, so no character is cut in two,
    // and the text is valid UTF-8 exactly when every stretch is.
    const std::vector<std::size_t> starts = tasks.ScanStarts(text);
    std::vector<char> valid(starts.size() - 1);
    tasks.Run(valid.size(), [&](std::size_t k) {
      valid[k] = IsValidUtf8(text.substr(starts[k], starts[k + 1] - starts[k])) ? 1 : 0;
    });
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
  text_ = {};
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
  const LineEffect effect = rules_->Classify(scanned, 0, percent, carry.InScript, signature_);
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

std::string_view ClassicRules::FromLine(std::string_view line) const {
  // Pointers into different arrays are ordered by std::less alone.
  const std::less<const char*> before;
  const char* const text_end = text_.data() + text_.size();
  if (text_.empty() || before(line.data(), text_.data()) ||
      before(text_end, line.data() + line.size())) {
    return line;
  }
  return text_.substr(static_cast<std::size_t>(line.data() - text_.data()));
}

void ClassicRules::Write(std::string& out, std::string_view line, Carry& carry,
                         Scratch& scratch) const {
  // The rest of the text from the line on: normalising stops at the line's break all the
  // same, and reads 16 bytes at a time up to it.
  const LineFacts facts =
      NormaliseLine(scratch.normalised, FromLine(line), encoding_, scratch.spare);
  const LineEffect effect = rules_->Classify(facts.line, facts.readable, facts.percent,
                                             carry.InScript, scratch.signature);
  Emit(out, facts, effect, carry, scratch);
}

ClassicRules::Survey ClassicRules::StartSurvey(std::size_t position) const {
  Survey survey;
  survey.in_script = InScriptAt(position);
  return survey;
}

ClassicRules::Mark ClassicRules::SurveyLine(std::string_view line, Survey& survey,
                                            Scratch& scratch) const {
  const LineFacts facts =
      NormaliseLine(scratch.normalised, FromLine(line), encoding_, scratch.spare);
  const LineEffect effect = rules_->Classify(facts.line, facts.readable, facts.percent,
                                             survey.in_script, scratch.signature);
  if (effect.kind == LineKind::kOpener) survey.in_script = true;
  if (effect.kind == LineKind::kScript) survey.script_change += effect.Change();
  if (effect.kind == LineKind::kHtml) survey.html_change += effect.Change();
  survey.odd_quotes ^= facts.odd_quotes;
  return Pack(effect, facts);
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
  if ((mark & kAsItStands) != 0) {
    // The survey saw that normalising leaves the line as it is: it is not done again.
    LineFacts facts;
    facts.line = line;
    facts.length = line.size();
    facts.odd_quotes = (mark & kOddQuotes) != 0;
    facts.percent = (mark & kMayRepair) != 0;
    Emit(out, facts, Unpack(mark), carry, scratch);
    return;
  }
  const LineFacts facts =
      NormaliseLine(scratch.normalised, FromLine(line), encoding_, scratch.spare);
  Emit(out, facts, Unpack(mark), carry, scratch);
}

}  // namespace quillmark
