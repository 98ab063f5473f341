// The indentation pass.
#include "indent.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "signature.h"
#include "text.h"

namespace {

constexpr std::string_view kScriptOpener = "<%";
constexpr std::string_view kScriptCloser = "%>";
constexpr std::string_view kIfOpening = "\xB3" "IF\xB3";
constexpr std::string_view kIfClosing = "\xB3" "END\xB3" "IF";
constexpr std::string_view kClosingPrefix = "\xB3" "END";

bool Holds(std::string_view text, std::string_view pattern) {
  return TextPos(pattern, text) > 0;
}

// One keyword list, ready to be looked for in a signature in a single pass. A position of
// the signature tries only the entries that can start there: entries of one byte are
// chained by that byte, longer ones by their first two bytes, after a bit table of those
// pairs has said that any entry starts so. Most entries begin with the word mark, so the
// first byte alone would let nearly all of them be tried at every mark. An entry later in
// the list than one already found is never tried.
class KeywordScan {
 public:
  explicit KeywordScan(const std::vector<std::string>& entries) : entries_(entries) {
    next_.assign(entries.size(), kNone);
    single_heads_.fill(kNone);
    pair_heads_.fill(kNone);
    // Chain from the back so that every chain runs in list order.
    for (std::size_t i = entries.size(); i-- > 0;) {
      const std::string_view entry = entries[i];
      if (entry.empty()) continue;  // an empty entry never matches
      const auto first = static_cast<unsigned char>(entry[0]);
      starts_[first] = true;
      int* head = nullptr;
      if (entry.size() == 1) {
        head = &single_heads_[first];
      } else {
        const unsigned pair = Pair(entry);
        pairs_[pair / 64] |= std::uint64_t{1} << (pair % 64);
        head = &pair_heads_[PairBucket(pair)];
      }
      next_[i] = *head;
      *head = static_cast<int>(i);
    }
  }

  /// Index of the first entry, in list order, that occurs in `signature`; -1 when none does.
  [[nodiscard]] int FirstMatch(std::string_view signature) const {
    const int none = static_cast<int>(entries_.size());
    int best = none;
    const std::size_t size = signature.size();
    for (std::size_t at = 0; at < size && best > 0; ++at) {
      const auto first = static_cast<unsigned char>(signature[at]);
      if (!starts_[first]) continue;
      const std::string_view rest = signature.substr(at);
      best = FirstInChain(single_heads_[first], rest, best);
      if (at + 1 == size) continue;
      const unsigned pair = Pair(rest);
      if ((pairs_[pair / 64] >> (pair % 64) & 1u) == 0) continue;
      best = FirstInChain(pair_heads_[PairBucket(pair)], rest, best);
    }
    return best == none ? -1 : best;
  }

  [[nodiscard]] const std::string& Entry(int i) const {
    return entries_[static_cast<std::size_t>(i)];
  }

 private:
  static constexpr int kNone = -1;

  static unsigned Pair(std::string_view text) {
    return static_cast<unsigned char>(text[0]) << 8 | static_cast<unsigned char>(text[1]);
  }
  static std::size_t PairBucket(unsigned pair) { return (pair * 40503u >> 8) & 255u; }

  // The first entry of the chain from `head` that `rest` starts with, if it comes before
  // `best`; else `best`.
  int FirstInChain(int head, std::string_view rest, int best) const {
    for (int i = head; i != kNone && i < best; i = next_[static_cast<std::size_t>(i)]) {
      if (rest.starts_with(entries_[static_cast<std::size_t>(i)])) return i;
    }
    return best;
  }

  const std::vector<std::string>& entries_;
  std::array<bool, 256> starts_{};
  std::array<std::uint64_t, 65536 / 64> pairs_{};
  std::array<int, 256> single_heads_{};
  std::array<int, 256> pair_heads_{};
  std::vector<int> next_;
};

class Indenter {
 public:
  Indenter(TLineList& lines, const TBeautifySettings& settings, RunState& run)
      : lines_(lines),
        settings_(settings),
        run_(run),
        indent_(settings.indent),
        outdent_(settings.outdent),
        indent2_(settings.indent2),
        outdent2_(settings.outdent2) {}

  void Run() {
    // A text without a script opener is script from its first line.
    bool in_script = !AnyLineHolds(kScriptOpener);
    const int count = lines_.Count();
    for (int i = 0; i < count; ++i) {
      const std::string_view line = lines_.View(i);
      // Both brackets hold a percent sign, and most lines hold none.
      const bool has_percent = line.find('%') != std::string_view::npos;
      if (has_percent && Holds(line, kScriptOpener)) {
        in_script = true;
        Repad(i, run_.HtmlLevel + run_.ScriptLevel);
      } else if (has_percent && Holds(line, kScriptCloser)) {
        Repad(i, run_.HtmlLevel + run_.ScriptLevel);
      } else if (in_script) {
        ScriptLine(i);
      } else {
        HtmlLine(i);
      }
    }
  }

 private:
  bool AnyLineHolds(std::string_view pattern) const {
    for (int i = 0; i < lines_.Count(); ++i) {
      if (Holds(lines_.View(i), pattern)) return true;
    }
    return false;
  }

  void ScriptLine(int i) {
    const bool on = settings_.ScriptIndention;
    if (on) {
      BuildLineSignature(signature_, lines_.View(i));
      if (outdent_.FirstMatch(signature_) >= 0) --run_.ScriptLevel;
      // A one-line If that ends with its own End If takes back the lowering.
      if (signature_.starts_with(kIfOpening) && Holds(signature_, kIfClosing)) ++run_.ScriptLevel;
    }
    Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    if (!on) return;
    const int opened = indent_.FirstMatch(signature_);
    if (opened < 0) return;
    closing_.assign(kClosingPrefix);
    closing_.append(indent_.Entry(opened));
    if (!Holds(signature_, closing_)) ++run_.ScriptLevel;
  }

  void HtmlLine(int i) {
    if (!settings_.HtmlIndention) return;
    BuildLineSignature(signature_, lines_.View(i));
    if (outdent2_.FirstMatch(signature_) >= 0) {
      --run_.HtmlLevel;
      Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    }
    if (indent2_.FirstMatch(signature_) >= 0) {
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
  const KeywordScan indent_;
  const KeywordScan outdent_;
  const KeywordScan indent2_;
  const KeywordScan outdent2_;
  std::string signature_;
  std::string closing_;
  std::string padded_;
};

}  // namespace

void IndentPass(TLineList& lines, const TBeautifySettings& settings, RunState& run) {
  Indenter(lines, settings, run).Run();
}
