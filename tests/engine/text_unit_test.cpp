// The unit a text's margins show, and the runs that follow it: the structured rules under
// both drivers, the classic rules never.
#include "engine/text_unit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/line_cut.h"
#include "engine/streaming_driver.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// `lines`, each ended by LF.
std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

TEST(UnitOfText, TheStepMostIndentedLinesUse) {
  const struct {
    const char* name;
    Lines lines;
    TIndentUnit unit;
  } cases[] = {
      {"no lines", {}, TIndentUnit::iuSpace2},
      {"no margins", {"If a Then", "x", "End If"}, TIndentUnit::iuSpace2},
      {"only blank lines indented", {"a", "    ", "\t", "b"}, TIndentUnit::iuSpace2},
      {"one blank", {"a", " b", "  c", " d"}, TIndentUnit::iuSpace1},
      {"two blanks", {"a", "  b", "    c", "  d"}, TIndentUnit::iuSpace2},
      {"three blanks", {"a", "   b", "      c", "   d"}, TIndentUnit::iuSpace3},
      {"four blanks", {"a", "    b", "        c", "    d"}, TIndentUnit::iuSpace4},
      {"five blanks", {"a", "     b"}, TIndentUnit::iuSpace5},
      {"six blanks", {"a", "      b"}, TIndentUnit::iuSpace6},
      {"seven blanks", {"a", "       b"}, TIndentUnit::iuSpace7},
      {"eight blanks", {"a", "        b", "                c"}, TIndentUnit::iuSpace8},
      {"nine blanks count for no step", {"a", "         b"}, TIndentUnit::iuSpace2},
      {"one tab", {"a", "\tb", "\t\tc", "\td"}, TIndentUnit::iuTab1},
      {"two tabs", {"a", "\t\tb", "\t\t\t\tc"}, TIndentUnit::iuTab2},
      {"three tabs count as two", {"a", "\t\t\tb"}, TIndentUnit::iuTab2},
      // Siblings and deeper lines each count their step under the line above them.
      {"deep lines count as often as shallow ones",
       {"a", "    b", "        c", "        d", "        e", "    f", "      g"},
       TIndentUnit::iuSpace4},
      {"a line back out counts under its parent",
       {"a", "    b", "        c", "      d"},
       TIndentUnit::iuSpace4},
      {"a tie goes to the narrower step", {"a", "  b", "a", "    c"}, TIndentUnit::iuSpace2},
      {"tabs win by their lines", {"a", "\tb", "\t\tc", "  d"}, TIndentUnit::iuTab1},
      {"blanks win by their lines", {"a", "    b", "        c", "\td"}, TIndentUnit::iuSpace4},
      {"a tie of kinds goes to blanks", {"a", "\tb", "   c"}, TIndentUnit::iuSpace3},
      {"mixed margins choose a kind but count no step",
       {"a", "\t  b", "\t  c", "  d"},
       TIndentUnit::iuTab1},
      {"a line at the margin starts over",
       {"a", "   b", "c", "   d", "e", "  f"},
       TIndentUnit::iuSpace3},
      {"blank lines stand under nothing", {"a", "    b", "", "        c"}, TIndentUnit::iuSpace4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(UnitOfText(Text(c.lines)), c.unit);
    EXPECT_EQ(UnitOfLines(ListOf(c.lines)), c.unit);
  }
}

// Stretches where a test puts them, counted one after the other from the last.
class CutTasks final : public TaskRunner {
 public:
  explicit CutTasks(std::vector<std::size_t> starts) : starts_(std::move(starts)) {}
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view) const override {
    return starts_;
  }
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override {
    for (std::size_t k = count; k-- > 0;) task(k);
  }

 private:
  std::vector<std::size_t> starts_;
};

// Cut at any line start, or two, the count in stretches is the count of the whole: a cut
// inside an indented run moves on to the next line at the margin.
TEST(UnitOfText, InStretchesAsWhole) {
  const std::string texts[] = {
      Text({"a", "    b", "        c", "    d", "e", "  f", "    g", "h", "    i", "\tj"}),
      Text({"a", "  b", "    c", "      d", "        e", "   f"}),
      // Counted from the third line on under nothing, the steps would come out four.
      Text({"a", "    b", "      c", "      d", "    e"}),
      "a\r\n   b\r   c\n      d\r\ne\r\n   f",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    std::vector<std::size_t> starts;
    LineCutter cutter(text);
    TextLine line;
    while (cutter.Next(line)) starts.push_back(cutter.Position());
    starts.pop_back();  // the end
    const TIndentUnit whole = UnitOfText(text);
    for (const std::size_t one : starts) {
      for (const std::size_t two : starts) {
        if (two <= one) continue;
        const CutTasks tasks({0, one, two, text.size()});
        EXPECT_EQ(UnitOfText(text, &tasks), whole) << one << " " << two;
      }
      const CutTasks tasks({0, one, text.size()});
      EXPECT_EQ(UnitOfText(text, &tasks), whole) << one;
    }
  }
}

TEST(UnitOfText, LinesEndAtEveryBreak) {
  EXPECT_EQ(UnitOfText("a\r    b\r\n        c\n    d"), TIndentUnit::iuSpace4);
}

// The fill a run takes: the text's own only under the structured rules with iuAuto.
TEST(FillOf, FollowsTheTextUnderTheStructuredRulesAlone) {
  const std::string four = Text({"a", "    b", "        c"});
  const struct {
    const char* name;
    RuleSet rules;
    TIndentUnit unit;
    int width;
    bool tabs;
  } cases[] = {
      {"structured, auto", RuleSet::kStructured, TIndentUnit::iuAuto, 4, false},
      {"structured, a unit named", RuleSet::kStructured, TIndentUnit::iuTab1, 1, true},
      {"classic, auto", RuleSet::kClassic, TIndentUnit::iuAuto, 2, false},
      {"classic, a unit named", RuleSet::kClassic, TIndentUnit::iuSpace3, 3, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBeautifySettings settings;
    settings.rules = c.rules;
    settings.IndentUnit = c.unit;
    EXPECT_EQ(FollowsTextUnit(settings),
              c.rules == RuleSet::kStructured && c.unit == TIndentUnit::iuAuto);
    for (const LevelFill fill :
         {FillOf(settings, four), FillOf(settings, ListOf({"a", "    b", "        c"}))}) {
      EXPECT_EQ(fill.width, c.width);
      EXPECT_EQ(fill.tabs, c.tabs);
    }
  }
}

// Both drivers write the text's own unit, and a second run changes nothing.
TEST(FillOf, BothDriversFollowTheText) {
  const Lines page = {"<%",     "If a Then", "   If b Then", "      x = 1", "   End If",
                      "End If", "%>"};
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.IndentUnit = TIndentUnit::iuAuto;
  EXPECT_EQ(Beautified(page, settings), page);
  const Lines flat = {"<%", "If a Then", "If b Then", "x = 1", "End If", "End If", "%>"};
  const Lines two = {"<%", "If a Then", "  If b Then", "    x = 1", "  End If", "End If", "%>"};
  EXPECT_EQ(Beautified(flat, settings), two);
  for (const auto& [in, out] : {std::pair{page, page}, std::pair{flat, two}}) {
    const std::string text = Text(in);
    const TextRun run(text, settings, "\n");
    StringSink sink;
    run.WriteAll(sink);
    EXPECT_EQ(sink.text, Text(out));
  }
}

}  // namespace

}  // namespace quillmark
