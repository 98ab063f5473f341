// The line signature and its word form.
#include "engine/signature.h"

#include <array>

#include "engine/text.h"

namespace quillmark {

namespace {

// What one byte of a line becomes outside strings: up to two bytes, and whether it needs a
// closer look (a quote, an apostrophe, or an R that may begin "REM").
struct WordCode {
  char first;
  char second;
  unsigned char length;
  bool special;
};

using WordCodes = std::array<WordCode, 256>;

// Upper case, a blank as the word mark; in a signature the angle brackets also carry a
// word mark on their outer side. In UTF-8 text the line's own 0xB3 bytes are parts of
// characters and must not read as marks.
constexpr WordCodes MakeWordCodes(bool mark_brackets, TextEncoding encoding) {
  WordCodes codes{};
  for (int c = 0; c < 256; ++c) codes[c] = {UpperChar(static_cast<char>(c)), 0, 1, false};
  if (encoding == TextEncoding::kUtf8) {
    codes[static_cast<unsigned char>(WordMark)] = {WordMarkInCharacter, 0, 1, false};
  }
  codes[' '] = {WordMark, 0, 1, false};
  if (mark_brackets) {
    codes['>'] = {'>', WordMark, 2, false};
    codes['<'] = {WordMark, '<', 2, false};
  }
  for (const char c : {'"', '\'', 'r', 'R'}) codes[static_cast<unsigned char>(c)].special = true;
  return codes;
}

constexpr WordCodes kWordCodes[] = {MakeWordCodes(false, TextEncoding::kCp1252),
                                    MakeWordCodes(false, TextEncoding::kUtf8)};
constexpr WordCodes kSignatureCodes[] = {MakeWordCodes(true, TextEncoding::kCp1252),
                                         MakeWordCodes(true, TextEncoding::kUtf8)};

constexpr std::size_t Index(TextEncoding encoding) {
  return encoding == TextEncoding::kUtf8 ? 1 : 0;
}

// Writes the word form of `line` at `put`, each byte through `codes`, and returns the end.
// One pass: the comment and REM cuts end it (inside strings too), and quotes pair from the
// left, each taking what stands up to its partner, or the rest of the line when it has
// none. Only 'R' and 'r' upper-case to 'R' (likewise E and M), so the REM cut needs no
// upper-cased copy. The brackets are marked before the cuts in the step-by-step reading; a
// bracket's mark never touches the letters of "REM" and goes with its string, so one pass
// gives the same. Every kept byte writes both bytes of its code and moves on by the code's
// length, which saves a branch per byte but writes a zero one byte past the last word: `put`
// needs room for the line plus one byte, twice the line plus one when brackets are marked.
char* PutWords(char* put, std::string_view line, const WordCodes& codes) {
  bool in_string = false;
  const char* at = line.data();
  const char* const end = at + line.size();
  for (; at < end; ++at) {
    const WordCode& code = codes[static_cast<unsigned char>(*at)];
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
  return put;
}

}  // namespace

std::string ScriptWords(std::string_view line, TextEncoding encoding) {
  // The word form is never longer than the line; one more byte for PutWords' spare write.
  std::string words(line.size() + 1, '\0');
  words.resize(static_cast<std::size_t>(PutWords(words.data(), line, kWordCodes[Index(encoding)]) -
                                        words.data()));
  return words;
}

void BuildLineSignature(std::string& out, std::string_view line, TextEncoding encoding) {
  // The two marks around at most two bytes per line byte; PutWords' spare byte falls on the
  // place of the closing mark.
  out.resize(2 * line.size() + 2);
  char* put = out.data();
  *put++ = WordMark;
  put = PutWords(put, line, kSignatureCodes[Index(encoding)]);
  *put++ = WordMark;
  out.resize(static_cast<std::size_t>(put - out.data()));
}

std::string LineSignature(std::string_view line, TextEncoding encoding) {
  std::string signature;
  BuildLineSignature(signature, line, encoding);
  return signature;
}

}  // namespace quillmark
