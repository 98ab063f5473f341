// The pure text edits on any bytes: CollapseBlanks, ReplaceOutsideQuotes, LineSignature and
// the primitives under them. Input: one byte of parameters, then "text NUL old NUL new"
// (without the NULs old and new are "endif" and "end if", as the classic rules use them).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/classic/line_rules.h"
#include "engine/classic/signature.h"
#include "engine/staged_driver.h"
#include "engine/text.h"
#include "fuzz/expect.h"
#include "fuzz/reference_model.h"

namespace quillmark {

namespace {

std::string Without(std::string_view text, char drop) {
  std::string out;
  for (const char c : text) {
    if (c != drop) out += c;
  }
  return out;
}

bool IsSignatureByte(char c) {
  return c != ' ' && c != '"' && c != '\'' && !(c >= 'a' && c <= 'z');
}

void CheckCollapseBlanks(std::string_view text) {
  const std::string out = CollapseBlanks(text);
  Expect(out.size() <= text.size(), "CollapseBlanks made the text longer");
  Expect(Without(out, ' ') == Without(text, ' '), "CollapseBlanks took out more than blanks");
  Expect(CollapseBlanks(out) == out, "CollapseBlanks is not idempotent");
  Expect(out == model::Collapse(text), "CollapseBlanks differs from the literal rules");
  // Two blanks in a row are left only inside a string.
  bool in_string = false;
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (out[i] == '"') in_string = !in_string;
    if (!in_string && i > 0 && out[i] == ' ' && out[i - 1] == ' ') {
      Fail("CollapseBlanks left a run of blanks outside a string");
    }
  }
}

void CheckReplaceOutsideQuotes(std::string_view text, std::string_view old_text,
                               std::string_view new_text) {
  const std::string out = ReplaceOutsideQuotes(text, old_text, new_text);
  Expect(out == model::ReplaceOutside(text, old_text, new_text),
         "ReplaceOutsideQuotes differs from the literal rules");
  if (text.find('"') == std::string_view::npos) {
    Expect(out == ReplaceAll(text, old_text, new_text),
           "ReplaceOutsideQuotes without quotes differs from ReplaceAll");
  }
  if (old_text.find('"') != std::string_view::npos ||
      new_text.find('"') != std::string_view::npos) {
    return;
  }
  // Quote-free patterns leave the quotes and every string's inside as they were.
  std::size_t a = 0;
  std::size_t b = 0;
  bool inside = false;
  while (true) {
    const std::size_t qa = text.find('"', a);
    const std::size_t qb = out.find('"', b);
    Expect((qa == std::string_view::npos) == (qb == std::string::npos),
           "ReplaceOutsideQuotes changed the number of quotes");
    if (qa == std::string_view::npos) break;
    if (inside) Expect(text.substr(a, qa - a) == out.substr(b, qb - b), "a string was changed");
    inside = !inside;
    a = qa + 1;
    b = qb + 1;
  }
  if (inside) Expect(text.substr(a) == out.substr(b), "an unclosed string was changed");
}

void CheckSignature(std::string_view text) {
  const std::string signature = LineSignature(text);
  Expect(signature.size() >= 2 && signature.front() == WordMark && signature.back() == WordMark,
         "signature does not begin and end with the word mark");
  for (const char c : signature) {
    Expect(IsSignatureByte(c), "signature holds a blank, a quote, an apostrophe or a to z");
  }
  Expect(signature == model::Signature(text), "LineSignature differs from the literal rules");
  static std::string reused = "left over from an earlier line";
  BuildLineSignature(reused, text);
  Expect(reused == signature, "BuildLineSignature differs from LineSignature");

  const std::string words = ScriptWords(text);
  for (const char c : words) {
    Expect(IsSignatureByte(c), "word form holds a blank, a quote, an apostrophe or a to z");
  }
  if (text.find_first_of("<>") == std::string_view::npos) {
    Expect(signature == WordMark + words + WordMark, "signature is not the marked word form");
  }

  // Read as UTF-8, the line's B3 bytes are parts of characters: the signature keeps its
  // shape and puts marks only where blanks, brackets and its ends are.
  const std::string utf8 = LineSignature(text, TextEncoding::kUtf8);
  Expect(utf8 == model::Signature(text, true),
         "UTF-8 LineSignature differs from the literal rules");
  BuildLineSignature(reused, text, TextEncoding::kUtf8);
  Expect(reused == utf8, "UTF-8 BuildLineSignature differs from LineSignature");
  Expect(utf8.size() == signature.size(), "UTF-8 signature differs in length");
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    if (utf8[i] != signature[i]) {
      Expect(signature[i] == WordMark && utf8[i] == WordMarkInCharacter,
             "UTF-8 signature differs in more than the line's own marks");
    }
  }
  const std::string no_marks = model::Replace(text, "\xB3", "");
  Expect(LineSignature(no_marks, TextEncoding::kUtf8) == LineSignature(no_marks),
         "the readings differ on a line without B3");
  if (text.find_first_of("<>") == std::string_view::npos) {
    Expect(utf8 == WordMark + ScriptWords(text, TextEncoding::kUtf8) + WordMark,
           "UTF-8 signature is not the marked word form");
  }
}

void CheckPrimitives(std::string_view text, std::string_view old_text, std::string_view new_text,
                     std::uint8_t parameters) {
  const std::size_t at = text.find(old_text);
  const int expected_pos = old_text.empty() || text.empty() || at == std::string_view::npos
                               ? 0
                               : static_cast<int>(at) + 1;
  Expect(TextPos(old_text, text) == expected_pos, "TextPos");

  Expect(std::string(TrimEnds(text)) == model::Trim(text), "TrimEnds");
  Expect(IsValidUtf8(text) == model::IsUtf8(text), "IsValidUtf8");

  const int width = static_cast<int>(parameters) - 8;
  const std::string padded = PadLeft(text, width);
  const std::size_t padded_size =
      width > static_cast<int>(text.size()) ? static_cast<std::size_t>(width) : text.size();
  Expect(padded.size() == padded_size && padded.ends_with(text) &&
             padded.find_first_not_of(' ') >= padded_size - text.size(),
         "PadLeft");

  const std::string upper = UpperText(text);
  Expect(upper.size() == text.size(), "UpperText changed the length");
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char expected_upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
    if (static_cast<unsigned char>(c) < 128 || c == WordMark) {
      Expect(upper[i] == expected_upper, "UpperText beyond a to z in ASCII or on the word mark");
    }
  }

  int count = parameters % 4;
  const int copies = count;
  const std::string replaced = ReplaceAll(text, old_text, new_text, count);
  std::string many;
  for (int i = 0; i < copies; ++i) many += new_text;
  Expect(replaced == model::Replace(text, old_text, many), "ReplaceAll");
  std::size_t occurrences = 0;
  if (!old_text.empty()) {
    for (std::size_t from = text.find(old_text); from != std::string_view::npos;
         from = text.find(old_text, from + old_text.size())) {
      ++occurrences;
    }
  }
  Expect(count == static_cast<int>(occurrences) * copies, "ReplaceAll count");
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t parameters = data[0];
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string_view old_text = "endif";
  std::string_view new_text = "end if";
  if (const std::size_t first = text.find('\0'); first != std::string_view::npos) {
    std::string_view rest = text.substr(first + 1);
    text = text.substr(0, first);
    const std::size_t second = rest.find('\0');
    old_text = rest.substr(0, second);
    new_text = second == std::string_view::npos ? std::string_view() : rest.substr(second + 1);
  }
  CheckCollapseBlanks(text);
  CheckReplaceOutsideQuotes(text, old_text, new_text);
  CheckSignature(text);
  CheckPrimitives(text, old_text, new_text, parameters);
  return 0;
}

}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quillmark::FuzzOne(data, size);
}
