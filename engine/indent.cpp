// The indentation pass.
#include "engine/indent.h"

#include <string>
#include <string_view>
#include <vector>

#include "engine/keyword_scan.h"
#include "engine/signature.h"
#include "engine/text.h"

namespace quillmark {

namespace {

constexpr std::string_view kScriptOpener = "<%";
constexpr std::string_view kScriptCloser = "%>";
// \263 is the word mark (octal, so no letter after it joins the escape).
constexpr std::string_view kIfOpening = "\263IF\263";
constexpr std::string_view kIfClosing = "\263END\263IF";
constexpr std::string_view kClosingPrefix = "\263END";

bool Contains(std::string_view text, std::string_view pattern) {
  return TextPos(pattern, text) > 0;
}

class Indenter {
 public:
  Indenter(TLineList& lines, const TBeautifySettings& settings, RunState& run)
      : lines_(lines),
        settings_(settings),
        run_(run),
        script_(settings.outdent, settings.indent),
        html_(settings.outdent2, settings.indent2) {}

  void Run() {
    // A text without a script opener is script from its first line.
    bool in_script = !AnyLineContains(kScriptOpener);
    const int count = lines_.Count();
    for (int i = 0; i < count; ++i) {
      const std::string_view line = lines_.View(i);
      // Both brackets hold a percent sign, and most lines hold none.
      const bool has_percent = line.find('%') != std::string_view::npos;
      if (has_percent && Contains(line, kScriptOpener)) {
        in_script = true;
        Repad(i, run_.HtmlLevel + run_.ScriptLevel);
      } else if (has_percent && Contains(line, kScriptCloser)) {
        Repad(i, run_.HtmlLevel + run_.ScriptLevel);
      } else if (in_script) {
        ScriptLine(i);
      } else {
        HtmlLine(i);
      }
    }
  }

 private:
  bool AnyLineContains(std::string_view pattern) const {
    for (int i = 0; i < lines_.Count(); ++i) {
      if (Contains(lines_.View(i), pattern)) return true;
    }
    return false;
  }

  void ScriptLine(int i) {
    const bool on = settings_.ScriptIndention;
    KeywordScan::Matches matches;
    if (on) {
      BuildLineSignature(signature_, lines_.View(i), run_.Encoding);
      matches = script_.FirstMatches(signature_);
      if (matches.closing != KeywordScan::kNotFound) --run_.ScriptLevel;
      // A one-line If that ends with its own End If takes back the lowering.
      if (signature_.starts_with(kIfOpening) && Contains(signature_, kIfClosing))
        ++run_.ScriptLevel;
    }
    Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    if (!on || matches.opening == KeywordScan::kNotFound) return;
    closing_.assign(kClosingPrefix);
    closing_.append(script_.Opening(matches.opening));
    if (!Contains(signature_, closing_)) ++run_.ScriptLevel;
  }

  void HtmlLine(int i) {
    if (!settings_.HtmlIndention) return;
    BuildLineSignature(signature_, lines_.View(i), run_.Encoding);
    const KeywordScan::Matches matches = html_.FirstMatches(signature_);
    if (matches.closing != KeywordScan::kNotFound) {
      --run_.HtmlLevel;
      Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    }
    if (matches.opening != KeywordScan::kNotFound) {
      // Padded as the line now stands, without trimming it first.
      const std::string_view line = lines_.View(i);
      padded_.clear();
      AppendLevelFill(LevelChars(run_.HtmlLevel));
      padded_.append(line);
      lines_.Put(i, padded_);
      ++run_.HtmlLevel;
    }
  }

  std::int64_t LevelChars(std::int64_t level_sum) const { return run_.LevelWidth * level_sum; }

  void AppendLevelFill(std::int64_t chars) {
    if (chars > 0) padded_.append(static_cast<std::size_t>(chars), run_.UseTabs ? '\t' : ' ');
  }

  // The trimmed line with the level's characters in front of the blanks it keeps of its
  // own margin (one for each character that trimming took from either end). A negative
  // level takes those blanks away, down to none.
  void Repad(int i, std::int64_t level_sum) {
    const std::string_view line = lines_.View(i);
    const std::string_view trimmed = TrimEnds(line);
    const auto margin = static_cast<std::int64_t>(line.size() - trimmed.size());
    const std::int64_t level_chars = LevelChars(level_sum);
    padded_.clear();
    if (level_chars >= 0) {
      AppendLevelFill(level_chars);
      padded_.append(static_cast<std::size_t>(margin), ' ');
    } else if (margin + level_chars > 0) {
      padded_.append(static_cast<std::size_t>(margin + level_chars), ' ');
    }
    padded_.append(trimmed);
    if (padded_ != line) lines_.Put(i, padded_);
  }

  TLineList& lines_;
  const TBeautifySettings& settings_;
  RunState& run_;
  const KeywordScan script_;
  const KeywordScan html_;
  std::string signature_;
  std::string closing_;
  std::string padded_;
};

}  // namespace

void IndentPass(TLineList& lines, const TBeautifySettings& settings, RunState& run) {
  Indenter(lines, settings, run).Run();
}

}  // namespace quillmark
