// BeautifyLines on any bytes with any settings. The first byte picks the toggles and the unit
// (bit 5: keyword lists taken from the bytes after the text's first NUL); the rest is the text.
//
// What must hold for every input, line by line (input line = as the list took it in):
//   - no exception, the number of lines unchanged, no CR, LF or NUL in any line;
//   - no "%%<<<<=" at all in the output, and ">>>>%%" only where the input line held it:
//     every guard put in is taken out, and a guard text of the input comes out as a bracket;
//   - the same content: the output line without its bytes 0 to 32 equals the input line
//     without them, once the input line, blanks still in, has had the only rewrites that
//     change other bytes: the brackets to their guards, runs of word marks halved, every
//     guard text back to its bracket ("endif" to "end if" only adds a blank). The rewrites
//     must see the blanks: "\xB3 \xB3" and "\xB3\t\xB3" are not halved, though they read
//     as a run once blanks and tabs are gone. In a text that is valid UTF-8 no run is
//     halved: its B3 bytes are parts of characters;
//   - the exact line the literal reading of the rules gives (reference_model.cpp).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "engine/line_list.h"
#include "engine/progress.h"
#include "engine/staged_driver.h"
#include "fuzz/reference_model.h"

namespace quillmark {

namespace {

[[noreturn]] void Fail(const char* what, std::size_t line) {
  std::fprintf(stderr, "invariant broken: %s (line %zu)\n", what, line);
  std::abort();
}

std::string SameContent(const std::string& line, bool utf8) {
  std::string text = model::Replace(line, model::kOpenExpr, model::kOpenGuard);
  text = model::Replace(text, model::kClose, model::kCloseGuard);
  if (!utf8) text = model::Replace(text, "\xB3\xB3", "\xB3");
  text = model::Replace(text, model::kOpenGuard, model::kOpenExpr);
  text = model::Replace(text, model::kCloseGuard, model::kClose);
  return model::WithoutControls(text);
}

}  // namespace

int FuzzOne(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  TBeautifySettings settings = model::SettingsFromByte(data[0]);
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if ((data[0] & 0x20) != 0 && text.find('\0') != std::string_view::npos) {
    model::ListsFromBytes(text.substr(text.find('\0') + 1), settings);
  }

  TLineList lines;
  lines.SetText(text);
  const model::Lines input = model::SplitText(text);
  if (lines.Count() != static_cast<int>(input.size())) Fail("line count of the text", 0);
  for (std::size_t i = 0; i < input.size(); ++i) {
    if (lines.Get(static_cast<int>(i)) != input[i]) Fail("lines of the text", i);
  }

  SilentProgress progress;
  BeautifyLines(lines, settings, progress);  // an exception ends the run as a finding

  if (lines.Count() != static_cast<int>(input.size())) Fail("line count changed", 0);
  const model::Lines expected = model::Beautify(input, settings);
  const bool utf8 = model::IsUtf8(text.substr(0, text.find('\0')));
  for (std::size_t i = 0; i < input.size(); ++i) {
    const std::string line = lines.Get(static_cast<int>(i));
    if (line.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      Fail("CR, LF or NUL in a line", i);
    }
    if (model::Contains(line, model::kOpenGuard)) Fail("expression guard left", i);
    if (model::Contains(line, model::kCloseGuard) &&
        !model::Contains(input[i], model::kCloseGuard)) {
      Fail("closer guard left that the input did not hold", i);
    }
    if (model::WithoutControls(line) != SameContent(input[i], utf8)) Fail("content changed", i);
    if (line != expected[i]) Fail("differs from the literal rules", i);
  }
  return 0;
}

}  // namespace quillmark

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  return quillmark::FuzzOne(data, size);
}
