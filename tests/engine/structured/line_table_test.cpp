// The compact table of lines answers as the plain per-line lists it stands for: a first
// event a line and one more for the end, and a beginning a line; also once tables are
// joined at any line, a front is replaced, or events come after the last line.
#include "engine/structured/line_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace quillmark {

namespace {

// The lists a table stands for.
struct Lists {
  std::vector<std::uint32_t> first_event{0};  // one more than lines
  std::vector<LineStart> starts;
};

// Lines from a pattern: '.' a line with nothing, 'v' verbatim, 'c' continued, a digit a
// line of code with that many events.
void AddLines(const std::string& pattern, LineTable& table, Lists& lists) {
  for (const char c : pattern) {
    const std::uint32_t first = lists.first_event.back();
    const LineStart start = c == 'v' ? kLineVerbatim : c == 'c' ? kLineContinued : kLineCode;
    const std::uint32_t events = c >= '0' && c <= '9' ? static_cast<std::uint32_t>(c - '0') : 0;
    table.Add(first, start, first + events);
    lists.first_event.push_back(first + events);
    lists.starts.push_back(start);
  }
}

void ExpectLists(const LineTable& table, const Lists& lists) {
  ASSERT_EQ(table.Lines(), lists.starts.size());
  std::vector<std::size_t> kept;
  for (std::size_t line = 0; line <= lists.starts.size(); ++line) {
    EXPECT_EQ(table.First(line), lists.first_event[line]) << "line " << line;
    if (line == lists.starts.size()) break;
    EXPECT_EQ(table.Start(line), lists.starts[line]) << "line " << line;
    const bool holds = lists.first_event[line + 1] != lists.first_event[line];
    if (holds || lists.starts[line] != kLineCode) kept.push_back(line);
    // Each event is on the last line whose first event is at or before it.
    for (std::uint32_t e = lists.first_event[line]; e < lists.first_event[line + 1]; ++e) {
      EXPECT_EQ(table.LineOf(e), line) << "event " << e;
    }
  }
  std::vector<std::size_t> visited;
  table.ForEachKept([&](std::size_t line) { visited.push_back(line); });
  EXPECT_EQ(visited, kept);
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

const std::string kPatterns[] = {
    "",
    "1",
    ".",
    Repeat(".", 100),                                     // a run of empty lines over several words
    "v" + Repeat(".", 31) + "c" + Repeat(".", 40) + "2",  // kept lines at a word's edges
    Repeat("1.v3..c", 20),
    Repeat("0", 64) + "5",  // lines of code with no events are not kept
};

}  // namespace

TEST(LineTable, AnswersAsThePerLineLists) {
  for (const std::string& pattern : kPatterns) {
    SCOPED_TRACE(pattern);
    LineTable table;
    Lists lists;
    AddLines(pattern, table, lists);
    ExpectLists(table, lists);
  }
}

TEST(LineTable, EventsAfterTheLastLineAreItsOwn) {
  for (const std::string& pattern : {std::string("1."), std::string("v"), std::string("2")}) {
    SCOPED_TRACE(pattern);
    LineTable table;
    Lists lists;
    AddLines(pattern, table, lists);
    const std::uint32_t end = lists.first_event.back() + 3;
    table.Close(end);
    lists.first_event.back() = end;
    ExpectLists(table, lists);
  }
}

TEST(LineTable, TablesJoinedAtAnyLineAnswerAsOne) {
  // The second table numbers its events from `prefix`, as a stretch that looked back at
  // events of the one before it does; joined, they are moved to follow the first's.
  const std::string second = "c.." + Repeat("2.v", 15) + Repeat(".", 33) + "1";
  for (std::size_t lines = 0; lines <= 70; ++lines) {
    SCOPED_TRACE(lines);
    const std::string first = Repeat("1..v.", 14).substr(0, lines);
    LineTable joined;
    Lists lists;
    AddLines(first, joined, lists);
    const std::uint32_t prefix = 4;
    LineTable other;
    Lists other_lists;
    other_lists.first_event = {prefix};
    AddLines(second, other, other_lists);
    joined.Append(other, static_cast<std::int64_t>(lists.first_event.back()) - prefix);
    LineTable whole;
    Lists whole_lists;
    AddLines(first + second, whole, whole_lists);
    ExpectLists(joined, whole_lists);
  }
}

TEST(LineTable, AReplacedFrontKeepsTheLinesAfterIt) {
  for (const std::size_t front_lines : {std::size_t{0}, std::size_t{32}, std::size_t{64}}) {
    SCOPED_TRACE(front_lines);
    const std::string lines = Repeat("1..v.3", 20);
    LineTable table;
    Lists lists;
    AddLines(lines, table, lists);
    // The front scanned again found other lines, and two events more than before.
    const std::string front = Repeat("c2.", 22).substr(0, front_lines);
    LineTable again;
    Lists again_lists;
    AddLines(front, again, again_lists);
    const std::int64_t by = static_cast<std::int64_t>(again_lists.first_event.back()) -
                            static_cast<std::int64_t>(lists.first_event[front_lines]);
    table.ReplaceFront(again, by);
    LineTable whole;
    Lists whole_lists;
    AddLines(front + lines.substr(front_lines), whole, whole_lists);
    ExpectLists(table, whole_lists);
  }
}

}  // namespace quillmark
