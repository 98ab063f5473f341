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
  out.clear();
  out.push_back(WordMark);
  ForEachOutsideStrings(line.substr(0, CutPoint(line)), [&out](char c) {
    switch (c) {
      case ' ':
        out.push_back(WordMark);
        break;
      case '>':
        out.push_back('>');
        out.push_back(WordMark);
        break;
      case '<':
        out.push_back(WordMark);
        out.push_back('<');
        break;
      default:
        out.push_back(UpperChar(c));
    }
  });
  out.push_back(WordMark);
}

std::string LineSignature(std::string_view line) {
  std::string signature;
  BuildLineSignature(signature, line);
  return signature;
}
