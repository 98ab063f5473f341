// The beautifier's rules read literally: whole-text rewrites where the rules say whole text,
// one step after the other where the engine fuses them into one pass.
#include "fuzz/reference_model.h"

#include <algorithm>

#include "engine/text.h"

namespace quillmark {

namespace model {

bool Contains(std::string_view text, std::string_view pattern) {
  return !pattern.empty() && text.find(pattern) != std::string_view::npos;
}

std::string Replace(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(text);
  std::string out;
  std::size_t at = 0;
  for (std::size_t found = text.find(from); found != std::string_view::npos;
       found = text.find(from, at)) {
    out.append(text.substr(at, found - at));
    out.append(to);
    at = found + from.size();
  }
  out.append(text.substr(at));
  return out;
}

namespace {

bool IsControl(char c) { return static_cast<unsigned char>(c) <= 32; }

std::string Join(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) {
    text += line;
    text += "\r\n";
  }
  return text;
}

}  // namespace

std::string Trim(std::string_view text) {
  while (!text.empty() && IsControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsControl(text.back())) text.remove_suffix(1);
  return std::string(text);
}

std::string WithoutControls(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (!IsControl(c)) out += c;
  }
  return out;
}

// The case table is the engine's own choice (any mapping of the code page that keeps the
// length and the word mark serves), so the model takes it from there.
std::string Upper(std::string_view text) { return UpperText(text); }

Lines SplitText(std::string_view text) {
  text = text.substr(0, text.find('\0'));
  Lines lines;
  std::string line;
  bool pending = false;  // bytes or nothing since the last break: does a line wait?
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      line += c;
      pending = true;
    }
  }
  if (pending) lines.push_back(line);
  return lines;
}

std::string Collapse(std::string_view text) {
  std::string out;
  bool in_string = false;
  for (const char c : text) {
    if (!in_string && c == ' ' && !out.empty() && out.back() == ' ') {
      // The previous blank was outside a string too: a quote in between would have
      // ended the run.
      continue;
    }
    if (c == '"') in_string = !in_string;
    out += c;
  }
  return out;
}

std::string ReplaceOutside(std::string_view text, std::string_view from, std::string_view to) {
  if (text.find('"') == std::string_view::npos) return Replace(text, from, to);
  std::string out;
  bool outside = true;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t quote = text.find('"', at);
    const std::size_t end = quote == std::string_view::npos ? text.size() : quote + 1;
    const std::string_view segment = text.substr(at, end - at);
    out += outside ? Replace(segment, from, to) : std::string(segment);
    outside = !outside;
    at = end;
  }
  return out;
}

bool IsUtf8(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      length = 1;
      code = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      code = lead & 0x1Fu;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      code = lead & 0x0Fu;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      code = lead & 0x07u;
    } else {
      return false;
    }
    if (at + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[at + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = (code << 6) | (next & 0x3Fu);
    }
    static constexpr std::uint32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < kShortest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
      return false;
    }
    at += length;
  }
  return true;
}

std::string Signature(std::string_view line, bool utf8) {
  std::string text(line.substr(0, line.find('\'')));
  if (utf8) text = Replace(text, std::string(1, kMark), std::string(1, kMarkInCharacter));
  text = Replace(text, ">", std::string(">") + kMark);
  text = Replace(text, "<", std::string(1, kMark) + "<");
  const std::size_t rem = Upper(text).find("REM");
  if (rem != std::string::npos) text.erase(rem);
  for (std::size_t open = text.find('"'); open != std::string::npos; open = text.find('"')) {
    const std::size_t close = text.find('"', open + 1);
    text.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
  }
  text = Replace(text, " ", std::string(1, kMark));
  return kMark + Upper(text) + kMark;
}

namespace {

struct Run {
  std::int64_t width = 2;
  bool tabs = false;
  std::int64_t html = 0;
  std::int64_t script = 0;
  bool utf8 = false;
};

std::string Repad(const std::string& line, const Run& run, std::int64_t level_sum) {
  const auto n = static_cast<std::int64_t>(line.size());
  const std::string trimmed = Trim(line);
  const auto kept = n - static_cast<std::int64_t>(trimmed.size());
  const std::int64_t level = run.width * level_sum;
  if (run.tabs && level >= 0) {
    return std::string(static_cast<std::size_t>(level), '\t') +
           std::string(static_cast<std::size_t>(kept), ' ') + trimmed;
  }
  const std::int64_t width = n + level;
  if (width <= static_cast<std::int64_t>(trimmed.size())) return trimmed;
  return std::string(static_cast<std::size_t>(width) - trimmed.size(), ' ') + trimmed;
}

// Index of the first entry of `list` that `signature` holds; -1 when none.
int FirstHeld(const std::string& signature, const std::vector<std::string>& list) {
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (Contains(signature, list[i])) return static_cast<int>(i);
  }
  return -1;
}

void ScriptLine(std::string& line, const TBeautifySettings& settings, Run& run) {
  const std::string signature = Signature(line, run.utf8);
  const std::string mark(1, kMark);
  if (settings.ScriptIndention) {
    if (FirstHeld(signature, settings.outdent) >= 0) --run.script;
    if (signature.substr(0, 4) == mark + "IF" + mark &&
        Contains(signature, mark + "END" + mark + "IF")) {
      ++run.script;
    }
  }
  line = Repad(line, run, run.html + run.script);
  if (!settings.ScriptIndention) return;
  const int opened = FirstHeld(signature, settings.indent);
  if (opened >= 0 &&
      !Contains(signature, mark + "END" + settings.indent[static_cast<std::size_t>(opened)])) {
    ++run.script;
  }
}

void HtmlLine(std::string& line, const TBeautifySettings& settings, Run& run) {
  if (!settings.HtmlIndention) return;
  const std::string signature = Signature(line, run.utf8);
  if (FirstHeld(signature, settings.outdent2) >= 0) {
    --run.html;
    line = Repad(line, run, run.html + run.script);
  }
  if (FirstHeld(signature, settings.indent2) >= 0) {
    // Padded without trimming: the level's characters go in front of the line as it stands.
    const std::int64_t level = run.width * run.html;
    if (level > 0)
      line = std::string(static_cast<std::size_t>(level), run.tabs ? '\t' : ' ') + line;
    ++run.html;
  }
}

}  // namespace

Lines Beautify(const Lines& input, const TBeautifySettings& settings) {
  static constexpr std::int64_t kWidths[] = {1, 2, 3, 1, 2};
  Run run;
  run.width = kWidths[static_cast<int>(settings.IndentUnit)];
  run.tabs =
      settings.IndentUnit == TIndentUnit::iuTab1 || settings.IndentUnit == TIndentUnit::iuTab2;

  run.utf8 = IsUtf8(Join(input));

  Lines lines = input;
  for (std::string& line : lines) {
    line = Collapse(line);
    if (Contains(line, kOpenExpr)) line = Replace(line, kOpenExpr, kOpenGuard);
    if (Contains(line, kClose)) line = Replace(line, kClose, kCloseGuard);
    if (!run.utf8) line = Replace(line, std::string(2, kMark), std::string(1, kMark));
    for (char& c : line) {
      if (c == '\t') c = ' ';
    }
  }

  bool in_script = !Contains(Join(lines), "<%");
  for (std::string& line : lines) {
    if (Contains(line, "<%")) {
      in_script = true;
      line = Repad(line, run, run.html + run.script);
    } else if (Contains(line, "%>")) {
      line = Repad(line, run, run.html + run.script);
    } else if (in_script) {
      ScriptLine(line, settings, run);
    } else {
      HtmlLine(line, settings, run);
    }
  }

  lines = SplitText(ReplaceOutside(Join(lines), "endif", "end if"));
  lines = SplitText(Replace(Join(lines), kOpenGuard, kOpenExpr));
  lines = SplitText(Replace(Join(lines), kCloseGuard, kClose));
  return lines;
}

TBeautifySettings SettingsFromByte(std::uint8_t byte) {
  static constexpr TIndentUnit kUnits[] = {TIndentUnit::iuSpace1, TIndentUnit::iuSpace2,
                                           TIndentUnit::iuSpace3, TIndentUnit::iuTab1,
                                           TIndentUnit::iuTab2};
  TBeautifySettings settings;
  settings.HtmlIndention = (byte & 1) != 0;
  settings.ScriptIndention = (byte & 2) != 0;
  settings.IndentUnit = kUnits[((byte >> 2) & 7) % 5];
  return settings;
}

void ListsFromBytes(std::string_view bytes, TBeautifySettings& settings) {
  std::vector<std::string>* lists[] = {&settings.indent, &settings.outdent, &settings.indent2,
                                       &settings.outdent2};
  for (std::vector<std::string>* list : lists) {
    list->clear();
    const std::size_t end = std::min(bytes.find('\0'), bytes.size());
    std::string_view group = bytes.substr(0, end);
    bytes.remove_prefix(std::min(end + 1, bytes.size()));
    while (true) {
      const std::size_t lf = group.find('\n');
      list->emplace_back(group.substr(0, lf));
      if (lf == std::string_view::npos) break;
      group.remove_prefix(lf + 1);
    }
  }
}

}  // namespace model

}  // namespace quillmark
