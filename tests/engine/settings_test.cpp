// The settings record: defaults of a fresh start, the indent units and the keyword lists.
#include "engine/settings.h"

#include <gtest/gtest.h>

#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// The default lists as they must read, byte by byte; "\xB3" is the word mark. Only the first
// test holds the functions against them; the others ask the functions themselves (the
// window's hidden lists are held against them in tests/app).
// clang-format off
const Lines kIndent = {
    "\xB3" "FOR\xB3",   "\xB3" "IF\xB3",    "\xB3" "ELSE\xB3",           "\xB3" "REPEAT\xB3",
    "\xB3" "DO\xB3",    "\xB3" "SELECT\xB3" "CASE\xB3",                  "\xB3" "FUNCTION\xB3",
    "\xB3" "SUB\xB3",   "\xB3" "WHILE\xB3", "\xB3" "ELSEIF\xB3",         "\xB3" "WITH\xB3",
    "\xB3" "SCRIPT\xB3"};
const Lines kOutdent = {
    "\xB3" "NEXT\xB3",  "\xB3" "ELSE\xB3",  "\xB3" "WEND\xB3",           "\xB3" "UNTIL\xB3",
    "\xB3" "LOOP\xB3",  "\xB3" "END\xB3",   "\xB3" "LOOP\xB3" "WHILE\xB3",
    "\xB3" "ELSEIF\xB3", "\xB3" "EXIT\xB3", "\xB3" "</SCRIPT\xB3",       "\xB3" "}\xB3"};
const Lines kIndent2 = {"\xB3<HTML", "\xB3<BODY", "\xB3<TABLE", "\xB3<TR",
                        "\xB3<TD",   "\xB3<FONT", "\xB3<TH"};
const Lines kOutdent2 = {"\xB3</HTML", "\xB3</BODY", "\xB3</TABLE", "\xB3</TR",
                         "\xB3</TD",   "\xB3</FONT", "\xB3</TH"};
// clang-format on

TEST(DefaultLists, EntryByEntry) {
  EXPECT_EQ(DefaultIndent(), kIndent);
  EXPECT_EQ(DefaultOutdent(), kOutdent);
  EXPECT_EQ(DefaultIndent2(), kIndent2);
  EXPECT_EQ(DefaultOutdent2(), kOutdent2);
  EXPECT_EQ(DefaultIndent().size(), 12u);
  EXPECT_EQ(DefaultOutdent().size(), 11u);
}

TEST(DefaultLists, EntriesAreUpperCaseAndBeginWithTheWordMark) {
  for (const Lines& list :
       {DefaultIndent(), DefaultOutdent(), DefaultIndent2(), DefaultOutdent2()}) {
    for (const std::string& entry : list) {
      SCOPED_TRACE(entry);
      EXPECT_EQ(entry.front(), '\xB3');
      EXPECT_EQ(entry.find_first_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos);
    }
  }
  for (const Lines& list : {DefaultIndent(), DefaultOutdent()}) {
    for (const std::string& entry : list) EXPECT_EQ(entry.back(), '\xB3') << entry;
  }
}

TEST(LevelWidth, OfTheFiveUnits) {
  struct Case {
    TIndentUnit unit;
    int width;
    bool tabs;
  };
  const Case cases[] = {
      {TIndentUnit::iuSpace1, 1, false}, {TIndentUnit::iuSpace2, 2, false},
      {TIndentUnit::iuSpace3, 3, false}, {TIndentUnit::iuTab1, 1, true},
      {TIndentUnit::iuTab2, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    EXPECT_EQ(LevelWidth(c.unit), c.width);
    EXPECT_EQ(IndentsWithTabs(c.unit), c.tabs);
  }
}

TEST(LevelWidth, OfTheWiderUnitsAndAuto) {
  const struct {
    TIndentUnit unit;
    int width;
  } cases[] = {
      {TIndentUnit::iuSpace4, 4}, {TIndentUnit::iuSpace5, 5}, {TIndentUnit::iuSpace6, 6},
      {TIndentUnit::iuSpace7, 7}, {TIndentUnit::iuSpace8, 8}, {TIndentUnit::iuAuto, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    EXPECT_EQ(LevelWidth(c.unit), c.width);
    EXPECT_FALSE(IndentsWithTabs(c.unit));
  }
}

TEST(TBeautifySettings, FreshRecordHoldsTheDefaults) {
  const TBeautifySettings settings;
  EXPECT_FALSE(settings.HtmlIndention);
  EXPECT_TRUE(settings.ScriptIndention);
  EXPECT_EQ(settings.IndentUnit, TIndentUnit::iuSpace2);
  EXPECT_EQ(LevelWidth(settings.IndentUnit), 2);
  EXPECT_EQ(settings.indent, DefaultIndent());
  EXPECT_EQ(settings.outdent, DefaultOutdent());
  EXPECT_EQ(settings.indent2, DefaultIndent2());
  EXPECT_EQ(settings.outdent2, DefaultOutdent2());
}

}  // namespace

}  // namespace quillmark
