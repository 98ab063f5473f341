// The five-stage run: progress reports, line normalisation, guards, repair and restore.
#include "engine/staged_driver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "engine/classic/line_rules.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// Writes down every call in order, and what the list held at each Pump.
class RecordingProgress final : public TBeautifyProgress {
 public:
  explicit RecordingProgress(const TLineList* watched = nullptr) : watched_(watched) {}

  void SetBusy(bool on) override { calls.push_back(on ? "SetBusy on" : "SetBusy off"); }
  void SetStatus(std::string_view text) override {
    calls.push_back("SetStatus " + std::string(text));
  }
  void SetBarVisible(bool visible) override {
    calls.push_back(visible ? "SetBarVisible on" : "SetBarVisible off");
  }
  void StepBar() override { calls.push_back("StepBar"); }
  void Pump() override {
    calls.push_back("Pump");
    if (watched_ != nullptr) at_pump.push_back(LinesOf(*watched_));
  }

  std::vector<std::string> calls;
  std::vector<Lines> at_pump;  ///< at_pump[k]: the list at the Pump before "Working: Step k+1"

 private:
  const TLineList* watched_;
};

const std::vector<std::string> kRunCalls = {
    "SetBusy on",
    "Pump",
    "SetStatus Working: Step 1",
    "SetBarVisible on",
    "StepBar",
    "Pump",
    "SetStatus Working: Step 2",
    "StepBar",
    "Pump",
    "SetStatus Working: Step 3",
    "StepBar",
    "Pump",
    "SetStatus Working: Step 4",
    "StepBar",
    "Pump",
    "SetStatus Working: Step 5",
    "StepBar",
    "SetBarVisible off",
    "SetBusy off",
};

TEST(BeautifyLines, ReportsEveryStepInOrder) {
  const Lines inputs[] = {{}, {"If a Then", "b", "End If"}};
  for (const Lines& input : inputs) {
    TLineList list = ListOf(input);
    RecordingProgress progress;
    BeautifyLines(list, TBeautifySettings{}, progress);
    EXPECT_EQ(progress.calls, kRunCalls);
  }
}

TEST(BeautifyLines, NormalisesBlanksBracketsMarksAndTabs) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const Case cases[] = {
      {"run of blanks between words", "a    b", "a b"},
      {"margin of blanks keeps one", "    x = 1", " x = 1"},
      {"trailing blanks keep one", "x   ", "x "},
      {"two tabs become two blanks", "\t\tx", "  x"},
      {"a tab ends a run of blanks", "a \t  b", "a   b"},
      {"blanks and tabs alone", " \t ", "   "},
      {"string keeps its blanks", "x  =  \"a    b\"  &  y", "x = \"a    b\" & y"},
      {"after a lone quote all blanks stay", "x  = \"a    b", "x = \"a    b"},
      {"expression block guarded", "<%= x %>", "%%<<<<= x >>>>%%"},
      {"every expression opener", "<%=a<%=b", "%%<<<<=a%%<<<<=b"},
      {"every closer", "a %> b %>", "a >>>>%% b >>>>%%"},
      {"script opener stays", "<% x %>", "<% x >>>>%%"},
      {"opener guarded before the closer is looked for", "<%=%>", "%%<<<<=>>>>%%"},
      {"percent before the closer", "x %%>", "x %>>>>%%"},
      {"two marks become one",
       "a\xB3\xB3"
       "b",
       "a\xB3"
       "b"},
      {"three marks become two", "\xB3\xB3\xB3", "\xB3\xB3"},
      {"four marks become two", "\xB3\xB3\xB3\xB3", "\xB3\xB3"},
      {"empty line", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Normalised({c.input}), (Lines{c.expected}));
  }
}

TEST(BeautifyLines, Utf8CharactersKeepTheirWordMarkBytes) {
  // 游泳 鳳凰 and the Hangul 첳 hold the bytes B3 B3 inside a character.
  const std::string swim = "\xE6\xB8\xB8\xE6\xB3\xB3";
  const std::string phoenix = "\xE9\xB3\xB3\xE5\x87\xB0";
  const std::string hangul = "\xEC\xB3\xB3";
  struct Case {
    const char* name;
    Lines input;
    Lines expected;
  };
  const Case cases[] = {
      {"a page line is left whole",
       {"<p>" + swim + " " + phoenix + "</p>"},
       {"<p>" + swim + " " + phoenix + "</p>"}},
      {"blanks still collapse around the characters",
       {hangul + "   " + hangul},
       {hangul + " " + hangul}},
      {"a character is no word boundary",
       {"a" + swim + "If x Then", "b", "End If"},
       {"a" + swim + "If x Then", "b", "End If"}},
      {"one line that is not UTF-8 makes the whole text code page 1252",
       {"a" + swim + "If x Then", "b", "caf\xE9"},
       {"a\xE6\xB8\xB8\xE6\xB3"
        "If x Then",
        "  b", "  caf\xE9"}},
      {"code page 1252 marks are halved as before", {"x\xB3\xB3\xB3\xB3y"}, {"x\xB3\xB3y"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBeautified(TBeautifySettings{}, c.input, c.expected);
  }
}

TEST(BeautifyLines, GuardsHoldFromNormalisingUntilTheEnd) {
  const Lines input = {"<p><%= x %></p>", "If a Then", "<%= y %>", "End If"};
  TLineList list = ListOf(input);
  RecordingProgress progress(&list);
  BeautifyLines(list, TBeautifySettings{}, progress);
  ASSERT_EQ(progress.at_pump.size(), 5u);
  EXPECT_EQ(progress.at_pump[1], input) << "nothing changes before normalising";
  const Lines guarded = {"<p>%%<<<<= x >>>>%%</p>", "If a Then", "%%<<<<= y >>>>%%", "End If"};
  EXPECT_EQ(progress.at_pump[2], guarded);
  EXPECT_EQ(progress.at_pump[3], guarded) << "resetting the levels changes no line";
  EXPECT_EQ(progress.at_pump[4],
            (Lines{"<p>%%<<<<= x >>>>%%</p>", "If a Then", "  %%<<<<= y >>>>%%", "End If"}))
      << "the indentation pass sees and keeps the guards";
  EXPECT_EQ(LinesOf(list), (Lines{"<p><%= x %></p>", "If a Then", "  <%= y %>", "End If"}));
}

// Calls `action` at the Pump before "Working: Step `step`", then goes on silently.
template <typename Action>
class PumpHook final : public TBeautifyProgress {
 public:
  PumpHook(int step, Action action) : step_(step), action_(action) {}
  void SetBusy(bool on) override { busy = on; }
  void SetStatus(std::string_view text) override { status = text; }
  void SetBarVisible(bool visible) override { bar = visible; }
  void StepBar() override {}
  void Pump() override {
    if (++pumps_ == step_) action_();
  }
  bool busy = false;
  bool bar = false;
  std::string status;

 private:
  int step_;
  Action action_;
  int pumps_ = 0;
};

struct Interrupted {};

TEST(BeautifyLines, AnErrorEndsTheRunAndLeavesEverythingAsFarAsItGot) {
  TLineList list = ListOf({"<%= x %>", "If a Then", "b"});
  PumpHook progress(3, [] { throw Interrupted{}; });
  EXPECT_THROW(BeautifyLines(list, TBeautifySettings{}, progress), Interrupted);
  EXPECT_EQ(LinesOf(list), (Lines{"%%<<<<= x >>>>%%", "If a Then", "b"}));
  EXPECT_TRUE(progress.busy);
  EXPECT_TRUE(progress.bar);
  EXPECT_EQ(progress.status, "Working: Step 2");
}

TEST(BeautifyLines, AfterARunTheStatusStaysAtStepFive) {
  TLineList list = ListOf({"x"});
  PumpHook progress(0, [] {});
  BeautifyLines(list, TBeautifySettings{}, progress);
  EXPECT_FALSE(progress.busy);
  EXPECT_FALSE(progress.bar);
  EXPECT_EQ(progress.status, "Working: Step 5");
}

TEST(BeautifyLines, ARunStartedInsideAPumpFinishesOnItsOwnList) {
  TLineList inner = ListOf({"For i = 1 To 2", "x", "Next"});
  TLineList outer = ListOf({"If a Then", "b", "End If"});
  PumpHook progress(2, [&] {
    SilentProgress silent;
    BeautifyLines(inner, SettingsWith(false, true, TIndentUnit::iuSpace3), silent);
  });
  BeautifyLines(outer, TBeautifySettings{}, progress);
  EXPECT_EQ(LinesOf(inner), (Lines{"For i = 1 To 2", "   x", "Next"}));
  EXPECT_EQ(LinesOf(outer), (Lines{"If a Then", "  b", "End If"}));
}

TEST(BeautifyLines, SettingsChangedDuringARunCountWhereTheyAreReadLater) {
  const Lines input = {"If a Then", "b", "End If"};
  struct Case {
    const char* name;
    int step;
    bool script_after;
    TIndentUnit unit_after;
    Lines expected;
  };
  const Case cases[] = {
      {"the unit is read before the first report",
       1,
       true,
       TIndentUnit::iuSpace3,
       {"If a Then", "  b", "End If"}},
      {"the toggles are read while re-indenting",
       4,
       false,
       TIndentUnit::iuSpace2,
       {"If a Then", "b", "End If"}},
      {"after re-indenting nothing is read",
       5,
       false,
       TIndentUnit::iuSpace3,
       {"If a Then", "  b", "End If"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBeautifySettings settings;
    TLineList list = ListOf(input);
    PumpHook progress(c.step, [&] {
      settings.ScriptIndention = c.script_after;
      settings.IndentUnit = c.unit_after;
    });
    BeautifyLines(list, settings, progress);
    EXPECT_EQ(LinesOf(list), c.expected);
  }
}

// With script indentation off and no margins, the indentation pass moves nothing, so these
// show the repair and the restore alone.
Lines Repaired(const Lines& input) { return Beautified(input, SettingsWith(false, false)); }

struct LinesCase {
  const char* name;
  Lines input;
  Lines expected;
};

TEST(BeautifyLines, RepairsEndifOutsideStringsAndRestoresBrackets) {
  const LinesCase cases[] = {
      {"the word endif", {"endif"}, {"end if"}},
      {"tail of a longer word", {"myendif"}, {"myend if"}},
      {"other letter case stays", {"EndIf", "ENDIF", "Endif"}, {"EndIf", "ENDIF", "Endif"}},
      {"inside a string stays", {"x = \"endif\" & endif"}, {"x = \"endif\" & end if"}},
      {"every one in a line", {"endif:endif"}, {"end if:end if"}},
      {"a lone quote turns the following lines inside out",
       {"x = \"abc", "endif", "y = \"endif\"", "endif"},
       {"x = \"abc", "endif", "y = \"end if\"", "endif"}},
      {"tokens the input held", {">>>>%%", "a %%<<<<= b"}, {"%>", "a <%= b"}},
      {"expression block", {"<p><%= x %></p>"}, {"<p><%= x %></p>"}},
      {"a repaired endif next to a guard", {"<%=endif%>"}, {"<%=end if%>"}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Repaired(c.input), c.expected);
    ExpectBeautified(SettingsWith(false, false), c.input, c.expected);
  }
}

TEST(BeautifyLines, NeverChangesTheNumberOfLines) {
  const LinesCase cases[] = {
      {"empty list", {}, {}},
      {"one empty line", {""}, {""}},
      {"empty lines", {"", "", ""}, {"", "", ""}},
  };
  for (const LinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectBeautified(TBeautifySettings{}, c.input, c.expected);
  }
  const Lines page = {"<html>", "<%",      "If a Then", "\"",       "endif \"", "%>",
                      "",       "</html>", "x %%>",     "<%= y %>", "\t\t",     "Next"};
  for (const bool html : {false, true}) {
    EXPECT_EQ(Beautified(page, SettingsWith(html, true)).size(), page.size());
  }
}

std::size_t BytesOf(const Lines& lines) {
  std::size_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size();
  return bytes;
}

// A run with a byte limit stops inside the stage that grows its lines past it, one line past
// the limit, with the limit's message; a run whose lines stay within it gives what a run
// without one gives.
TEST(BeautifyLines, ALimitStopsTheRunOneLinePastIt) {
  Lines page = {"<p><%= x %></p>", "<%"};
  for (int i = 0; i < 40; ++i) page.push_back("If a Then");
  page.push_back("x = 1");
  for (int i = 0; i < 40; ++i) page.push_back("End If");
  page.push_back("%>");
  struct Case {
    const char* name;
    RuleSet rules;
    TIndentUnit unit;
    const char* margins_stage;  // the stage that writes the margins
  };
  const Case cases[] = {
      {"classic, two tabs", RuleSet::kClassic, TIndentUnit::iuTab2, "Working: Step 4"},
      {"classic, one space", RuleSet::kClassic, TIndentUnit::iuSpace1, "Working: Step 4"},
      {"structured, two tabs", RuleSet::kStructured, TIndentUnit::iuTab2, "Working: Step 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TBeautifySettings settings = SettingsWith(false, true, c.unit);
    settings.rules = c.rules;
    const Lines full = Beautified(page, settings);
    const std::size_t result_bytes = BytesOf(full);
    std::size_t longest = 0;
    for (const std::string& line : full) longest = std::max(longest, line.size());
    ASSERT_GT(result_bytes, 3 * BytesOf(page));

    // The classic rules' guards are in the lines until the last stage: the result's bytes
    // and the marks' let the run end.
    const std::size_t marks = MarkBytesAtMost(ListOf(page));
    EXPECT_EQ(marks, 12u);
    const std::size_t fitting[] = {result_bytes + marks, result_bytes + 1000};
    for (const std::size_t bytes : fitting) {
      TLineList list = ListOf(page);
      SilentProgress progress;
      std::vector<UnmatchedConstruct> found;
      BeautifyLines(list, settings, progress, &found, RunLimit{bytes, "too large"});
      EXPECT_EQ(LinesOf(list), full) << "limit " << bytes;
    }

    // The classic scan's guards make "<%= x %>" and "%>" longer, in the second stage.
    const std::size_t guarded = BytesOf(page) + marks;
    const std::size_t passed[] = {result_bytes - 1, result_bytes / 2, guarded, guarded - 1};
    for (const std::size_t bytes : passed) {
      SCOPED_TRACE(bytes);
      TLineList list = ListOf(page);
      PumpHook progress(0, [] {});
      std::vector<UnmatchedConstruct> found = {{7, 1, "If"}};
      try {
        BeautifyLines(list, settings, progress, &found, RunLimit{bytes, "Text too large"});
        ADD_FAILURE() << "the run went to its end";
      } catch (const QuillmarkError& error) {
        EXPECT_STREQ(error.what(), "Text too large");
      }
      const std::size_t held = BytesOf(LinesOf(list));
      EXPECT_GT(held, bytes);
      EXPECT_LE(held, bytes + longest);
      EXPECT_EQ(LinesOf(list).size(), page.size());
      const bool by_guard = c.rules == RuleSet::kClassic && bytes < guarded;
      EXPECT_EQ(progress.status, by_guard ? "Working: Step 2" : c.margins_stage);
      EXPECT_EQ(found.size(), 1u) << "what was found is left as it was";
    }
  }
}

TEST(CollapseBlanks, ShrinksRunsOfBlanksOutsideStrings) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"", ""},
      {"abc", "abc"},
      {"a  b", "a b"},
      {"   a   ", " a "},
      {"     ", " "},
      {"\"a  b\"  c", "\"a  b\" c"},
      {"a  \"  b  \"  c", "a \"  b  \" c"},
      {"a \"b  c", "a \"b  c"},  // a quote without a partner: the rest is copied
      {"\"\"  x  \"\"", "\"\" x \"\""},
      {"a \t  b", "a \t b"},  // only the blank counts
      {"\t\t  x", "\t\t x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(CollapseBlanks(c.text), c.expected);
  }
}

TEST(ReplaceOutsideQuotes, ReplacesOnlyOutsideStrings) {
  struct Case {
    const char* text;
    const char* old_text;
    const char* new_text;
    const char* expected;
  };
  const Case cases[] = {
      {"endif", "endif", "end if", "end if"},
      {"", "endif", "end if", ""},
      {"a \"endif\" endif", "endif", "end if", "a \"endif\" end if"},
      {"\"endif", "endif", "end if", "\"endif"},
      {"endif\"endif\"endif", "endif", "end if", "end if\"endif\"end if"},
      {"\"a\r\nendif\r\n\"endif\r\n", "endif", "end if", "\"a\r\nendif\r\n\"end if\r\n"},
      {"x\"x\"x\"x", "x", "yy", "yy\"x\"yy\"x"},
      {"a\"b\"", "a\"b", "X", "a\"b\""},  // no match spans two segments
      {"\"\"x", "x", "y", "\"\"y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReplaceOutsideQuotes(c.text, c.old_text, c.new_text), c.expected);
  }
}

}  // namespace

}  // namespace quillmark
