// The line signature and its word form.
#include "signature.h"

#include <array>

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
  ForEachOutsideStrings(line.substr(0, CutPoint(line)),
                        [&words](char c) { words.push_back(c == ' ' ? WordMark : UpperChar(c)); });
  return words;
}

namespace {

// What one byte of a line becomes in the signature outside strings: up to two bytes, and
// whether it needs a closer look (a quote, an apostrophe, or an R that may begin "REM").
struct SignatureCode {
  char first;
  char second;
  unsigned char length;
  bool special;
};

constexpr std::array<SignatureCode, 256> MakeSignatureCodes() {
  std::array<SignatureCode, 256> codes{};
  for (int c = 0; c < 256; ++c) {
    codes[c] = {UpperChar(static_cast<char>(c)), 0, 1, false};
  }
  codes[' '] = {WordMark, 0, 1, false};
  codes['>'] = {'>', WordMark, 2, false};
  codes['<'] = {WordMark, '<', 2, false};
  for (const char c : {'"', '\'', 'r', 'R'}) codes[static_cast<unsigned char>(c)].special = true;
  return codes;
}

constexpr std::array<SignatureCode, 256> kSignatureCodes = MakeSignatureCodes();

}  // namespace

void BuildLineSignature(std::string& out, std::string_view line) {
  // One pass: the comment and REM cuts end it, quotes toggle the string state, and the
  // brackets get their marks as they are copied. The brackets are marked before the cuts
  // in the step-by-step reading; a bracket's mark never touches the letters of "REM" and
  // goes with its string, so one pass gives the same. At worst every byte is a bracket
  // and doubles.
  out.resize(2 * line.size() + 2);
  char* put = out.data();
  *put++ = WordMark;
  bool in_string = false;
  const char* at = line.data();
  const char* const end = at + line.size();
  for (; at < end; ++at) {
    const SignatureCode& code = kSignatureCodes[static_cast<unsigned char>(*at)];
    if (code.special) [[unlikely]] {
      const char c = *at;
      if (c == '\'') break;
      if (c == '"') {
        in_string = !in_string;
        continue;
      }
      if (end - at >= 3 && (at[1] | 0x20) == 'e' && (at[2] | 0x20) == 'm') break;
    }
    if (in_string) continue;
    put[0] = code.first;
    put[1] = code.second;
    put += code.length;
  }
  *put++ = WordMark;
  out.resize(static_cast<std::size_t>(put - out.data()));
}

std::string LineSignature(std::string_view line) {
  std::string signature;
  BuildLineSignature(signature, line);
  return signature;
}
