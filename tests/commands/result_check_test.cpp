// A result held against its source: would beautifying change the file, and did a result
// change nothing but margins.
#include "commands/result_check.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {

namespace {

// The UTF-8 byte-order mark, three bytes in front of the first line: a banner right behind it
// still counts as the first line's.
const std::string kBom = "\xEF\xBB\xBF";
// Holds no line break, so each case adds the one it needs: CR LF, a lone LF, a lone CR or none.
// The two blanks before "(c)" matter: one case gives the result the same line with a single blank,
// as collapsing would leave it.
const std::string kBanner = "<!--'Code beautified 12/22/26 by Quillmark V1.5  (c) 2026 Orven-->";

// A banner is left out of the comparison on the first line only, in source and result alike, and
// the marker by itself does not make a banner. Line breaks and the byte-order mark do count as
// changes.
TEST(WouldChange, TheBytesApartFromABannerLine) {
  struct Case {
    const char* name;
    // Owned strings, not pointers: many cells are joined from kBom and kBanner, and those
    // temporaries are gone once the table is built.
    std::string source;
    std::string result;
    // False also where the bytes differ in nothing but a banner line: kBanner, CR LF, "a", CR LF
    // against "a", CR LF leaves the same "a" line on both sides.
    bool changes;
  };
  const Case cases[] = {
      {"same bytes", "a\r\n  b\r\n", "a\r\n  b\r\n", false},
      {"empty", "", "", false},
      {"a margin", "a\r\nb\r\n", "a\r\n  b\r\n", true},
      {"a final break added", "a\r\nb", "a\r\nb\r\n", true},
      {"breaks of another style", "a\nb\n", "a\r\nb\r\n", true},
      {"an old banner in both", kBanner + "\r\na\r\n", "<!-- Quillmark V1.0 -->\r\na\r\n", false},
      {"an old banner that the rules changed", kBanner + "\r\na\r\n",
       "<!--'Code beautified 12/22/26 by Quillmark V1.5 (c) 2026 Orven-->\r\na\r\n", false},
      {"an old banner, and a change below it", kBanner + "\r\na\r\n", kBanner + "\r\n a\r\n", true},
      {"a banner line in the source only", kBanner + "\r\na\r\n", "a\r\n", false},
      {"a banner line in the result only", "a\r\n", kBanner + "\r\na\r\n", false},
      {"the banner line alone", kBanner, kBanner + "\r\n", false},
      {"a marker on the second line counts", "a\r\nQuillmark V1\r\n", "a\r\nQuillmark V2\r\n",
       true},
      {"the marker in capitals is text", "QUILLMARK V1\r\na\r\n", "QUILLMARK V2\r\na\r\n", true},
      {"behind the byte-order mark", kBom + kBanner + "\r\na\r\n", kBom + "a\r\n", false},
      {"the byte-order mark dropped", kBom + "a\r\n", "a\r\n", true},
      {"the banner line ends at a lone CR", kBanner + "\ra\r", "<!-- Quillmark V -->\ra\r", false},
      {"a first line with the marker that is no banner is compared",
       "<% x = 1 ' Quillmark V %>\r\na\r\n", "a\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WouldChange(c.source, c.result), c.changes);
    // What --diff shows differs from the source exactly when --check names it.
    EXPECT_EQ(ComparedResult(c.source, c.result) != c.source, c.changes);
  }
}

// The text below the banner comes from the result, while the banner line and its break come from
// the source. With kBanner, CR, "a" as source and another banner, CR LF, " a", CR LF as result,
// the outcome is kBanner, CR, " a", CR LF. Behind a byte-order mark, the banner goes in after the
// mark.
TEST(ComparedResult, TheSourcesBannerLineInPlaceOfTheResults) {
  const struct {
    const char* name;
    std::string source;
    std::string result;
    std::string compared;
  } cases[] = {
      {"no banner anywhere", "a\r\nb\r\n", "a\r\n  b\r\n", "a\r\n  b\r\n"},
      {"the source's banner kept", kBanner + "\na\n", " a\r\n", kBanner + "\n a\r\n"},
      {"the result's banner left out", "a", kBanner + "\r\nb\r\n", "b\r\n"},
      {"the source's in place of the result's", kBanner + "\ra", "<!-- Quillmark V2 -->\r\n a\r\n",
       kBanner + "\r a\r\n"},
      {"behind the byte-order mark", kBom + kBanner + "\r\na", kBom + " a\r\n",
       kBom + kBanner + "\r\n a\r\n"},
      {"a first line that is no banner is the result's", "<% ' Quillmark V %>\r\na\r\n",
       "<% ' Quillmark V %>\r\n  a\r\n", "<% ' Quillmark V %>\r\n  a\r\n"},
  };
  // The struct of this table has no name, so the element type has to be deduced.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ComparedResult(c.source, c.result), c.compared);
  }
}

// A new margin must be blanks alone or tabs alone: "b" may become two tabs and "b", but not blank,
// tab, "b". That mixed margin passes where the source line already had it. Trailing blanks and
// tabs may go, while blanks inside a line may not change.
TEST(MarginsOnlyFault, OnlyMarginsMayChange) {
  struct Case {
    const char* name;
    // A std::string can carry a NUL: one case gives the length 8 so that the "c" behind the NUL is
    // part of the source. Built from a plain literal, the text would end at "b" and the loss would
    // not show.
    std::string source;
    std::string result;
    // Empty when nothing but margins changed, otherwise the whole message, compared word for word.
    std::string fault;
  };
  const std::string more2 = "line 2 would change more than its margin";
  const Case cases[] = {
      {"nothing changed", "a\r\nb\r\n", "a\r\nb\r\n", ""},
      {"margins of blanks", "If a Then\r\nb\r\nEnd If\r\n", "If a Then\r\n  b\r\nEnd If\r\n", ""},
      {"margins of tabs", "If a Then\r\n  b\r\n", "If a Then\r\n\t\tb\r\n", ""},
      {"a margin taken away", "\t  a\r\n", "a\r\n", ""},
      {"trailing blanks and tabs go", "a \t \r\n", "a\r\n", ""},
      {"a line of blanks and tabs becomes empty", "a\r\n \t \r\nb", "a\r\n\r\nb\r\n", ""},
      {"a line kept as it was, its blanks and all", "<!--\r\n\t\t\r\n  x  \r\n-->",
       "<!--\r\n\t\t\r\n  x  \r\n-->\r\n", ""},
      {"a kept line's margin of both kinds", "a\r\n \tb\r\n", "a\r\n \tb\r\n", ""},
      {"breaks of any style become CR LF", "a\nb\rc\r\nd", "a\r\nb\r\nc\r\nd\r\n", ""},
      {"empty", "", "", ""},
      {"the banner put in front", "a\r\nb\r\n", kBanner + "\r\na\r\n  b\r\n", ""},
      {"the banner replacing an old one", kBanner + "\r\na\r\n", kBanner + "\r\n  a\r\n", ""},
      {"the banner of an empty text", "", kBanner + "\r\n", ""},
      {"the mark kept", kBom + "a\r\nb", kBom + kBanner + "\r\na\r\n b\r\n", ""},
      {"inner blanks collapsed", "a\r\nx  =  1\r\n", "a\r\nx = 1\r\n", more2},
      {"an inner tab turned into a blank", "a\r\nx\t= 1\r\n", "a\r\nx = 1\r\n", more2},
      {"a word rewritten", "a\r\nendif\r\n", "a\r\nend if\r\n", more2},
      {"a letter's case changed", "a\r\nEnd If\r\n", "a\r\nEND IF\r\n", more2},
      {"a margin of blanks and tabs", "a\r\nb\r\n", "a\r\n \tb\r\n", more2},
      {"a blank line given a margin", "a\r\n\r\n", "a\r\n  \r\n", more2},
      {"a line changed behind its margin", "a\r\nb\r\n", "a\r\n  b;\r\n", more2},
      {"a margin that is not blank", "a\r\nb\r\n", "a\r\nxb\r\n", more2},
      {"a form feed is no margin", "a\r\n\fb\r\n", "a\r\nb\r\n", more2},
      {"the text after a NUL lost", std::string("a\r\nb\0c\r\n", 8), "a\r\nb\r\n", more2},
      {"a line lost", "a\r\nb\r\nc\r\n", "a\r\nb\r\n",
       "the number of lines would change from 3 to 2"},
      {"a line added", "a\r\n", "a\r\nb\r\n", "the number of lines would change from 1 to 2"},
      {"a break split a line", "a\r\nb c\r\n", "a\r\nb\r\nc\r\n",
       "the number of lines would change from 2 to 3"},
      {"an old banner kept without a new one", kBanner + "\r\nx  y\r\n", kBanner + "\r\nx y\r\n",
       more2},
      {"an old banner lost without a new one", kBanner + "\r\na\r\n", "a\r\n",
       "the number of lines would change from 2 to 1"},
      {"a first line with the marker that is no banner is not the banner's to take",
       "<% x = 1 ' Quillmark V %>\r\na\r\n", kBanner + "\r\na\r\n",
       "the number of lines would change from 2 to 1"},
      {"the mark dropped", kBom + "a\r\n", "a\r\n", "the byte-order mark would change"},
      {"a mark added", "a\r\n", kBom + "a\r\n", "the byte-order mark would change"},
      {"the first difference is named", "a\r\nb\r\nc  d\r\ne  f\r\n", "a\r\nb\r\nc d\r\ne f\r\n",
       "line 3 would change more than its margin"},
      {"lines counted in the source behind its old banner", kBanner + "\r\na  b\r\n",
       kBanner + "\r\na b\r\n", more2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A banner in the result may take the place of a banner in the source, but of no other first
    // line. With "<% x = 1 ' Quillmark V %>" above "a", a result of kBanner and "a" has one line
    // left against two, hence "from 2 to 1".
    EXPECT_EQ(MarginsOnlyFault(c.source, c.result), c.fault);
  }
}

// The structured rules may change the line breaks only as --eol asks: every break the one
// style, or with keep each line's own (none after a last line that had none).
TEST(MarginsOnlyFault, LineBreaksOnlyAsEolAsks) {
  struct Case {
    const char* name;
    // Decides more than the style of the breaks: with kKeep a last line of blanks without a break
    // may vanish, so "a", LF, blank, tab may become "a", LF. With kCrLf the same loss is a changed
    // number of lines.
    LineBreakChoice choice;
    std::string source;
    std::string result;
    std::string fault;
  };
  // Names the line in front of the wrong break. A banner added by the result is not held to the
  // choice: under kKeep its CR LF passes above lines that end in LF.
  const std::string after1 = "the line break after line 1 would not be the one --eol asks for";
  const std::string after2 = "the line break after line 2 would not be the one --eol asks for";
  const Case cases[] = {
      {"CR LF everywhere", LineBreakChoice::kCrLf, "a\nb", "a\r\nb\r\n", ""},
      {"an LF where CR LF is asked", LineBreakChoice::kCrLf, "a\nb\n", "a\nb\r\n", after1},
      {"a last line left without one", LineBreakChoice::kCrLf, "a\nb", "a\r\nb", after2},
      {"LF everywhere", LineBreakChoice::kLf, "a\r\nb\r", "a\nb\n", ""},
      {"a CR LF where LF is asked", LineBreakChoice::kLf, "a\nb\n", "a\nb\r\n", after2},
      {"each line's own", LineBreakChoice::kKeep, "a\r\nb\nc\rd", "a\r\n b\nc\rd", ""},
      {"the first line's style for all", LineBreakChoice::kKeep, "a\r\nb\nc\r", "a\r\nb\r\nc\r\n",
       after2},
      {"a break added to the last line", LineBreakChoice::kKeep, "a\nb", "a\nb\n", after2},
      {"the banner's own break does not count", LineBreakChoice::kKeep, "a\nb\n",
       kBanner + "\r\na\n  b\n", ""},
      {"a last line of blanks alone without a break may go", LineBreakChoice::kKeep, "a\n \t",
       "a\n", ""},
      {"not one with words", LineBreakChoice::kKeep, "a\nb", "a\n",
       "the number of lines would change from 2 to 1"},
      {"nor where a break is asked", LineBreakChoice::kCrLf, "a\n  ", "a\r\n",
       "the number of lines would change from 2 to 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MarginsOnlyFault(c.source, c.result, c.choice), c.fault);
  }
}

}  // namespace

}  // namespace quillmark
