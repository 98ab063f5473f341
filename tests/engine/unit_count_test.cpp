// The unit a text's margins show at the levels a run gives its lines, and the structured
// rules following it under both drivers, whole and in stretches; the classic rules never.
#include "engine/structured/unit_count.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/line_cut.h"
#include "engine/streaming_driver.h"
#include "engine/structured/stretch_scan.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// A line and the level a run gives it.
struct Leveled {
  const char* line;
  std::int64_t level;
};

TEST(UnitCount, TheWidthALevelMostLinesUse) {
  const struct {
    const char* name;
    std::vector<Leveled> lines;
    TIndentUnit unit;
  } cases[] = {
      {"no lines", {}, TIndentUnit::iuSpace2},
      {"no margins", {{"If a Then", 0}, {"x", 1}, {"End If", 0}}, TIndentUnit::iuSpace2},
      {"margins at level 0 count for nothing", {{"    a", 0}, {"    b", 0}}, TIndentUnit::iuSpace2},
      {"blank lines count for nothing", {{"      ", 1}, {"\t", 2}}, TIndentUnit::iuSpace2},
      {"lines kept as they are count for nothing",
       {{"     a", -1}, {"     b", -1}},
       TIndentUnit::iuSpace2},
      {"one blank", {{" a", 1}, {"  b", 2}}, TIndentUnit::iuSpace1},
      {"two blanks", {{"  a", 1}, {"    b", 2}}, TIndentUnit::iuSpace2},
      {"three blanks", {{"   a", 1}, {"      b", 2}}, TIndentUnit::iuSpace3},
      {"four blanks", {{"    a", 1}, {"        b", 2}}, TIndentUnit::iuSpace4},
      {"five blanks", {{"     a", 1}}, TIndentUnit::iuSpace5},
      {"six blanks", {{"            a", 2}}, TIndentUnit::iuSpace6},
      {"seven blanks", {{"       a", 1}}, TIndentUnit::iuSpace7},
      {"eight blanks", {{"        a", 1}}, TIndentUnit::iuSpace8},
      {"nine blanks a level count for none", {{"         a", 1}}, TIndentUnit::iuSpace2},
      {"one tab", {{"\ta", 1}, {"\t\tb", 2}}, TIndentUnit::iuTab1},
      {"two tabs", {{"\t\ta", 1}, {"\t\t\t\tb", 2}}, TIndentUnit::iuTab2},
      {"three tabs count as two", {{"\t\t\ta", 1}}, TIndentUnit::iuTab2},
      {"a width that is no whole number a level counts for none",
       {{"     a", 2}, {"    b", 1}},
       TIndentUnit::iuSpace4},
      {"a tie goes to the narrower width", {{"  a", 1}, {"    b", 1}}, TIndentUnit::iuSpace2},
      {"the levels, not the margins' steps, tell the width",
       {{"    a", 2}, {"    b", 2}, {"    c", 2}, {"    d", 1}},
       TIndentUnit::iuSpace2},
      {"tabs win by their lines", {{"\ta", 1}, {"\t\tb", 2}, {"    c", 1}}, TIndentUnit::iuTab1},
      {"blanks win by their lines",
       {{"    a", 1}, {"        b", 2}, {"\tc", 1}},
       TIndentUnit::iuSpace4},
      {"a tie of kinds goes to blanks", {{"\ta", 1}, {"   b", 1}}, TIndentUnit::iuSpace3},
      {"mixed margins choose a kind but no width",
       {{"\t  a", 1}, {"\t  b", 1}, {"  c", 1}},
       TIndentUnit::iuTab1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    UnitCount count;
    for (const Leveled& line : c.lines) count.Add(UnitCount::MarginOf(line.line), line.level);
    EXPECT_EQ(count.Unit(), c.unit);
  }
}

// `lines`, each ended by LF.
std::string Text(const Lines& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\n";
  return text;
}

// Stretches at every fourth line, worked on one after the other from the last.
class EveryFourLines final : public TaskRunner {
 public:
  [[nodiscard]] std::vector<std::size_t> ScanStarts(std::string_view text) const override {
    std::vector<std::size_t> starts = {0};
    LineCutter cutter(text);
    TextLine line;
    for (std::size_t count = 1; cutter.Next(line); ++count) {
      if (count % 4 == 0 && cutter.Position() < text.size()) starts.push_back(cutter.Position());
    }
    starts.push_back(text.size());
    return starts;
  }
  void Run(std::size_t count, const std::function<void(std::size_t)>& task) const override {
    for (std::size_t k = count; k-- > 0;) task(k);
  }
};

// What the structured rules with iuAuto make of `page`: by the staged driver, and by the
// streaming driver whole and in stretches; the three must agree.
Lines FollowingTheText(const Lines& page) {
  TBeautifySettings settings;
  settings.rules = RuleSet::kStructured;
  settings.HtmlIndention = true;
  settings.IndentUnit = TIndentUnit::iuAuto;
  const Lines staged = Beautified(page, settings);
  const std::string text = Text(page);
  const EveryFourLines stretches;
  for (const TaskRunner* tasks :
       {static_cast<const TaskRunner*>(nullptr), static_cast<const TaskRunner*>(&stretches)}) {
    const TextRun run(text, settings, "\n", tasks);
    StringSink sink;
    run.WriteAll(sink);
    EXPECT_EQ(sink.text, Text(staged)) << (tasks == nullptr ? "whole" : "in stretches");
  }
  return staged;
}

// `page` with `step` in front of each line for each of its levels.
Lines Stepped(const std::vector<std::pair<int, const char*>>& page, const std::string& step) {
  Lines lines;
  for (const auto& [level, line] : page) {
    std::string margin;
    for (int k = 0; k < level; ++k) margin += step;
    lines.push_back(margin + line);
  }
  return lines;
}

const std::vector<std::pair<int, const char*>> kNested = {
    {0, "<%"},     {0, "If a Then"}, {1, "If b Then"}, {2, "x = 1"},
    {1, "End If"}, {1, "y = 2"},     {0, "End If"},    {0, "%>"}};

// A table row on one line: its cells stand two levels in, under a line one level less deep
// than that, so that the steps between margins are two levels wide.
const std::vector<std::pair<int, const char*>> kRows = {{0, "<table><tr>"},
                                                        {2, "<td>a</td>"},
                                                        {2, "<td>b</td>"},
                                                        {2, "<td>c</td>"},
                                                        {0, "</tr></table>"}};

TEST(FollowingTheText, EachUnitKeepsItsOwnPage) {
  for (const char* step : {"\t", "\t\t", " ", "  ", "   ", "    ", "      ", "        "}) {
    SCOPED_TRACE(testing::PrintToString(step));
    for (const auto* page : {&kNested, &kRows}) {
      const Lines own = Stepped(*page, step);
      EXPECT_EQ(FollowingTheText(own), own);
    }
  }
}

TEST(FollowingTheText, OtherPagesAndASecondRun) {
  const struct {
    const char* name;
    Lines page;
    Lines result;
  } cases[] = {
      {"no margins", Stepped(kNested, ""), Stepped(kNested, "  ")},
      {"most lines four blanks a level",
       {"<%", "If a Then", "    If b Then", "      x = 1", "    End If", "    y = 2", "End If",
        "%>"},
       Stepped(kNested, "    ")},
      {"most lines tabs",
       {"<%", "If a Then", "\tIf b Then", "\t\tx = 1", "    End If", "\ty = 2", "End If", "%>"},
       Stepped(kNested, "\t")},
      // The author's four blanks stand for the two levels the rules give the cells.
      {"cells the author set one step in", Stepped(kRows, "  "), Stepped(kRows, "  ")},
      {"cells four blanks in, two levels",
       {"<table><tr>", "    <td>a</td>", "    <td>b</td>", "</tr></table>"},
       {"<table><tr>", "    <td>a</td>", "    <td>b</td>", "</tr></table>"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Lines first = FollowingTheText(c.page);
    EXPECT_EQ(first, c.result);
    EXPECT_EQ(FollowingTheText(first), first);
  }
}

// A text long enough that its margins are counted in parts, each on its own thread: the
// tabs of its second half are fewer than the four blanks of the first, whichever part
// counts which.
TEST(FollowingTheText, ALongPageCountedInParts) {
  Lines page;
  for (int i = 0; i < 3000; ++i) {
    for (std::string& line : Stepped(kNested, "    ")) page.push_back(std::move(line));
  }
  for (int i = 0; i < 2900; ++i) {
    for (std::string& line : Stepped(kNested, "\t")) page.push_back(std::move(line));
  }
  ASSERT_GT(Text(page).size(), 4 * kPlaceEvery);
  Lines expected;
  for (int i = 0; i < 5900; ++i) {
    for (std::string& line : Stepped(kNested, "    ")) expected.push_back(std::move(line));
  }
  EXPECT_EQ(FollowingTheText(page), expected);
}

TEST(FollowingTheText, TheClassicRulesTakeAutoAsTwoBlanks) {
  TBeautifySettings automatic;
  automatic.IndentUnit = TIndentUnit::iuAuto;
  const Lines page = Stepped(kNested, "    ");
  EXPECT_EQ(Beautified(page, automatic), Beautified(page, TBeautifySettings()));
}

}  // namespace

}  // namespace quillmark
