// The indent units and the default keyword lists.
#include "engine/settings.h"

namespace quillmark {

int LevelWidth(TIndentUnit unit) {
  switch (unit) {
    case TIndentUnit::iuSpace1:
    case TIndentUnit::iuTab1:
      return 1;
    case TIndentUnit::iuSpace3:
      return 3;
    case TIndentUnit::iuSpace4:
      return 4;
    case TIndentUnit::iuSpace5:
      return 5;
    case TIndentUnit::iuSpace6:
      return 6;
    case TIndentUnit::iuSpace7:
      return 7;
    case TIndentUnit::iuSpace8:
      return 8;
    case TIndentUnit::iuSpace2:
    case TIndentUnit::iuTab2:
    case TIndentUnit::iuAuto:
      break;
  }
  return 2;
}

bool IndentsWithTabs(TIndentUnit unit) {
  return unit == TIndentUnit::iuTab1 || unit == TIndentUnit::iuTab2;
}

// \263 (octal, always exactly three digits) is the word mark, byte 0xB3; it is written as an
// escape so that the source's own encoding can never turn it into two bytes, and in octal so
// that no letter after it can be read as part of the escape.
std::vector<std::string> DefaultIndent() {
  return {"\263FOR\263",      "\263IF\263",   "\263ELSE\263",
          "\263REPEAT\263",   "\263DO\263",   "\263SELECT\263CASE\263",
          "\263FUNCTION\263", "\263SUB\263",  "\263WHILE\263",
          "\263ELSEIF\263",   "\263WITH\263", "\263SCRIPT\263"};
}

std::vector<std::string> DefaultOutdent() {
  return {"\263NEXT\263",          "\263ELSE\263",   "\263WEND\263",
          "\263UNTIL\263",         "\263LOOP\263",   "\263END\263",
          "\263LOOP\263WHILE\263", "\263ELSEIF\263", "\263EXIT\263",
          "\263</SCRIPT\263",      "\263}\263"};
}

std::vector<std::string> DefaultIndent2() {
  return {"\263<HTML", "\263<BODY", "\263<TABLE", "\263<TR", "\263<TD", "\263<FONT", "\263<TH"};
}

std::vector<std::string> DefaultOutdent2() {
  return {"\263</HTML", "\263</BODY", "\263</TABLE", "\263</TR",
          "\263</TD",   "\263</FONT", "\263</TH"};
}

}  // namespace quillmark
