// The indentation pass.
#include "indent.h"

#include <algorithm>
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

// One keyword list, ready to be looked for in a signature in a single pass. Entries are
// chained by a hash of their first three bytes (fewer for shorter entries), so a position
// of the signature tries only the entries that can start there; and an entry later in the
// list than one already found is never tried. Most entries start with the word mark, so
// chaining by the first byte alone would try nearly all of them at every mark.
class KeywordScan {
 public:
  explicit KeywordScan(const std::vector<std::string>& entries) : entries_(entries) {
    next_.assign(entries.size(), kNone);
    // Chain from the back so that every chain runs in list order.
    for (std::size_t i = entries.size(); i-- > 0;) {
      const std::string_view entry = entries[i];
      if (entry.empty()) continue;  // an empty entry never matches
      starts_[static_cast<unsigned char>(entry[0])] = true;
      int& head = Head(entry.size(), entry);
      next_[i] = head;
      head = static_cast<int>(i);
      has_length_[std::min<std::size_t>(entry.size(), 3) - 1] = true;
    }
    for (int c = 0; c < 256; ++c) {
      if (!starts_[static_cast<std::size_t>(c)]) continue;
      only_start_ = only_start_ == kNoStart ? c : kManyStarts;
    }
    if (only_start_ == kNoStart) only_start_ = kManyStarts;
  }

  /// Index of the first entry, in list order, that occurs in `signature`; -1 when none does.
  [[nodiscard]] int FirstMatch(std::string_view signature) const {
    const int none = static_cast<int>(entries_.size());
    int best = none;
    for (std::size_t at = 0; at < signature.size() && best > 0; ++at) {
      if (only_start_ >= 0) {
        // One byte starts every entry (the word mark, usually): jump to its next place.
        at = signature.find(static_cast<char>(only_start_), at);
        if (at == std::string_view::npos) break;
      } else if (!starts_[static_cast<unsigned char>(signature[at])]) {
        continue;
      }
      const std::string_view rest = signature.substr(at);
      for (std::size_t length = 1; length <= 3 && length <= rest.size(); ++length) {
        if (!has_length_[length - 1]) continue;
        for (int i = ChainHead(length, rest); i != kNone && i < best;
             i = next_[static_cast<std::size_t>(i)]) {
          if (StartsWith(rest, entries_[static_cast<std::size_t>(i)])) {
            best = i;
            break;
          }
        }
      }
    }
    return best == none ? -1 : best;
  }

  [[nodiscard]] const std::string& Entry(int i) const {
    return entries_[static_cast<std::size_t>(i)];
  }

 private:
  static constexpr int kNone = -1;
  static constexpr std::size_t kBuckets = 1024;

  static std::size_t Hash(std::string_view key) {
    std::size_t hash = 0;
    for (const char c : key) hash = hash * 31 + static_cast<unsigned char>(c);
    return hash % kBuckets;
  }

  // Entries of one, two, and three or more bytes have a chain table each.
  int& Head(std::size_t length, std::string_view key) {
    const std::size_t table = std::min<std::size_t>(length, 3) - 1;
    auto& heads = heads_[table];
    if (heads.empty()) heads.assign(kBuckets, kNone);
    return heads[Hash(key.substr(0, table + 1))];
  }

  int ChainHead(std::size_t length, std::string_view rest) const {
    return heads_[length - 1][Hash(rest.substr(0, length))];
  }

  static bool StartsWith(std::string_view text, std::string_view entry) {
    if (entry.size() > text.size()) return false;
    for (std::size_t i = 0; i < entry.size(); ++i) {
      if (text[i] != entry[i]) return false;
    }
    return true;
  }

  const std::vector<std::string>& entries_;
  static constexpr int kNoStart = -2;
  static constexpr int kManyStarts = -1;
  std::array<bool, 256> starts_{};
  int only_start_ = kNoStart;  // the one byte every entry starts with, or kManyStarts
  std::array<bool, 3> has_length_{};
  std::array<std::vector<int>, 3> heads_;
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
      if (Holds(line, kScriptOpener)) {
        in_script = true;
        Repad(i, run_.HtmlLevel + run_.ScriptLevel);
      } else if (Holds(line, kScriptCloser)) {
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
