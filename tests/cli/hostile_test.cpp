// quillmark-cli on input nobody planned for: every byte value, NULs, breaks alone, guard
// texts, word-mark runs, quotes left open over thousands of lines and nesting far beyond any
// page. Each case checks the exit code, that nothing was written to standard error, and the
// exact bytes of the result, worked out from the rules case by case.
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "commands/banner.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

std::string Bytes(int first, int last) {
  std::string bytes;
  for (int value = first; value <= last; ++value) bytes += static_cast<char>(value);
  return bytes;
}

std::string Repeat(const std::string& piece, std::size_t times) {
  std::string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string Marks(std::size_t n) { return std::string(n, '\xB3'); }

struct Case {
  const char* name;
  std::string input;
  std::string expected;  ///< standard output with --no-banner
  std::vector<std::string> args = {};
};

// Every byte value 1 to 255, one a line: byte 10 ends its line and the separator ends an
// empty one, byte 13 with the separator is one CR LF break. A byte of code 0 to 32 is trimmed
// and comes back as the one blank of its own margin. The line "}" matches "³}³" and lowers
// the level to -1, which takes no blank from the lines after it: they have none.
std::string EachByteOnItsLine() {
  std::string expected;
  for (int value = 1; value <= 255; ++value) {
    if (value == '\n') {
      expected += "\r\n\r\n";
    } else if (value == '\r') {
      expected += "\r\n";
    } else if (value <= 32) {
      expected += " \r\n";
    } else {
      expected += static_cast<char>(value);
      expected += "\r\n";
    }
  }
  return expected;
}

std::vector<Case> HostileCases() {
  // Each line of the "say" text holds five quotes, so the quote state flips from line to
  // line: an endif behind the fifth quote of a line begun outside a string stands inside one
  // and stays; on the next line, begun inside, it stands outside and is repaired.
  const std::string say = "s = \"say \"\"hi\"\" endif";
  const std::string said = "s = \"say \"\"hi\"\" end if";
  std::string flipping_in;
  std::string flipping_out;
  for (int line = 0; line < 4000; ++line) {
    flipping_in += say + "\n";
    flipping_out += (line % 2 == 0 ? say : said) + "\r\n";
  }

  return {
      {"empty file", "", ""},
      {"only breaks: CR LF, CR LF, LF, CR, CR", "\r\n\r\n\n\r\r", Repeat("\r\n", 5)},
      {"CR only", "a\rb\rc", "a\r\nb\r\nc\r\n"},
      {"LF CR: two breaks with an empty line between", "a\n\rb\n\rc\n\r",
       "a\r\n\r\nb\r\n\r\nc\r\n\r\n"},
      // Bytes 1 to 255 break at LF and CR into three lines. Each is trimmed of its bytes 0
      // to 32 and keeps one blank per byte trimmed; the last line loses 14 to 32 from its
      // front. Nothing else applies: no "<%", no "%>", no "endif", one word mark alone.
      {"bytes 1 to 255 on one line", Bytes(1, 255),
       std::string(9, ' ') + "\r\n" + std::string(2, ' ') + "\r\n" + std::string(19, ' ') +
           Bytes(33, 255) + "\r\n"},
      {"bytes 1 to 255 one a line",
       [] {
         std::string input;
         for (int value = 1; value <= 255; ++value)
           input += static_cast<char>(value) + std::string("\n");
         return input;
       }(),
       EachByteOnItsLine()},
      {"literal guard texts become brackets", "a %%<<<<= b >>>>%% c\n", "a <%= b %> c\r\n"},
      // "<%=" behind "%%<<<<" is guarded and restored into the same bytes; ">>>>%%%>" is a
      // guard text and then a closer, and both come out as closers.
      {"guard texts against brackets", "%%<<<<<%= x\n>>>>%%%>\n", "%%<<<<<%= x\r\n%>%>\r\n"},
      // A closer's guard that overlaps a guard text of the input: restoring the leftmost
      // guard puts the input's bytes back, so a guard text survives beside a closer.
      {"guard text sharing bytes with a closer", ">>>>%%>\n%>>>>%%\n", ">>>>%%>\r\n%>>>>%%\r\n"},
      {"word-mark runs halve, rounded up",
       Marks(1) + "\n" + Marks(2) + "\n" + Marks(3) + "\n" + Marks(4) + "\n" + Marks(5) + "\n" +
           Marks(100000) + "\n" + Marks(3) + " " + Marks(3) + "\n",
       Marks(1) + "\r\n" + Marks(1) + "\r\n" + Marks(2) + "\r\n" + Marks(2) + "\r\n" + Marks(3) +
           "\r\n" + Marks(50000) + "\r\n" + Marks(2) + " " + Marks(2) + "\r\n"},
      // 泳 E6 B3 B3, 鳳 E9 B3 B3, 첳 EC B3 B3: in UTF-8 text these bytes are no word marks.
      {"CJK and Hangul characters holding B3 B3 stay whole",
       "<p>\xE6\xB8\xB8\xE6\xB3\xB3 \xE9\xB3\xB3\xE5\x87\xB0</p>\r\n\xEC\xB3\xB3\xEC\xB3\xB3\n",
       "<p>\xE6\xB8\xB8\xE6\xB3\xB3 \xE9\xB3\xB3\xE5\x87\xB0</p>\r\n\xEC\xB3\xB3\xEC\xB3\xB3\r\n"},
      {"a CJK character before If opens no block", "x = \"\" & \xE6\xB3\xB3If\ny\n",
       "x = \"\" & \xE6\xB3\xB3If\r\ny\r\n"},
      {"the same bytes in code page 1252 text are word marks",
       "x = \"\" & \xE6\xB3\xB3If \xE9\ny\n", "x = \"\" & \xE6\xB3If \xE9\r\n  y\r\n"},
      {"a quote left open keeps endif over thousands of lines",
       "x = \"a\n" + Repeat("endif\n", 3000) + "\"\n" + Repeat("endif\n", 3000),
       "x = \"a\r\n" + Repeat("endif\r\n", 3000) + "\"\r\n" + Repeat("end if\r\n", 3000)},
      {"doubled quotes close on their line", Repeat("x = \"\" : endif\n", 3000),
       Repeat("x = \"\" : end if\r\n", 3000)},
      {"five quotes a line flip the state line by line", flipping_in, flipping_out},
      // Every End If closes a level that was never opened; the levels go to -10^6 and take
      // the margin of the last line away.
      {"a million End If lines", Repeat("End If\n", 1000000) + "  x = 1\n",
       Repeat("End If\r\n", 1000000) + "x = 1\r\n"},
      {"a million If lines with script indentation off",
       Repeat("If a Then\n", 1000000),
       Repeat("If a Then\r\n", 1000000),
       {"--no-script"}},
  };
}

TEST(CliHostileInput, ExactBytes) {
  for (const Case& c : HostileCases()) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"--no-banner"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Outcome outcome = CliRun(args).Input(c.input).Run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_TRUE(outcome.out == c.expected)
        << "output of " << outcome.out.size() << " bytes, expected " << c.expected.size();
  }
}

// UTF-16 as Windows Notepad saves "Unicode": a byte-order mark, then two bytes a character.
std::string Utf16(std::string_view ascii, bool big_endian) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char c : ascii) {
    bytes += big_endian ? std::string{'\0', c} : std::string{c, '\0'};
  }
  return bytes;
}

std::string Utf32(std::string_view ascii, bool big_endian) {
  std::string bytes = big_endian ? std::string("\0\0\xFE\xFF", 4) : std::string("\xFF\xFE\0\0", 4);
  for (const char c : ascii) {
    bytes += big_endian ? std::string{'\0', '\0', '\0', c} : std::string{c, '\0', '\0', '\0'};
  }
  return bytes;
}

// Input with a NUL byte would lose everything after it: it is refused with one message, no
// result and exit code 1, banner or not.
TEST(CliHostileInput, InputThatIsNoTextIsRefused) {
  const std::string utf16 = " is UTF-16 text; save it as UTF-8 or ANSI to beautify it\n";
  const std::string utf32 = " is UTF-32 text; save it as UTF-8 or ANSI to beautify it\n";
  const std::string nul = " holds a NUL byte; only text is beautified\n";
  const std::string page = "<p>\r\n<%\r\nIf a Then\r\nb\r\nEnd If\r\n%>\r\n</p>\r\n";
  struct Refused {
    const char* name;
    std::string input;
    std::string why;
  };
  const Refused cases[] = {
      {"UTF-16 little-endian, as Notepad saves Unicode", Utf16(page, false), utf16},
      {"UTF-16 big-endian", Utf16(page, true), utf16},
      {"UTF-16 of one character", Utf16("<", false), utf16},
      {"UTF-32 little-endian", Utf32(page, false), utf32},
      {"UTF-32 big-endian", Utf32(page, true), utf32},
      {"UTF-16 without its mark is text with NULs", Utf16(page, false).substr(2), nul},
      {"NUL first", std::string("\0If a Then\n", 11), nul},
      {"NUL in the middle", std::string("ab\0cd\nIf a Then\n", 16), nul},
      {"NUL at the end", std::string("ab\ncd\0", 6), nul},
      {"bytes 0 to 255 on one line", Bytes(0, 255), nul},
      {"a UTF-8 byte-order mark, then a NUL", std::string("\xEF\xBB\xBFx\0", 5), nul},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* args : {"", "--no-banner", "--check"}) {
      SCOPED_TRACE(args);
      const Outcome outcome = CliRun(Words(args)).Input(c.input).Epoch("0").Run();
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exit_code, 1);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err, "quillmark-cli: standard input" + c.why);
    }
  }
}

// With the banner in, the same results come after it; a first line that an earlier run
// stamped is replaced rather than kept under the new one.
TEST(CliHostileInput, BannerInFront) {
  const std::time_t zero = 0;
  std::tm epoch{};
  gmtime_r(&zero, &epoch);
  const std::string banner = BannerLine(epoch) + "\r\n";
  struct BannerCase {
    const char* name;
    std::string input;
    std::string expected;
  };
  const BannerCase cases[] = {
      {"empty file", "", banner},
      {"only breaks", "\n\n", banner + "\r\n\r\n"},
      {"guard texts", ">>>>%%\n", banner + "%>\r\n"},
      {"an earlier banner is replaced", "<!--'Code beautified by Quillmark V1.0-->\nEnd If\n",
       banner + "End If\r\n"},
      {"an earlier banner after a byte-order mark", "\xEF\xBB\xBF<!-- Quillmark V1.4 -->\r\nx\r\n",
       "\xEF\xBB\xBF" + banner + "x\r\n"},
      {"a directive beside the marker stays under the banner",
       "<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>\nx\n",
       banner + "<%@ Language=\"VBScript\" %><%' Quillmark Viewer page %>\r\nx\r\n"},
  };
  for (const BannerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = CliRun({}).Input(c.input).Epoch("0").Run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(outcome.out, c.expected);
  }
}

// Line k (from 0) of a run of "If a Then" lines stands at level k, 2k blanks in front, so n
// lines give n^2 - n blanks in all. 10^6 lines would be some 10^12 bytes; 9,000 lines give
// 81 MB, as deep as a test can go without turning into a benchmark of the disk.
TEST(CliHostileInput, NestingThousandsDeep) {
  constexpr std::size_t kLines = 9000;
  for (const char* unit : {"space2", "tab1"}) {
    SCOPED_TRACE(unit);
    const bool tabs = std::string(unit) == "tab1";
    const Outcome outcome =
        CliRun({"--no-banner", "--unit", unit}).Input(Repeat("If a Then\n", kLines)).Run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    std::size_t at = 0;
    std::size_t wrong = 0;
    for (std::size_t k = 0; k < kLines; ++k) {
      const std::size_t fill = tabs ? k : 2 * k;
      const std::string_view out(outcome.out);
      const bool right =
          out.substr(at, fill).find_first_not_of(tabs ? '\t' : ' ') == std::string_view::npos &&
          out.substr(at + fill, 11) == "If a Then\r\n";
      if (!right && wrong++ < 3) ADD_FAILURE() << "line " << k;
      at += fill + 11;
    }
    EXPECT_EQ(outcome.out.size(), at);
  }
}

// A SOURCE_DATE_EPOCH that is no plain count of seconds, or one beyond any calendar, would
// make results that cannot be reproduced: a usage error that names the variable, before any
// input is read. An empty one counts as unset.
TEST(CliHostileInput, SourceDateEpochNobodyMeant) {
  for (const char* epoch :
       {"1700000000 ", " 1700000000", "abc", "1e9", "-5", "+5", "-1", "12x", "0x10", "1.5",
        "99999999999999999999", "67768036191676800", "9223372036854775807"}) {
    SCOPED_TRACE(epoch);
    for (const char* args : {"", "--save missing.asp", "-j 4 -"}) {
      SCOPED_TRACE(args);
      const TempFolder folder;
      const Outcome outcome =
          CliRun(Words(args)).In(folder.Path()).Input("If a Then\n").Epoch(epoch).Run();
      EXPECT_EQ(outcome.signal, 0);
      EXPECT_EQ(outcome.exit_code, 2);
      EXPECT_EQ(outcome.out, "");
      EXPECT_EQ(outcome.err,
                "quillmark-cli: SOURCE_DATE_EPOCH must be a count of seconds "
                "since 1970, not '" +
                    std::string(epoch) + "' (see --help)\n");
      EXPECT_TRUE(EntriesOf(folder.Path()).empty());
    }
  }
  // Without a banner the variable is not read.
  const Outcome unread = CliRun({"--no-banner"}).Input("x\n").Epoch("abc").Run();
  EXPECT_EQ(unread.exit_code, 0);
  EXPECT_EQ(unread.out, "x\r\n");
  for (const char* epoch : {"", "0", "0001798000000"}) {
    SCOPED_TRACE(epoch);
    const Outcome outcome = CliRun({}).Input("If a Then\nb\nEnd If\n").Epoch(epoch).Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    const std::size_t end = outcome.out.find("\r\n");
    ASSERT_NE(end, std::string::npos);
    const std::string first = outcome.out.substr(0, end);
    EXPECT_TRUE(first.starts_with("<!--'Code beautified ") && first.ends_with("-->")) << first;
    EXPECT_EQ(outcome.out.substr(end + 2), "If a Then\r\n  b\r\nEnd If\r\n");
  }
}

TEST(CliHostileInput, UnreadableInputIsAnErrorNotAnEmptyResult) {
  const TempFolder folder;
  const Outcome outcome = CliRun({"--no-banner"}).StdinFrom(folder.Path().string()).Run();
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "quillmark-cli: Cannot open file standard input\n");
}

}  // namespace

}  // namespace quillmark
