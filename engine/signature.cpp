// The line signature and its word form.
#include "signature.h"

#include "text.h"

namespace {

// Where the comment cut and the REM cut leave the line: at the first apostrophe, or at
// the first "REM" in any letter case in front of it. Only 'R' and 'r' upper-case to 'R'
// (likewise E and M), so the search needs no upper-cased copy.
std::size_t CutPoint(std::string_view line) {
  const std::size_t apostrophe = line.find('\'');
  if (apostrophe != std::string_view::npos) line = line.substr(0, apostrophe);
  for (std::size_t i = 0; i + 3 <= line.size(); ++i) {
    if ((line[i] | 0x20) == 'r' && (line[i + 1] | 0x20) == 'e' && (line[i + 2] | 0x20) == 'm') {
      return i;
    }
  }
  return line.size();
}

// Strings pair from the left: each quote toggles, and the quotes themselves and what
// stands between two of them go; a quote without a partner takes the rest with it.
template <typename Emit>
void ForEachOutsideStrings(std::string_view text, Emit emit) {
  bool in_string = false;
  for (const char c : text) {
    if (c == '"') {
      in_string = !in_string;
    } else if (!in_string) {
      emit(c);
    }
  }
}

}  // namespace

std::string ScriptWords(std::string_view line) {
  std::string words;
  words.reserve(line.size());
  ForEachOutsideStrings(line.substr(0, CutPoint(line)), [&words](char c) {
    words.push_back(c == ' ' ? WordMark : UpperChar(c));
  });
  return words;
}

void BuildLineSignature(std::string& out, std::string_view line) {
  // The brackets are marked before the cuts in the step-by-step reading; a bracket's mark
  // never touches the letters of "REM" and goes with its string, so one pass gives the same.
  // Every character gives at most two, so the room is made once and written through a pointer.
  const std::string_view kept = line.substr(0, CutPoint(line));
  out.resize(2 * kept.size() + 2);
  char* write = out.data();
  *write++ = WordMark;
  ForEachOutsideStrings(kept, [&write](char c) {
    switch (c) {
      case ' ':
        *write++ = WordMark;
        break;
      case '>':
        *write++ = '>';
        *write++ = WordMark;
        break;
      case '<':
        *write++ = WordMark;
        *write++ = '<';
        break;
      default:
        *write++ = UpperChar(c);
    }
  });
  *write++ = WordMark;
  out.resize(static_cast<std::size_t>(write - out.data()));
}

std::string LineSignature(std::string_view line) {
  std::string signature;
  BuildLineSignature(signature, line);
  return signature;
}
