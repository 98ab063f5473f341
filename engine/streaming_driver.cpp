// A run over a whole text, one line at a time with every stage, its result in blocks.
#include "engine/streaming_driver.h"

#include <cstring>

#include "engine/structured/construct_match.h"
#include "engine/structured/line_scan.h"
#include "engine/structured/structured_rules.h"

namespace quillmark {

namespace {

std::string_view UpToNul(std::string_view text) {
  const std::size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

RunState MakeRunState(std::string_view text, const TBeautifySettings& settings) {
  RunState run;
  run.LevelWidth = LevelWidth(settings.IndentUnit);
  run.UseTabs = IndentsWithTabs(settings.IndentUnit);
  run.Encoding = MarkEncoding(text);
  return run;
}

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

// Walks the lines from `begin` to `end` as a line list cuts them, normalising each: calls
// `each(normalised, facts)` for every line.
template <typename Each>
void ForEachLine(std::string_view text, std::size_t begin, std::size_t end, TextEncoding encoding,
                 Each&& each) {
  std::string normalised;
  std::string spare;
  const char* at = text.data() + begin;
  const char* const stop = text.data() + end;
  while (at < stop) {
    // Normalisation stops at the line's break, so the lines are found on the way.
    const LineFacts facts = NormaliseLine(
        normalised, std::string_view(at, static_cast<std::size_t>(stop - at)), encoding, spare);
    const char* const line_end = at + facts.length;  // a CR, an LF or `stop`
    each(facts.line, facts);
    if (line_end == stop) break;
    at = line_end + 1;
    if (*line_end == '\r' && at < stop && *at == '\n') ++at;
  }
}

// Walks the lines from `begin` to `end` as a line list cuts them, as they stand: calls
// `each(line)` for every line.
template <typename Each>
void ForEachRawLine(std::string_view text, std::size_t begin, std::size_t end, Each&& each) {
  const char* at = text.data() + begin;
  const char* const stop = text.data() + end;
  while (at < stop) {
    const void* found = std::memchr(at, '\n', static_cast<std::size_t>(stop - at));
    const char* const line_feed = found == nullptr ? stop : static_cast<const char*>(found);
    const void* return_found = std::memchr(at, '\r', static_cast<std::size_t>(line_feed - at));
    const char* const line_end =
        return_found == nullptr ? line_feed : static_cast<const char*>(return_found);
    each(std::string_view(at, static_cast<std::size_t>(line_end - at)));
    if (line_end == stop) break;
    at = line_end + 1;
    if (*line_end == '\r' && at < stop && *at == '\n') ++at;
  }
}

}  // namespace

// What the structured rules found in the whole text: every construct event, paired, and
// per line where its events begin and how it begins.
struct TextRun::Structured {
  std::vector<ConstructEvent> events;
  std::vector<std::uint32_t> first_event;  // one more entry than lines: the end of the last
  std::vector<LineStart> starts;
  int width = 2;
  bool tabs = false;
};

TextRun::~TextRun() = default;

TextRun::TextRun(std::string_view text, const TBeautifySettings& settings,
                 std::string_view line_break)
    : text_(UpToNul(text)),
      line_break_(line_break),
      run_(MakeRunState(text_, settings)),
      rules_(settings, run_) {
  if (settings.rules == RuleSet::kStructured) {
    structured_ = std::make_unique<Structured>();
    Structured& shape = *structured_;
    shape.width = run_.LevelWidth;
    shape.tabs = run_.UseTabs;
    StructuredScan scan(settings, IsScriptOnlyText(text_), shape.events);
    ForEachRawLine(text_, 0, text_.size(), [&](std::string_view line) {
      shape.first_event.push_back(static_cast<std::uint32_t>(shape.events.size()));
      shape.starts.push_back(scan.Next(line));
    });
    shape.first_event.push_back(static_cast<std::uint32_t>(shape.events.size()));
    MatchConstructs(shape.events);
    return;
  }
  // Only lines with a percent sign can hold the opener once normalised.
  std::string normalised;
  std::string spare;
  for (std::size_t at = text_.find('%'); at != std::string_view::npos;) {
    std::size_t start = at;
    while (start > 0 && text_[start - 1] != '\n' && text_[start - 1] != '\r') --start;
    const std::size_t feed = text_.find('\n', at);
    const std::size_t line_feed = feed == std::string_view::npos ? text_.size() : feed;
    const LineFacts facts =
        NormaliseLine(normalised, text_.substr(start, line_feed - start), run_.Encoding, spare);
    if (HoldsScriptOpener(facts.line)) {
      holds_opener_ = true;
      first_opener_ = start;
      break;
    }
    const std::size_t line_end = start + facts.length;
    at = line_end >= text_.size() ? std::string_view::npos : text_.find('%', line_end);
  }
}

bool TextRun::InScriptAt(std::size_t line_start) const {
  // A text without a script opener is script from its first line.
  return !holds_opener_ || line_start > first_opener_;
}

LineCarry TextRun::StartCarry() const {
  LineCarry carry;
  carry.InScript = InScriptAt(0);
  return carry;
}

std::size_t TextRun::NextLineStart(std::size_t at) const {
  if (at >= text_.size()) return text_.size();
  const std::size_t feed = text_.find('\n', at);
  return feed == std::string_view::npos ? text_.size() : feed + 1;
}

void TextRun::Survey(std::size_t begin, std::size_t end, StretchSurvey& survey) const {
  survey = StretchSurvey();
  bool in_script = InScriptAt(begin);
  std::string signature;
  ForEachLine(text_, begin, end, run_.Encoding, [&](std::string_view line, const LineFacts& facts) {
    const LineEffect effect = rules_.Classify(line, facts.percent, in_script, signature);
    survey.effects.push_back(Pack(effect));
    if (effect.kind == LineKind::kOpener) in_script = true;
    if (effect.kind == LineKind::kScript) survey.script_change += effect.Change();
    if (effect.kind == LineKind::kHtml) survey.html_change += effect.Change();
    survey.odd_quotes ^= facts.odd_quotes;
  });
}

LineCarry TextRun::CarryPast(const LineCarry& carry, const StretchSurvey& survey,
                             std::size_t end) const {
  LineCarry past = carry;
  past.HtmlLevel += survey.html_change;
  past.ScriptLevel += survey.script_change;
  past.InQuotes = carry.InQuotes != survey.odd_quotes;
  past.InScript = InScriptAt(end);
  return past;
}

void TextRun::Write(std::size_t begin, std::size_t end, LineCarry carry,
                    const StretchSurvey* survey, std::string& block, ByteSink& sink,
                    std::size_t block_bytes) const {
  std::string signature;
  std::string line;
  std::string spare;
  std::size_t index = 0;
  ForEachLine(
      text_, begin, end, run_.Encoding, [&](std::string_view normalised, const LineFacts& facts) {
        const LineEffect effect = survey != nullptr ? Unpack(survey->effects[index++])
                                                    : rules_.Classify(normalised, facts.percent,
                                                                      carry.InScript, signature);
        if (facts.percent || facts.endif) {
          line.clear();
          rules_.Reindent(line, normalised, effect, carry);
          RepairLine(block, line, carry.InQuotes, spare);
        } else {
          // Nothing to repair: the line goes straight into the block.
          rules_.Reindent(block, normalised, effect, carry);
          carry.InQuotes = carry.InQuotes != facts.odd_quotes;
        }
        block.append(line_break_);
        if (block.size() >= block_bytes) {
          sink.Write(block);
          block.clear();
        }
      });
}

void TextRun::WriteStructured(ByteSink& sink, std::size_t block_bytes) const {
  const Structured& shape = *structured_;
  std::string block;
  block.reserve(block_bytes + (block_bytes >> 2));
  std::size_t index = 0;
  std::int64_t depth = 0;
  ForEachRawLine(text_, 0, text_.size(), [&](std::string_view line) {
    const std::uint32_t first = shape.first_event[index];
    const LineStart start = shape.starts[index];
    const std::int64_t level =
        LineLevel(shape.events.data() + first, shape.first_event[index + 1] - first, start, depth);
    ++index;
    if (start == kLineVerbatim) {
      block.append(line);
    } else {
      const std::string_view words = WithoutMargin(line);
      if (!words.empty()) AppendMargin(block, level, shape.width, shape.tabs);
      block.append(words);
    }
    block.append(line_break_);
    if (block.size() >= block_bytes) {
      sink.Write(block);
      block.clear();
    }
  });
  if (!block.empty()) sink.Write(block);
}

void TextRun::WriteAll(ByteSink& sink, std::size_t block_bytes) const {
  if (structured_ != nullptr) {
    WriteStructured(sink, block_bytes);
    return;
  }
  std::string block;
  block.reserve(block_bytes + (block_bytes >> 2));
  Write(0, text_.size(), StartCarry(), nullptr, block, sink, block_bytes);
  if (!block.empty()) sink.Write(block);
}

}  // namespace quillmark
