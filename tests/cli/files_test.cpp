// quillmark-cli on files: results to standard output or saved next to the sources, batches on
// several threads, and every failure with its message, its exit code and nothing lost.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "commands/beautify_bytes.h"
#include "engine/progress.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"
#include "tests/fixed_moment.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

// The banner for SOURCE_DATE_EPOCH=1798000000 in the C locale, with its line break.
const std::string kBanner =
    "<!--'Code beautified 12/23/26 04:26:40 by Quillmark V1.5  (c) 2026 Orven, "
    "https://orven.example/quillmark-->\r\n";

std::string Quote(const std::string& word) {
  std::string quoted = "'";
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Runs quillmark-cli inside `folder` with `args` and `input` on standard input, its banner
// at SOURCE_DATE_EPOCH 1798000000.
Outcome RunIn(const fs::path& folder, const std::vector<std::string>& args,
              const std::string& input = "") {
  return CliRun(args).Input(input).Epoch(fixed_moment::kEpoch).In(folder).Run();
}

std::string Fixture(const std::string& name) {
  return ReadBytes(std::string(QUILLMARK_FIXTURES) + "/files/" + name);
}

struct FileCase {
  const char* fixture;
  std::string expected;
};

const FileCase kFiles[] = {
    {"lf_only.asp", kBanner + "<%\r\nIf a Then\r\n  b = 1\r\nEnd If\r\n%>\r\n"},
    {"no_final_break.asp", kBanner + "<%\r\nFor i = 1 To 3\r\n  x = i\r\nNext\r\n%>\r\n"},
    {"empty.asp", kBanner},
    {"earlier_banner.asp", kBanner + "If a Then\r\n  b\r\nEnd If\r\n"},
    {"bom.asp", "\xEF\xBB\xBF" + kBanner + "<%\r\nIf a Then\r\n  b\r\nEnd If\r\n%>\r\n"},
};

// Runs `source` (holding `bytes`) to standard output and with --save; both give `expected`,
// the source stays as it was and the folder holds nothing else.
void ExpectResult(const std::string& bytes, const std::string& expected) {
  const TempFolder folder;
  WriteBytes(folder / "page.asp", bytes);
  const Outcome printed = RunIn(folder.Path(), Words("page.asp"));
  EXPECT_EQ(printed.exit_code, 0);
  EXPECT_EQ(printed.err, "");
  EXPECT_TRUE(printed.out == expected) << "standard output differs";
  const Outcome saved = RunIn(folder.Path(), Words("--save page.asp"));
  EXPECT_EQ(saved.exit_code, 0);
  EXPECT_EQ(saved.out + saved.err, "");
  EXPECT_TRUE(ReadBytes(folder / "beautified page.asp") == expected) << "target differs";
  EXPECT_TRUE(ReadBytes(folder / "page.asp") == bytes) << "source changed";
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"page.asp", "beautified page.asp"}));
}

TEST(CliFiles, ResultsOfFixtures) {
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.fixture);
    ExpectResult(Fixture(c.fixture), c.expected);
  }
}

TEST(CliFiles, EveryByteValueAndALongLine) {
  // Every value but NUL, which makes input no text (FilesThatAreNoTextAreRefused).
  const std::string all = AllByteValues().substr(1);
  SilentProgress progress;
  const std::string beautified = BeautifyStaged(all, TBeautifySettings{}, progress, std::nullopt);
  for (int value = 128; value < 256; ++value) {
    ASSERT_NE(beautified.find(static_cast<char>(value)), std::string::npos) << value;
  }
  {
    SCOPED_TRACE("all byte values");
    ExpectResult(all, kBanner + beautified);
  }
  std::string line = "Response.Write \"";
  while (line.size() < (3u << 20)) line += "ab";
  line += '"';
  SCOPED_TRACE("a line of 3 MiB");
  ExpectResult(line, kBanner + line + "\r\n");
}

// A file with a NUL byte is not beautified in any way: one message, no result, no target, the
// file as it was; the files around it go on.
TEST(CliFiles, FilesThatAreNoTextAreRefused) {
  const TempFolder folder;
  const std::string nul = Fixture("nul.asp");
  const std::string utf16 = std::string("\xFF\xFE<\0%\0\r\0\n\0", 10);
  WriteBytes(folder / "nul.asp", nul);
  WriteBytes(folder / "notepad.asp", utf16);
  WriteBytes(folder / "a.asp", Fixture("lf_only.asp"));
  const std::string a_result = kFiles[0].expected;
  const std::string refusals =
      "quillmark-cli: nul.asp holds a NUL byte; only text is beautified\n"
      "quillmark-cli: notepad.asp is UTF-16 text; save it as UTF-8 or ANSI to beautify it\n";
  struct Way {
    const char* args;
    std::string out;
  };
  const Way ways[] = {
      {"-j 1 nul.asp a.asp notepad.asp a.asp", a_result + a_result},
      {"-j 3 nul.asp a.asp notepad.asp a.asp", a_result + a_result},
      {"--save nul.asp notepad.asp", ""},
      {"--in-place nul.asp notepad.asp", ""},
      {"--check nul.asp notepad.asp", ""},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.args);
    const Outcome outcome = RunIn(folder.Path(), Words(way.args));
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.err, refusals);
    EXPECT_TRUE(outcome.out == way.out) << outcome.out.size() << " bytes on standard output";
    EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"nul.asp", "notepad.asp", "a.asp"}));
    EXPECT_TRUE(ReadBytes(folder / "nul.asp") == nul);
    EXPECT_TRUE(ReadBytes(folder / "notepad.asp") == utf16);
  }
}

TEST(CliFiles, AMissingFile) {
  const TempFolder folder;
  for (const char* args : {"missing.asp", "--save missing.asp", "-j 4 --save missing.asp"}) {
    SCOPED_TRACE(args);
    const Outcome outcome = RunIn(folder.Path(), Words(args));
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "quillmark-cli: Cannot open file missing.asp\n");
    EXPECT_TRUE(EntriesOf(folder.Path()).empty());
  }
}

// A save that cannot write its target: the message, exit code 1, the source and the old
// target (when there is one) as they were, and no stray temporary file.
void ExpectSaveFails(const TempFolder& folder, const std::string& message) {
  const std::set<std::string> entries = EntriesOf(folder.Path());
  const Outcome outcome = RunIn(folder.Path(), Words("--save page.asp"));
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "quillmark-cli: " + message + "\n");
  EXPECT_EQ(EntriesOf(folder.Path()), entries);
  EXPECT_EQ(ReadBytes(folder / "page.asp"), Fixture("lf_only.asp"));
}

TEST(CliFiles, TargetIsAFolder) {
  const TempFolder folder;
  WriteBytes(folder / "page.asp", Fixture("lf_only.asp"));
  fs::create_directory(folder / "beautified page.asp");
  WriteBytes(folder / "beautified page.asp/kept", "kept");
  ExpectSaveFails(folder, "Cannot create file beautified page.asp: Is a directory");
  EXPECT_EQ(ReadBytes(folder / "beautified page.asp/kept"), "kept");
}

TEST(CliFiles, ImmutableTarget) {
  const TempFolder folder;
  WriteBytes(folder / "page.asp", Fixture("lf_only.asp"));
  WriteBytes(folder / "beautified page.asp", "good earlier target");
  const Immutable frozen(folder / "beautified page.asp");
  if (!frozen.Held()) GTEST_SKIP() << "the file system refuses chattr +i";
  ExpectSaveFails(folder, "Cannot create file beautified page.asp: Operation not permitted");
  EXPECT_EQ(ReadBytes(folder / "beautified page.asp"), "good earlier target");
}

TEST(CliFiles, FullDisk) {
  // A private 16 KiB tmpfs in a mount namespace of its own; the checks run inside it and
  // leave their findings in `folder`, which the namespace sees too.
  const TempFolder folder;
  fs::create_directory(folder / "disk");
  const std::string disk = Quote(folder / "disk");
  if (!Shell("unshare -m sh -c " + Quote("mount -t tmpfs -o size=16k tmpfs " + disk) +
             " 2>/dev/null")) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  // About 9 KiB of source and a small old target fill the disk so that the result, larger
  // than the source, cannot be written whole.
  std::string source;
  while (source.size() < 9000) source += Fixture("lf_only.asp");
  WriteBytes(folder / "source", source);
  WriteBytes(folder / "old", "good earlier target");
  const std::string script = "mount -t tmpfs -o size=16k tmpfs " + disk + " && cd " + disk +
                             " && cp ../source page.asp && cp ../old 'beautified page.asp'"
                             " && { SOURCE_DATE_EPOCH=1798000000 " +
                             Quote(QUILLMARK_CLI) +
                             " --save page.asp > ../out 2> ../err; echo $? > ../code; }"
                             " && ls -A > ../entries && cp page.asp ../source.after"
                             " && cp 'beautified page.asp' ../old.after";
  ASSERT_TRUE(Shell("unshare -m sh -c " + Quote(script)));
  EXPECT_EQ(ReadBytes(folder / "code"), "1\n");
  EXPECT_EQ(ReadBytes(folder / "out"), "");
  EXPECT_EQ(ReadBytes(folder / "err"), "quillmark-cli: beautified page.asp: Stream write error\n");
  EXPECT_EQ(ReadBytes(folder / "entries"), "beautified page.asp\npage.asp\n");
  EXPECT_TRUE(ReadBytes(folder / "source.after") == source) << "source changed";
  EXPECT_EQ(ReadBytes(folder / "old.after"), "good earlier target");
}

// Several files replaced on a full disk: each failure says which file it left as it was.
TEST(CliFiles, FullDiskNamesEachFileLeft) {
  const TempFolder folder;
  fs::create_directory(folder / "disk");
  const std::string disk = Quote(folder / "disk");
  if (!Shell("unshare -m sh -c " + Quote("mount -t tmpfs -o size=20k tmpfs " + disk) +
             " 2>/dev/null")) {
    GTEST_SKIP() << "no private mount namespace here";
  }
  // Two pages of two 4 KiB blocks each leave one block: too little for either result.
  std::string source;
  while (source.size() < 6000) source += Fixture("lf_only.asp");
  WriteBytes(folder / "source", source);
  const std::string script = "mount -t tmpfs -o size=20k tmpfs " + disk + " && cd " + disk +
                             " && cp ../source f1.asp && cp ../source f2.asp && { " +
                             Quote(QUILLMARK_CLI) +
                             " -j 1 -i f1.asp f2.asp > ../out 2> ../err; echo $? > ../code; }"
                             " && ls -A > ../entries && cat f1.asp f2.asp > ../after";
  ASSERT_TRUE(Shell("unshare -m sh -c " + Quote(script)));
  EXPECT_EQ(ReadBytes(folder / "code"), "1\n");
  EXPECT_EQ(
      ReadBytes(folder / "err"),
      "quillmark-cli: f1.asp: Stream write error\nquillmark-cli: f2.asp: Stream write error\n");
  EXPECT_EQ(ReadBytes(folder / "entries"), "f1.asp\nf2.asp\n");
  EXPECT_TRUE(ReadBytes(folder / "after") == source + source) << "a file changed";
}

TEST(CliFiles, SeveralFilesInOrderWithFailuresBetween) {
  const TempFolder folder;
  WriteBytes(folder / "a.asp", Fixture("lf_only.asp"));
  WriteBytes(folder / "b.asp", Fixture("bom.asp"));
  fs::create_directory(folder / "site");
  const std::string stdin_bytes = Fixture("no_final_break.asp");
  const std::string expected =
      kFiles[0].expected + kFiles[1].expected + kFiles[4].expected + kFiles[0].expected;
  const std::string messages =
      "quillmark-cli: Cannot open file missing.asp\n"
      "quillmark-cli: site is a folder; give -r to beautify the pages below it\n";
  for (const char* jobs : {"-j 1", "-j 8", ""}) {
    SCOPED_TRACE(jobs);
    const Outcome outcome =
        RunIn(folder.Path(), Words(std::string(jobs) + " a.asp missing.asp - site b.asp a.asp"),
              stdin_bytes);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.out == expected) << "standard output differs";
    EXPECT_EQ(outcome.err, messages);
  }
  const Outcome saved = RunIn(folder.Path(), Words("--save missing.asp a.asp site b.asp"));
  EXPECT_EQ(saved.exit_code, 1);
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(saved.err, messages);
  EXPECT_EQ(ReadBytes(folder / "beautified a.asp"), kFiles[0].expected);
  EXPECT_EQ(ReadBytes(folder / "beautified b.asp"), kFiles[4].expected);
}

TEST(CliFiles, StandardInputWithoutFiles) {
  const TempFolder folder;
  for (const char* args : {"", "-", "--save -"}) {
    SCOPED_TRACE(args);
    const Outcome outcome = RunIn(folder.Path(), Words(args), Fixture("lf_only.asp"));
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out, kFiles[0].expected);
    EXPECT_TRUE(EntriesOf(folder.Path()).empty());
  }
}

TEST(CliFiles, RecursiveSavesPagesNextToTheirSources) {
  const TempFolder folder;
  for (const char* name : {"site/index.asp", "site/About.HTM", "site/shop/cart.html",
                           "site/shop/notes.txt", "site/shop/deep/x.Asp"}) {
    fs::create_directories(fs::path(folder / name).parent_path());
    WriteBytes(folder / name, Fixture("lf_only.asp"));
  }
  const std::set<std::string> top = {"index.asp", "beautified index.asp", "About.HTM",
                                     "beautified About.HTM", "shop"};
  const std::set<std::string> shop = {"cart.html", "beautified cart.html", "notes.txt", "deep"};
  const std::set<std::string> deep = {"x.Asp", "beautified x.Asp"};
  // The second run replaces the targets and does not beautify them again.
  for (int run = 1; run <= 2; ++run) {
    SCOPED_TRACE(run);
    const Outcome outcome = RunIn(folder.Path(), Words("--save -r site"));
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.out + outcome.err, "");
    EXPECT_EQ(EntriesOf(folder / "site"), top);
    EXPECT_EQ(EntriesOf(folder / "site/shop"), shop);
    EXPECT_EQ(EntriesOf(folder / "site/shop/deep"), deep);
    EXPECT_EQ(ReadBytes(folder / "site/shop/deep/beautified x.Asp"), kFiles[0].expected);
  }
  // Four pages to standard output, in sorted order; a name that a folder's walk skips is
  // beautified when it is given as a file.
  WriteBytes(folder / "site/shop/cart.html", Fixture("bom.asp"));
  WriteBytes(folder / "site/beautified named.asp", Fixture("lf_only.asp"));
  const Outcome printed =
      RunIn(folder.Path(), {"--recursive", "site", "site/beautified named.asp"});
  EXPECT_EQ(printed.exit_code, 0);
  EXPECT_EQ(printed.err, "");
  EXPECT_TRUE(printed.out == kFiles[0].expected + kFiles[0].expected + kFiles[4].expected +
                                 kFiles[0].expected + kFiles[0].expected)
      << "About.HTM, index.asp, shop/cart.html, shop/deep/x.Asp, then the named file";
}

// -r takes the files of a Classic ASP site by default, and the extensions --ext gives.
TEST(CliFiles, RecursiveTakesTheFilesOfASite) {
  const TempFolder folder;
  fs::create_directories(folder / "site/inc");
  for (const char* name : {"global.ASA", "inc/header.inc", "inc/lib.VBS", "page.asp", "x.htm",
                           "y.HTML", "notes.txt", "old.aspx"}) {
    WriteBytes(folder / ("site/" + std::string(name)), "If a Then\nb\nEnd If\n");
  }
  const std::string result = "If a Then\r\n  b\r\nEnd If\r\n";
  struct Case {
    const char* args;
    int files;
  };
  const Case cases[] = {{"--no-banner -r site", 6},
                        {"--no-banner -r --ext txt,.ASPX site", 2},
                        {"--no-banner -r --ext inc site", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Outcome outcome = RunIn(folder.Path(), Words(c.args));
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, "");
    std::string expected;
    for (int i = 0; i < c.files; ++i) expected += result;
    EXPECT_EQ(outcome.out, expected);
  }
}

TEST(CliFiles, UsageErrors) {
  const TempFolder folder;
  WriteBytes(folder / "a.asp", "x");
  for (const char* args : {"-j 0 a.asp", "--jobs x a.asp", "--unit space9 a.asp", "--bogus a.asp",
                           "--save --save-all a.asp"}) {
    SCOPED_TRACE(args);
    const Outcome outcome = RunIn(folder.Path(), Words(args));
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("quillmark-cli: ", 0), 0u) << outcome.err;
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"a.asp"});
  }
}

// Page `i` of a generated site: the fixtures' shapes in turn, repeated to sizes from a few
// bytes to some tens of kilobytes, every tenth one with a byte-order mark.
std::string GeneratedPage(int i) {
  const char* shapes[] = {"lf_only.asp", "no_final_break.asp", "bom.asp", "earlier_banner.asp",
                          "empty.asp"};
  std::string page = i % 10 == 0 ? "\xEF\xBB\xBF" : "";
  const std::string shape = Fixture(shapes[i % 5]);
  for (int k = 0; k < (i * 37) % 900; ++k)
    page += shape + "Response.Write \"" + std::to_string(k) + "  x\"\n";
  return page;
}

TEST(CliFiles, ParallelSavesEqualSerialOnes) {
  const TempFolder folder;
  constexpr int kPages = 200;
  for (const char* copy : {"one", "two"}) {
    for (int i = 0; i < kPages; ++i) {
      const std::string name =
          std::string(copy) + "/sub" + std::to_string(i % 7) + "/p" + std::to_string(i) + ".asp";
      fs::create_directories(fs::path(folder / name).parent_path());
      WriteBytes(folder / name, GeneratedPage(i));
    }
  }
  const Outcome parallel = RunIn(folder.Path(), Words("--save -j 8 -r one"));
  const Outcome serial = RunIn(folder.Path(), Words("--save -j 1 -r two"));
  EXPECT_EQ(parallel.exit_code, 0);
  EXPECT_EQ(serial.exit_code, 0);
  EXPECT_EQ(parallel.err + serial.err, "");
  for (int i = 0; i < kPages; ++i) {
    const std::string name =
        "/sub" + std::to_string(i % 7) + "/beautified p" + std::to_string(i) + ".asp";
    ASSERT_TRUE(ReadBytes(folder / ("one" + name)) == ReadBytes(folder / ("two" + name))) << name;
  }
  const Outcome printed_parallel = RunIn(folder.Path(), Words("-j 8 -r one"));
  const Outcome printed_serial = RunIn(folder.Path(), Words("-j 1 -r one"));
  EXPECT_EQ(printed_parallel.exit_code, 0);
  EXPECT_GT(printed_serial.out.size(), 1000000u);
  EXPECT_TRUE(printed_parallel.out == printed_serial.out) << "standard output differs";
}

}  // namespace

}  // namespace quillmark
