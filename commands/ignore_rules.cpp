// Matching the paths below a folder against ignore patterns.
#include "commands/ignore_rules.h"

#include "engine/line_cut.h"

namespace quillmark {

namespace {

// Whether the set that opens `pattern` (just after its "[") holds `c`; `length` gets how
// many characters the set takes up to and with its "]". False when it is not closed.
bool SetHolds(std::string_view pattern, char c, std::size_t& length) {
  std::size_t at = 0;
  const bool negated = at < pattern.size() && (pattern[at] == '!' || pattern[at] == '^');
  if (negated) ++at;
  bool held = false;
  bool first = true;
  while (at < pattern.size() && (pattern[at] != ']' || first)) {
    first = false;
    char low = pattern[at];
    if (low == '\\' && at + 1 < pattern.size()) low = pattern[++at];
    ++at;
    char high = low;
    if (at + 1 < pattern.size() && pattern[at] == '-' && pattern[at + 1] != ']') {
      high = pattern[at + 1];
      at += 2;
      if (high == '\\' && at < pattern.size()) high = pattern[at++];
    }
    const auto u = static_cast<unsigned char>(c);
    if (static_cast<unsigned char>(low) <= u && u <= static_cast<unsigned char>(high)) {
      held = true;
    }
  }
  if (at >= pattern.size()) {
    length = 0;
    return false;
  }
  length = at + 1;
  return held != negated && c != '/';
}

// How a try at matching ended. The two aborts stop the tries of the stars before it, as
// git's matcher does, so that a pattern of many stars takes polynomial time, not
// exponential: a text that ran out runs out again on any later split of it, and a "/" that
// a "*" cannot pass stops every "*" before it too.
enum class Match { kYes, kNo, kTextRanOut, kStoppedAtSlash };

// GlobMatches from `p` in the pattern and `t` in the path; `p_start` says whether `p` stands
// where a "**" may begin (the pattern's start or just after a "/").
Match Matches(std::string_view p, std::string_view t, bool p_start) {
  while (!p.empty()) {
    if (p.starts_with("**") && p_start && (p.size() == 2 || p[2] == '/')) {
      if (p.size() == 2) return Match::kYes;  // "/**" at the end: all below
      const std::string_view rest = p.substr(3);
      // "**/": none, or any number of folders.
      for (std::size_t at = 0;; ++at) {
        const Match tried = Matches(rest, t.substr(at), true);
        if (tried == Match::kYes || tried == Match::kTextRanOut) return tried;
        at = t.find('/', at);
        if (at == std::string_view::npos) return Match::kNo;
      }
    }
    const char c = p.front();
    if (c == '*') {
      while (!p.empty() && p.front() == '*') p.remove_prefix(1);
      for (std::size_t at = 0;; ++at) {
        const Match tried = Matches(p, t.substr(at), false);
        if (tried != Match::kNo) return tried;
        if (at == t.size()) return Match::kTextRanOut;
        if (t[at] == '/') return Match::kStoppedAtSlash;
      }
    }
    if (t.empty()) return Match::kTextRanOut;
    if (c == '?') {
      if (t.front() == '/') return Match::kNo;
      p.remove_prefix(1);
    } else if (c == '[') {
      std::size_t length = 0;
      // An unclosed set matches nothing, as in git.
      if (!SetHolds(p.substr(1), t.front(), length)) return Match::kNo;
      p.remove_prefix(1 + length);
    } else {
      char literal = c;
      if (c == '\\' && p.size() > 1) {
        literal = p[1];
        p.remove_prefix(1);
      }
      if (t.front() != literal) return Match::kNo;
      p.remove_prefix(1);
    }
    p_start = t.front() == '/';
    t.remove_prefix(1);
  }
  return t.empty() ? Match::kYes : Match::kNo;
}

}  // namespace

bool GlobMatches(std::string_view pattern, std::string_view path) {
  return Matches(pattern, path, true) == Match::kYes;
}

IgnoreRules::IgnoreRules(std::string_view text) {
  ForEachTextLine(text, [this](const TextLine& line) { Add(line.line); });
}

void IgnoreRules::Add(std::string_view line) {
  if (line.empty() || line.front() == '#') return;
  // Trailing blanks go, but one a backslash keeps stays.
  while (!line.empty() && line.back() == ' ' &&
         !(line.size() >= 2 && line[line.size() - 2] == '\\')) {
    line.remove_suffix(1);
  }
  Rule rule;
  if (line.starts_with('!')) {
    rule.negated = true;
    line.remove_prefix(1);
  } else if (line.starts_with("\\!") || line.starts_with("\\#")) {
    line.remove_prefix(1);
  }
  if (line.ends_with('/')) {
    rule.folders_only = true;
    line.remove_suffix(1);
  }
  if (line.empty()) return;
  rule.whole_path = line.find('/') != std::string_view::npos;
  if (line.starts_with('/')) line.remove_prefix(1);
  rule.pattern = std::string(line);
  rules_.push_back(std::move(rule));
}

std::optional<bool> IgnoreRules::Verdict(std::string_view path, bool folder) const {
  const std::size_t slash = path.rfind('/');
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  for (auto rule = rules_.rbegin(); rule != rules_.rend(); ++rule) {
    if (rule->folders_only && !folder) continue;
    if (GlobMatches(rule->pattern, rule->whole_path ? path : name)) return !rule->negated;
  }
  return std::nullopt;
}

bool IgnoreRules::Ignores(std::string_view path) const {
  if (rules_.empty()) return false;
  for (std::size_t slash = path.find('/'); slash != std::string_view::npos;
       slash = path.find('/', slash + 1)) {
    if (Verdict(path.substr(0, slash), true).value_or(false)) return true;
  }
  return Verdict(path, false).value_or(false);
}

}  // namespace quillmark
