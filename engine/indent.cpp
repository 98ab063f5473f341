// The indentation pass.
#include "engine/indent.h"

#include <array>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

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

// Two keyword lists, a closing and an opening one, ready to be looked for in the same
// signature in a single pass. Entries are chained by their first two bytes, in list
// order, so each position of the signature tries only the entries that begin with the two
// bytes found there; the default entries all begin with the word mark, so one byte alone
// would tell them apart at no position. An entry later in its list than one already found
// is never tried.
class KeywordScan {
 public:
  static constexpr int kClosing = 0;
  static constexpr int kOpening = 1;

  /// The first entry of each list, in list order, that occurs in a signature; -1 for none.
  struct Matches {
    int closing = -1;
    int opening = -1;
  };

  KeywordScan(const std::vector<std::string>& closing, const std::vector<std::string>& opening)
      : lists_{&closing, &opening} {
    by_first_.fill(Start{});
    for (int list = 0; list < 2; ++list) {
      const std::vector<std::string>& entries = *lists_[list];
      next_[list].assign(entries.size(), kNone);
      // Chain from the back so that every chain runs in list order.
      for (std::size_t i = entries.size(); i-- > 0;) {
        const std::string& entry = entries[i];
        if (entry.empty()) continue;  // an empty entry never matches
        Start& start = by_first_[static_cast<unsigned char>(entry[0])];
        can_start_[static_cast<unsigned char>(entry[0])] = true;
        if (entry.size() == 1) {
          start.single[list] = static_cast<int>(i);
          continue;
        }
        if (start.table == kNone) {
          start.table = static_cast<int>(by_second_.size());
          by_second_.emplace_back();
          for (auto& heads : by_second_.back()) heads.fill(kNone);
        }
        int& head = by_second_[static_cast<std::size_t>(start.table)]
                              [static_cast<unsigned char>(entry[1])][list];
        next_[list][i] = head;
        head = static_cast<int>(i);
      }
    }
  }

  [[nodiscard]] Matches FirstMatches(std::string_view signature) const {
    const int none[2] = {static_cast<int>(lists_[0]->size()), static_cast<int>(lists_[1]->size())};
    int best[2] = {none[0], none[1]};
    const std::size_t size = signature.size();
    const char* const text = signature.data();
    for (std::size_t at = 0; at < size && (best[0] | best[1]) != 0; ++at) {
      // Most bytes start no entry (with the default lists, all but the word mark do).
      while (!can_start_[static_cast<unsigned char>(text[at])]) {
        if (++at == size) return Result(best, none);
      }
      const Start& start = by_first_[static_cast<unsigned char>(text[at])];
      if (start.single[0] < best[0]) best[0] = start.single[0];
      if (start.single[1] < best[1]) best[1] = start.single[1];
      if (start.table == kNone || at + 1 == size) continue;
      const auto& heads = by_second_[static_cast<std::size_t>(start.table)]
                                    [static_cast<unsigned char>(text[at + 1])];
      for (int list = 0; list < 2; ++list) {
        const std::vector<std::string>& entries = *lists_[list];
        for (int i = heads[list]; i != kNone && i < best[list];
             i = next_[list][static_cast<std::size_t>(i)]) {
          if (Occurs(entries[static_cast<std::size_t>(i)], text + at, size - at)) {
            best[list] = i;
            break;
          }
        }
      }
    }
    return Result(best, none);
  }

  [[nodiscard]] const std::string& Opening(int i) const {
    return (*lists_[kOpening])[static_cast<std::size_t>(i)];
  }

 private:
  static constexpr int kNone = -1;
  static constexpr int kAbsent = std::numeric_limits<int>::max();

  static Matches Result(const int (&best)[2], const int (&none)[2]) {
    return {best[0] == none[0] ? -1 : best[0], best[1] == none[1] ? -1 : best[1]};
  }

  // Whether `entry`, whose first two bytes are known to match, stands at `text`.
  static bool Occurs(const std::string& entry, const char* text, std::size_t left) {
    const std::size_t size = entry.size();
    if (size > left) return false;
    for (std::size_t k = 2; k < size; ++k) {
      if (entry[k] != text[k]) return false;
    }
    return true;
  }

  // What can start at a byte: per list the first one-byte entry that is that byte, and the
  // table of chains by the second byte.
  struct Start {
    int single[2] = {kAbsent, kAbsent};
    int table = kNone;
  };
  const std::vector<std::string>* lists_[2];
  std::array<bool, 256> can_start_{};
  std::array<Start, 256> by_first_{};
  std::vector<std::array<std::array<int, 2>, 256>> by_second_;
  std::vector<int> next_[2];
};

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
      BuildLineSignature(signature_, lines_.View(i));
      matches = script_.FirstMatches(signature_);
      if (matches.closing >= 0) --run_.ScriptLevel;
      // A one-line If that ends with its own End If takes back the lowering.
      if (signature_.starts_with(kIfOpening) && Contains(signature_, kIfClosing))
        ++run_.ScriptLevel;
    }
    Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    if (!on || matches.opening < 0) return;
    closing_.assign(kClosingPrefix);
    closing_.append(script_.Opening(matches.opening));
    if (!Contains(signature_, closing_)) ++run_.ScriptLevel;
  }

  void HtmlLine(int i) {
    if (!settings_.HtmlIndention) return;
    BuildLineSignature(signature_, lines_.View(i));
    const KeywordScan::Matches matches = html_.FirstMatches(signature_);
    if (matches.closing >= 0) {
      --run_.HtmlLevel;
      Repad(i, run_.HtmlLevel + run_.ScriptLevel);
    }
    if (matches.opening >= 0) {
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
