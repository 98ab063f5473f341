// The indent units and the default keyword lists.
#include "settings.h"

int LevelWidth(TIndentUnit unit) {
  switch (unit) {
    case TIndentUnit::iuSpace1:
    case TIndentUnit::iuTab1:
      return 1;
    case TIndentUnit::iuSpace3:
      return 3;
    case TIndentUnit::iuSpace2:
    case TIndentUnit::iuTab2:
      break;
  }
  return 2;
}

bool IndentsWithTabs(TIndentUnit unit) {
  return unit == TIndentUnit::iuTab1 || unit == TIndentUnit::iuTab2;
}

// \xB3 is the word mark; it is written as an escape so that the source's own encoding
// can never turn it into two bytes.
std::vector<std::string> DefaultIndent() {
  return {"\xB3" "FOR\xB3",      "\xB3" "IF\xB3",  "\xB3" "ELSE\xB3",   "\xB3" "REPEAT\xB3",
          "\xB3" "DO\xB3",       "\xB3" "SELECT\xB3" "CASE\xB3",       "\xB3" "FUNCTION\xB3",
          "\xB3" "SUB\xB3",      "\xB3" "WHILE\xB3", "\xB3" "ELSEIF\xB3", "\xB3" "WITH\xB3",
          "\xB3" "SCRIPT\xB3"};
}

std::vector<std::string> DefaultOutdent() {
  return {"\xB3" "NEXT\xB3",  "\xB3" "ELSE\xB3",  "\xB3" "WEND\xB3",
          "\xB3" "UNTIL\xB3", "\xB3" "LOOP\xB3",  "\xB3" "END\xB3",
          "\xB3" "LOOP\xB3" "WHILE\xB3",          "\xB3" "ELSEIF\xB3",
          "\xB3" "EXIT\xB3",  "\xB3" "</SCRIPT\xB3", "\xB3" "}\xB3"};
}

std::vector<std::string> DefaultIndent2() {
  return {"\xB3<HTML", "\xB3<BODY", "\xB3<TABLE", "\xB3<TR", "\xB3<TD", "\xB3<FONT", "\xB3<TH"};
}

std::vector<std::string> DefaultOutdent2() {
  return {"\xB3</HTML", "\xB3</BODY", "\xB3</TABLE", "\xB3</TR",
          "\xB3</TD",   "\xB3</FONT", "\xB3</TH"};
}
