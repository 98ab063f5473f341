// The working line list: whole-text rules, indexed access and the file errors.
#include "engine/line_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/error.h"
#include "tests/engine/engine_support.h"

namespace quillmark {

namespace {

// Expects `action` to throw QuillmarkError with exactly `message`.
template <typename Action>
void ExpectError(Action action, const std::string& message) {
  try {
    action();
    ADD_FAILURE() << "no error, expected: " << message;
  } catch (const QuillmarkError& error) {
    EXPECT_EQ(std::string(error.what()), message);
  }
}

TEST(LineListText, WritingCutsAtEveryKindOfBreak) {
  struct Case {
    const char* name;
    std::string text;
    Lines expected;
  };
  const Case cases[] = {
      {"empty text", "", {}},
      {"lone carriage return", "\r", {""}},
      {"lone line feed", "\n", {""}},
      {"carriage return and line feed", "\r\n", {""}},
      {"line feed then carriage return is two breaks", "\n\r", {"", ""}},
      {"one line without a break", "abc", {"abc"}},
      {"final break starts no line", "a\r\nb\r\n", {"a", "b"}},
      {"same lines without the final break", "a\r\nb", {"a", "b"}},
      {"two final breaks leave an empty line", "a\r\n\r\n", {"a", ""}},
      {"mixed breaks", "a\rb\nc\r\nd", {"a", "b", "c", "d"}},
      {"lf cr between lines", "a\n\rb", {"a", "", "b"}},
      {"cr cr lf", "a\r\r\nb", {"a", "", "b"}},
      {"empty lines kept", "\r\n\r\nx\r\n", {"", "", "x"}},
      {"blanks and tabs are text", " \t \r\n", {" \t "}},
      {"a NUL ends the text", std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {"a NUL first gives nothing", std::string("\0abc", 4), {}},
      {"high bytes pass through", "\xB3\xFF\x80", {"\xB3\xFF\x80"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TLineList list = ListOf({"old line"});
    list.SetText(c.text);
    EXPECT_EQ(LinesOf(list), c.expected);
  }
}

TEST(LineListText, ReadingPutsCrLfAfterEveryLine) {
  struct Case {
    Lines lines;
    std::string expected;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\r\n"},
      {{"a"}, "a\r\n"},
      {{"a", "", "b"}, "a\r\n\r\nb\r\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ListOf(c.lines).Text(), c.expected);
  }
}

TEST(LineListText, WritingWhatWasReadGivesTheSameLines) {
  const Lines cases[] = {{}, {""}, {"", ""}, {"a", "", " b ", "\t"}, {"x", "", ""}};
  for (const Lines& lines : cases) {
    TLineList copy;
    copy.SetText(ListOf(lines).Text());
    EXPECT_EQ(LinesOf(copy), lines);
  }
  TLineList list;
  list.SetText("a\nb");
  EXPECT_EQ(list.Text(), "a\r\nb\r\n") << "a text without a final break gains one";
}

TEST(TLineList, AddInsertPutGetClear) {
  TLineList list;
  EXPECT_EQ(list.Count(), 0);
  list.Add("b");
  list.Insert(0, "a");
  list.Insert(2, "d");  // Insert may append: index Count is allowed
  list.Insert(2, "c");
  list.Add("d");  // equal lines are kept, nothing is sorted
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b", "c", "d", "d"}));
  list.Put(1, "a much longer line than before");
  list.Put(2, "");
  EXPECT_EQ(list.Get(1), "a much longer line than before");
  EXPECT_EQ(LinesOf(list), (Lines{"a", "a much longer line than before", "", "d", "d"}));
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Text(), "");
}

TEST(TLineList, IndexOutOfBoundsNamesTheIndex) {
  TLineList list = ListOf({"a", "b"});
  ExpectError([&] { (void)list.Get(2); }, "List index out of bounds (2)");
  ExpectError([&] { (void)list.Get(-1); }, "List index out of bounds (-1)");
  ExpectError([&] { (void)list.View(5); }, "List index out of bounds (5)");
  ExpectError([&] { list.Put(2, "x"); }, "List index out of bounds (2)");
  ExpectError([&] { list.Put(-3, "x"); }, "List index out of bounds (-3)");
  ExpectError([&] { list.Insert(3, "x"); }, "List index out of bounds (3)");
  ExpectError([&] { list.Insert(-1, "x"); }, "List index out of bounds (-1)");
  TLineList empty;
  ExpectError([&] { (void)empty.Get(0); }, "List index out of bounds (0)");
  EXPECT_EQ(LinesOf(list), (Lines{"a", "b"})) << "a refused call changes nothing";
}

TEST(TLineList, PuttingAViewOfTheSameList) {
  TLineList list = ListOf({"short", "a line that is longer", "mid line"});
  list.Put(0, list.View(1));            // grows line 0 from another line's bytes
  list.Put(2, list.View(2).substr(4));  // shrinks a line from its own bytes
  list.Put(1, list.View(0).substr(2, 4));
  list.Insert(0, list.View(2));
  list.Add(list.View(0));
  EXPECT_EQ(LinesOf(list), (Lines{"line", "a line that is longer", "line", "line", "line"}));
  for (int round = 0; round < 2000; ++round) {  // many replacements: storage is reused
    list.Put(round % 5, list.View((round + 1) % 5));
    list.Put(round % 5, std::string(static_cast<std::size_t>(40 + round % 7), 'x'));
  }
  EXPECT_EQ(list.Count(), 5);
  EXPECT_EQ(list.Get(4), std::string(40 + 1999 % 7, 'x'));
}

TEST(TLineList, WritingTheTextOfItsOwnLine) {
  TLineList list = ListOf({"a",
                           "b\xB3"
                           "cdefghij"});
  list.SetText(list.View(1));
  EXPECT_EQ(LinesOf(list), (Lines{"b\xB3"
                                  "cdefghij"}));
}

class LineListFiles : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef _WIN32
    folder_ =
        std::filesystem::temp_directory_path() / ("quillmark-lines-" + std::to_string(std::rand()));
    std::filesystem::create_directory(folder_);
#else
    std::string pattern =
        (std::filesystem::temp_directory_path() / "quillmark-lines-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder_ = pattern;
#endif
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Path(const char* name) const { return (folder_ / name).string(); }

  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  static void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path folder_;
};

TEST_F(LineListFiles, LoadFileReadsTheWholeFileAsText) {
  Write(Path("page.asp"), std::string("<%\r\nIf x Then\nEnd If\r\0after\r\n", 30));
  TLineList list = ListOf({"old"});
  list.LoadFile(Path("page.asp"));
  EXPECT_EQ(LinesOf(list), (Lines{"<%", "If x Then", "End If"}));
}

TEST_F(LineListFiles, SaveFileWritesEveryLineWithCrLfAndReplacesTheFile) {
  Write(Path("out.asp"), "an older and longer content that must go");
  ListOf({"a", "", "\xB3"}).SaveFile(Path("out.asp"));
  EXPECT_EQ(Bytes(Path("out.asp")), "a\r\n\r\n\xB3\r\n");
  TLineList().SaveFile(Path("empty.asp"));
  EXPECT_TRUE(std::filesystem::exists(Path("empty.asp")));
  EXPECT_EQ(Bytes(Path("empty.asp")), "");
}

TEST_F(LineListFiles, FileErrorsNameTheFile) {
  TLineList list = ListOf({"kept"});
  const std::string missing = Path("missing.asp");
  ExpectError([&] { list.LoadFile(missing); }, "Cannot open file " + missing);
  ExpectError([&] { list.LoadFile(folder_.string()); }, "Cannot open file " + folder_.string());
  EXPECT_EQ(LinesOf(list), (Lines{"kept"})) << "a failed load keeps the lines";
  const std::string no_folder = Path("no/such/folder.asp");
  ExpectError([&] { list.SaveFile(no_folder); }, "Cannot create file " + no_folder);
  ExpectError([&] { list.SaveFile(folder_.string()); }, "Cannot create file " + folder_.string());
}

TEST_F(LineListFiles, ShortWriteIsAStreamWriteError) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  ExpectError([] { ListOf({"x"}).SaveFile("/dev/full"); }, "Stream write error");
}

}  // namespace

}  // namespace quillmark
