// The line signature: upper case, comments and strings cut out, blanks and the outer side
// of every bracket marked. In these tables ³ is the word mark.
#include "engine/classic/signature.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

struct Case {
  const char* line;
  const char* signature;
};

const Case kSignatures[] = {
    {"If x > 0 Then", "³IF³X³>³³0³THEN³"},
    {" If x > 0 Then", "³³IF³X³>³³0³THEN³"},
    {"End If", "³END³IF³"},
    {"If a Then b = 1 : End If", "³IF³A³THEN³B³=³1³:³END³IF³"},
    {"Loop While x < 5", "³LOOP³WHILE³X³³<³5³"},
    {"Select Case n", "³SELECT³CASE³N³"},
    {"If(x) Then", "³IF(X)³THEN³"},
    {"<TD align=\"left\">", "³³<TD³ALIGN=>³³"},
    {"</TD>", "³³</TD>³³"},
    {"<TABLE><TR><TD>", "³³<TABLE>³³<TR>³³<TD>³³"},
    {"<td>Remember</td>", "³³<TD>³³"},
    {"Dim premium", "³DIM³P³"},
    {"REM a comment", "³³"},
    {"x = 1 ' say \"hi", "³X³=³1³³"},
    {"x = \"a\" & \"b\"", "³X³=³³&³³"},
    {"x = \"say \"\"hi\"\"\"", "³X³=³³"},
    {"x = \"abc", "³X³=³³"},
    {"Response.Write \"it's\"", "³RESPONSE.WRITE³³"},
    {"", "³³"},
    {"   ", "³³³³³"},
};

TEST(LineSignature, WorkedExamples) {
  for (const Case& c : kSignatures) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LineSignature(c.line), M(c.signature));
  }
}

TEST(LineSignature, FurtherEdges) {
  const Case cases[] = {
      {"' only a comment", "³³"},
      {"rem lower case too", "³³"},
      {"x = 1 : Rem note", "³X³=³1³:³³"},
      {"x = \"a<b>\" & y", "³X³=³³&³Y³"},  // brackets inside a string go with it
      {"a\tb", "³A\tB³"},                  // a tab is kept as it is
      {"\xE9t\xE9", "³\xC9T\xC9³"},
      {"a  b", "³A³³B³"},  // each blank gives its own mark
      {"<%", "³³<%³"},
      {"x = \"a'b\" & \"c\"", "³X³=³³"},  // the apostrophe cuts inside the string
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(LineSignature(c.line), M(c.signature));
  }
}

TEST(LineSignature, AgreesWithTheReusingBuilder) {
  std::string out = "stale contents";
  for (const Case& c : kSignatures) {
    BuildLineSignature(out, c.line);
    EXPECT_EQ(out, LineSignature(c.line)) << c.line;
  }
}

// Bytes after a line that may be read change nothing: not a comment, a quote, a bracket or
// the "em" of a REM the line's last R would begin, whatever the line's length against the
// blocks of 16 bytes.
TEST(LineSignature, BytesReadableAfterTheLineChangeNothing) {
  std::vector<std::string> lines;
  for (const Case& c : kSignatures) lines.emplace_back(c.line);
  const std::string long_line = "If x > 0 Then y = \"a\" : Dim premium, for r";
  for (std::size_t size = 1; size <= long_line.size(); ++size)
    lines.push_back(long_line.substr(0, size));
  const std::string tails[] = {"REM REM REM REM REM ", "em a  b  c  d  e  f  ",
                               "\"\"''<<>>  \t\xB3\xB3\xE9 x y z", std::string(20, '\0')};
  std::string buffer = "stale contents";
  for (const std::string& tail : tails) {
    for (const std::string& line : lines) {
      SCOPED_TRACE(line);
      const std::string text = line + tail;
      for (const TextEncoding encoding : {TextEncoding::kCp1252, TextEncoding::kUtf8}) {
        EXPECT_EQ(SignatureInto(buffer, std::string_view(text).substr(0, line.size()), encoding,
                                tail.size()),
                  LineSignature(line, encoding));
      }
    }
  }
}

TEST(ScriptWords, WordFormWithoutOuterMarks) {
  const Case cases[] = {
      {"If x Then", "IF³X³THEN"},
      {"", ""},
      {" a ", "³A³"},
      {"x = \"a b\" & c", "X³=³³&³C"},
      {"premium", "P"},
      {"x ' note", "X³"},
      {"<b>", "<B>"},  // no bracket marks in the word form
      {"say \"hi", "SAY³"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(ScriptWords(c.line), M(c.signature));
  }
}

// In UTF-8 text a byte 0xB3 is part of a character (here 泳 E6 B3 B3, 鳳 E9 B3 B3, the
// Hangul syllable 첳 EC B3 B3 and ³ C2 B3), never a word mark. The table is written in
// escapes: a "³" in it would be taken for a mark.
TEST(LineSignature, Utf8CharactersHoldNoWordMark) {
  struct Utf8Case {
    const char* name;
    std::string line;
    std::string cp1252;  ///< the signature when the bytes are read as code page 1252
    std::string utf8;    ///< the signature in a text that is valid UTF-8
  };
  const Utf8Case cases[] = {
      {"swim before If", "a\xE6\xB3\xB3If x",
       "\xB3"
       "A\xC6\xB3\xB3"
       "IF\xB3X\xB3",
       "\xB3"
       "A\xC6\x80\x80"
       "IF\xB3X\xB3"},
      {"phoenix and Hangul between blanks", "\xE9\xB3\xB3 \xEC\xB3\xB3",
       "\xB3\xC9\xB3\xB3\xB3\xCC\xB3\xB3\xB3", "\xB3\xC9\x80\x80\xB3\xCC\x80\x80\xB3"},
      {"superscript three", "x\xC2\xB3", "\xB3X\xC2\xB3\xB3", "\xB3X\xC2\x80\xB3"},
      {"brackets keep their marks", "<p>\xE6\xB3\xB3</p>",
       "\xB3\xB3<P>\xB3\xC6\xB3\xB3\xB3</P>\xB3\xB3",
       "\xB3\xB3<P>\xB3\xC6\x80\x80\xB3</P>\xB3\xB3"},
  };
  for (const Utf8Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(LineSignature(c.line), c.cp1252);
    EXPECT_EQ(LineSignature(c.line, TextEncoding::kCp1252), c.cp1252);
    EXPECT_EQ(LineSignature(c.line, TextEncoding::kUtf8), c.utf8);
    std::string reused = "stale contents";
    BuildLineSignature(reused, c.line, TextEncoding::kUtf8);
    EXPECT_EQ(reused, c.utf8);
    if (c.line.find('<') == std::string::npos) {
      EXPECT_EQ("\xB3" + ScriptWords(c.line, TextEncoding::kUtf8) + "\xB3", c.utf8);
    }
  }
}

TEST(LineSignature, KeywordMatchingFacts) {
  struct Match {
    const char* line;
    const char* pattern;
    bool found;
  };
  const Match cases[] = {
      {"If x > 0 Then", "³IF³", true},
      {" If x > 0 Then", "³IF³", true},
      {"End If", "³IF³", true},
      {"If a Then b = 1 : End If", "³IF³", true},
      {"If(x) Then", "³IF³", false},
      {"ElseIf x Then", "³IF³", false},
      {"<TD align=\"left\">", "³<TD", true},
      {"<TABLE><TR><TD>", "³<TD", true},
      {"</TD>", "³<TD", false},
      {"</TD>", "³</TD", true},
      {"<td>Remember</td>", "³<TD", true},
      {"<td>Remember</td>", "³</TD", false},
      {"<thead>", "³<TH", true},  // a longer tag name matches too
      {"x:If", "³IF³", false},
      {"Else<br>", "³ELSE³", true},  // a bracket brings its own mark
      {"<script>", "³SCRIPT³", false},
      {"</script >", "³</SCRIPT³", true},
      {"If x Then", "³if³", false},  // entries are not case-folded
      {"If x Then", "", false},      // an empty entry never matches
  };
  for (const Match& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + M(c.pattern));
    EXPECT_EQ(TextPos(M(c.pattern), LineSignature(c.line)) > 0, c.found);
  }
}

TEST(LineSignature, HoldsNoBlankQuoteApostropheOrSmallLetter) {
  const char* lines[] = {"x = \"a' b\" ' c", "<a href='x'>y</a>", "  lower case words  ", "\"\"\"",
                         "'"};
  for (const char* line : lines) {
    const std::string signature = LineSignature(line);
    SCOPED_TRACE(line);
    EXPECT_EQ(signature.find_first_of(" \"'abcdefghijklmnopqrstuvwxyz"), std::string::npos);
    EXPECT_EQ(signature.front(), '\xB3');
    EXPECT_EQ(signature.back(), '\xB3');
  }
}

}  // namespace

}  // namespace quillmark
