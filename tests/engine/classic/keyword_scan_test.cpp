// The keyword scan against the loop it stands for: every entry tried with TextPos in list
// order, the first one found wins. In these tables ³ is the word mark.
#include "engine/classic/keyword_scan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/classic/signature.h"
#include "engine/settings.h"
#include "engine/text.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

constexpr int kNone = KeywordScan::kNotFound;

// The plain first-match loop.
int PlainFirstMatch(const Lines& entries, std::string_view signature) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (TextPos(entries[i], signature) > 0) return static_cast<int>(i);
  }
  return kNone;
}

Lines Marked(const Lines& entries) {
  Lines marked;
  for (const std::string& entry : entries) marked.push_back(M(entry));
  return marked;
}

// Both lists' answers equal the plain loop's.
// The plain loop's answer, from the byte-by-byte scan and from the scans that read eight and
// sixteen bytes at a time. Those may read past the signature's end: what stands there (the
// signature again, word marks, letters) must never count.
void ExpectAsPlainLoop(const Lines& closing, const Lines& opening, std::string_view signature) {
  const KeywordScan scan(closing, opening);
  const int closing_match = PlainFirstMatch(closing, signature);
  const int opening_match = PlainFirstMatch(opening, signature);
  std::string padded(signature);
  padded += std::string(signature) +
            "\xB3"
            "END"
            "\xB3"
            "IF"
            "\xB3"
            "<TD"
            "\xB3"
            "ABEND";
  padded.resize(signature.size() + 16, WordMark);
  for (const std::size_t readable_after : {std::size_t{0}, std::size_t{8}, std::size_t{16}}) {
    const KeywordScan::Matches matches =
        scan.FirstMatches(std::string_view(padded).substr(0, signature.size()), readable_after);
    EXPECT_EQ(matches.closing, closing_match) << readable_after << " bytes readable after";
    EXPECT_EQ(matches.opening, opening_match) << readable_after << " bytes readable after";
  }
}

struct Case {
  const char* name;
  Lines closing;
  Lines opening;
  const char* signature;
  int closing_match;
  int opening_match;
};

const Case kCases[] = {
    {"nothing in empty lists", {}, {}, "³IF³", kNone, kNone},
    {"nothing in an empty signature", {"³END³"}, {"³IF³"}, "", kNone, kNone},
    {"one list found, the other not", {"³END³"}, {"³IF³"}, "³IF³X³THEN³", kNone, 0},
    {"list order wins over position", {"³B³", "³A³"}, {}, "³A³B³", 0, kNone},
    {"a later entry found first in the text", {"³X³", "³A³", "³B³"}, {}, "³B³A³", 1, kNone},
    {"the same entry in both lists", {"³ELSE³"}, {"³IF³", "³ELSE³"}, "³ELSE³", 0, 1},
    {"an empty entry never matches", {"", "³END³"}, {""}, "³END³", 1, kNone},
    {"a one-byte entry", {"³END³", "³"}, {"X"}, "³X³", 1, 0},
    {"a one-byte entry beside longer ones of its byte",
     {"³LOOP³", "L"},
     {"OP³X", "³L"},
     "³LOOP³",
     0,
     1},
    {"the entry is the whole signature", {"³END³IF³"}, {}, "³END³IF³", 0, kNone},
    {"an entry longer than the rest of the signature",
     {"³END³IF"},
     {"³IF³X³"},
     "³END³IF³X",
     0,
     kNone},
    {"an entry cut off at the end", {"³END³"}, {}, "³X³END", kNone, kNone},
    {"the same two first bytes, different rest",
     {"³LOOP³WHILE³", "³LOOP³"},
     {"³LOOP³UNTIL³"},
     "³LOOP³UNTIL³X³",
     1,
     0},
    {"overlapping entries", {"³A³A³A³"}, {"³A³A³"}, "³A³A³A³", 0, 0},
    {"duplicate entries give the first", {"³END³", "³END³"}, {}, "³END³", 0, kNone},
    {"the last byte of the signature starts an entry", {"³X"}, {"³"}, "AB³", kNone, 0},
    {"bytes above 127 and tabs", {"\tB", "\xC9T"}, {"\xC9"}, "³\xC9T\xC9³A\tB³", 0, 0},
    {"default script lists: a one-line If", DefaultOutdent(), DefaultIndent(),
     "³IF³A³THEN³B³END³IF³", 5, 1},
    {"default script lists: Loop While", DefaultOutdent(), DefaultIndent(), "³LOOP³WHILE³X³", 4, 8},
    {"default script lists: End Select", DefaultOutdent(), DefaultIndent(), "³END³SELECT³", 5,
     kNone},
    {"default HTML lists: a row on one line", DefaultOutdent2(), DefaultIndent2(),
     "³³<TR>³³<TD>³X³³</TD>³³</TR>³³", 3, 3},
    {"default HTML lists: a closing tag only", DefaultOutdent2(), DefaultIndent2(), "³³</TABLE>³³",
     2, kNone},
};

TEST(KeywordScan, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const Lines closing = Marked(c.closing);
    const Lines opening = Marked(c.opening);
    const std::string signature = M(c.signature);
    const KeywordScan scan(closing, opening);
    const KeywordScan::Matches matches = scan.FirstMatches(signature);
    EXPECT_EQ(matches.closing, c.closing_match);
    EXPECT_EQ(matches.opening, c.opening_match);
    ExpectAsPlainLoop(closing, opening, signature);
  }
}

TEST(KeywordScan, OpeningGivesTheEntry) {
  const Lines opening = DefaultIndent();
  const Lines closing = DefaultOutdent();
  const KeywordScan scan(closing, opening);
  const KeywordScan::Matches matches = scan.FirstMatches(LineSignature("Select Case n"));
  ASSERT_EQ(matches.opening, 5);
  EXPECT_EQ(scan.Opening(matches.opening), M("³SELECT³CASE³"));
}

// Equal lists share one scan, which answers as a scan of its own would even once the lists it
// was asked with are gone; other lists get another; the latest eight pairs stay shared.
TEST(SharedKeywordScan, EqualListsShareOneScan) {
  std::shared_ptr<const KeywordScan> first;
  {
    const Lines closing = DefaultOutdent();
    const Lines opening = DefaultIndent();
    first = SharedKeywordScan(closing, opening);
  }
  const Lines closing = DefaultOutdent();
  const Lines opening = DefaultIndent();
  EXPECT_EQ(SharedKeywordScan(closing, opening), first);
  const KeywordScan own(closing, opening);
  for (const char* line : {"Select Case n", "End If", "x = 1", "Loop While a", "Next"}) {
    SCOPED_TRACE(line);
    const std::string signature = LineSignature(line);
    const KeywordScan::Matches shared = first->FirstMatches(signature);
    const KeywordScan::Matches alone = own.FirstMatches(signature);
    EXPECT_EQ(shared.closing, alone.closing);
    EXPECT_EQ(shared.opening, alone.opening);
  }
  Lines fewer = opening;
  fewer.pop_back();
  const std::shared_ptr<const KeywordScan> other = SharedKeywordScan(closing, fewer);
  EXPECT_NE(other, first);
  EXPECT_NE(SharedKeywordScan(opening, closing), first);  // the lists' roles count
  EXPECT_EQ(SharedKeywordScan(closing, fewer), other);
  EXPECT_EQ(SharedKeywordScan(closing, opening), first);
  for (int n = 0; n < 8; ++n) {
    (void)SharedKeywordScan(closing, Lines(static_cast<std::size_t>(n + 1), M("³NEXT³")));
  }
  EXPECT_NE(SharedKeywordScan(closing, fewer), other);  // pushed out by eight others
}

// Text made of a few bytes, so that entries and signatures share prefixes and overlap often.
std::string RandomText(std::mt19937& random, std::size_t max_size) {
  static constexpr char kBytes[] = {WordMark, WordMark, 'A', 'B', 'E', 'N', 'D', '<', '/', '\xC9'};
  std::string text(random() % (max_size + 1), ' ');
  for (char& c : text) c = kBytes[random() % sizeof kBytes];
  return text;
}

Lines RandomList(std::mt19937& random) {
  Lines entries(random() % 9);
  for (std::string& entry : entries) entry = RandomText(random, 5);
  return entries;
}

TEST(KeywordScan, GeneratedListsAndSignatures) {
  std::mt19937 random(20261222);
  for (int round = 0; round < 3000; ++round) {
    const Lines closing = RandomList(random);
    const Lines opening = RandomList(random);
    for (int k = 0; k < 8; ++k) {
      const std::string signature = RandomText(random, 30);
      SCOPED_TRACE("round " + std::to_string(round) + ", signature \"" + signature + "\"");
      ExpectAsPlainLoop(closing, opening, signature);
      if (HasFailure()) return;
    }
  }
}

// Lines made of the default lists' words, so that most signatures hold entries.
TEST(KeywordScan, GeneratedLinesWithTheDefaultLists) {
  static constexpr const char* kWords[] = {
      "If",     "Then",   "End",   "Else",  "ElseIf", "Loop",    "While",    "Wend",
      "Do",     "Until",  "For",   "Next",  "Select", "Case",    "Sub",      "Function",
      "With",   "Exit",   "x",     "=",     "1",      "}",       "<table>",  "</table>",
      "<tr>",   "</tr>",  "<td>",  "</td>", "<TH",    "</font>", "<script>", "</script>",
      "<html>", "<body>", "\"a\"", "'",     "rem"};
  const TBeautifySettings defaults;
  std::mt19937 random(1522);
  for (int round = 0; round < 20000; ++round) {
    std::string line;
    for (std::uint32_t n = random() % 8; n > 0; --n) {
      line += kWords[random() % std::size(kWords)];
      line += random() % 4 == 0 ? "" : " ";
    }
    SCOPED_TRACE("line \"" + line + "\"");
    const std::string signature = LineSignature(line);
    ExpectAsPlainLoop(defaults.outdent, defaults.indent, signature);
    ExpectAsPlainLoop(defaults.outdent2, defaults.indent2, signature);
    if (HasFailure()) return;
  }
}

}  // namespace

}  // namespace quillmark
