// The line signature and its word form.
#include "engine/classic/signature.h"

#include <algorithm>
#include <array>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
  for (std::size_t c = 0; c < 256; ++c) codes[c] = {UpperChar(static_cast<char>(c)), 0, 1, false};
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
// `readable` bytes after the line may be read: with 17 of them the blocks of 16 run to the
// line's end (most lines are short, and their last bytes would otherwise go one by one).
template <bool kMarkBrackets>
char* PutWords(char* put, std::string_view line, const WordCodes& codes, std::size_t readable) {
  bool in_string = false;
  const char* at = line.data();
  const char* const end = at + line.size();
  for (; at < end; ++at) {
#if defined(__SSE2__)
    // Sixteen bytes at once up to the first that needs the table: a quote, an apostrophe,
    // the R of a "REM", a bracket that brings a mark, a byte above 127 (letters of the code
    // page, or a UTF-8 0xB3). The three loads of the REM test need two bytes past the 16;
    // `put` then has room for 16 more, as the table's writes need up to two per byte. Bytes
    // past the line's end only ever cut a block short, and the block stops at the end.
    while (at < end && static_cast<std::size_t>(end - at) + readable >= 18) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      const __m128i folded = _mm_or_si128(bytes, _mm_set1_epi8(0x20));
      const __m128i next = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)),
                                        _mm_set1_epi8(0x20));
      const __m128i after = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2)),
                                         _mm_set1_epi8(0x20));
      __m128i special = _mm_and_si128(_mm_cmpeq_epi8(folded, _mm_set1_epi8('r')),
                                      _mm_and_si128(_mm_cmpeq_epi8(next, _mm_set1_epi8('e')),
                                                    _mm_cmpeq_epi8(after, _mm_set1_epi8('m'))));
      special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')));
      special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\'')));
      if (!in_string) {
        // Bytes above 127 read as negative.
        special = _mm_or_si128(special, _mm_cmplt_epi8(bytes, _mm_setzero_si128()));
        if constexpr (kMarkBrackets) {
          special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')));
          special = _mm_or_si128(special, _mm_cmpeq_epi8(bytes, _mm_set1_epi8('>')));
        }
      }
      const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
      const auto left = static_cast<unsigned>(std::min<std::ptrdiff_t>(end - at, 16));
      const unsigned run =
          std::min(mask == 0 ? 16 : static_cast<unsigned>(__builtin_ctz(mask)), left);
      if (!in_string) {
        const __m128i small = _mm_and_si128(_mm_cmpgt_epi8(bytes, _mm_set1_epi8('a' - 1)),
                                            _mm_cmplt_epi8(bytes, _mm_set1_epi8('z' + 1)));
        const __m128i upper = _mm_sub_epi8(bytes, _mm_and_si128(small, _mm_set1_epi8(0x20)));
        const __m128i blank = _mm_cmpeq_epi8(bytes, _mm_set1_epi8(' '));
        const __m128i words =
            _mm_or_si128(_mm_andnot_si128(blank, upper),
                         _mm_and_si128(blank, _mm_set1_epi8(static_cast<char>(WordMark))));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(put), words);
        put += run;
      }
      at += run;
      if (run < 16) break;
    }
    if (at == end) break;
#endif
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
  words.resize(static_cast<std::size_t>(
      PutWords<false>(words.data(), line, kWordCodes[Index(encoding)], 0) - words.data()));
  return words;
}

std::string_view SignatureInto(std::string& buffer, std::string_view line, TextEncoding encoding,
                               std::size_t readable) {
  // The two marks around at most two bytes per line byte; PutWords' spare byte falls on the
  // place of the closing mark.
  const std::size_t room = 2 * line.size() + 2 + kSignatureSlack;
  if (buffer.size() < room) buffer.resize(std::max(room, 2 * buffer.size()));
  char* const first = buffer.data();
  char* put = first;
  *put++ = WordMark;
  put = PutWords<true>(put, line, kSignatureCodes[Index(encoding)], readable);
  *put++ = WordMark;
  return {first, static_cast<std::size_t>(put - first)};
}

void BuildLineSignature(std::string& out, std::string_view line, TextEncoding encoding) {
  const std::size_t size = SignatureInto(out, line, encoding).size();
  out.resize(size);
}

std::string LineSignature(std::string_view line, TextEncoding encoding) {
  std::string signature;
  BuildLineSignature(signature, line, encoding);
  return signature;
}

}  // namespace quillmark
