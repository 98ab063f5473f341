// quillmark-cli where the process itself is hostile ground: standard descriptors closed,
// standard input named twice, streams that cannot be written.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

const std::string kPage = "<%\nIf a Then\nb = 1\nEnd If\n%>\n";
const std::string kResult = "<%\r\nIf a Then\r\n  b = 1\r\nEnd If\r\n%>\r\n";

// Every closed descriptor is opened on /dev/null before anything else, so no message, no
// result for standard output and no byte of standard input reaches a file.
TEST(CliProcess, ClosedStandardDescriptorsNeverReachATarget) {
  struct Case {
    const char* name;
    std::vector<int> closed;
    const char* args;
    int exit_code;
  };
  const Case cases[] = {
      {"standard error closed, messages between saves",
       {2},
       "-j 1 --no-banner --save p1.asp missing1.asp p2.asp missing2.asp",
       1},
      {"standard output closed, standard input among the files",
       {1},
       "-j 1 --no-banner --save p1.asp - p2.asp",
       0},
      {"standard input closed", {0}, "-j 1 --no-banner --save p1.asp - p2.asp", 0},
      {"all three closed", {0, 1, 2}, "-j 2 --no-banner --save p1.asp - missing.asp p2.asp", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    WriteBytes(folder / "p1.asp", kPage);
    WriteBytes(folder / "p2.asp", kPage);
    CliRun run(Words(c.args));
    run.In(folder.Path()).Input("standard input's own bytes\n");
    for (const int fd : c.closed) run.Closed(fd);
    const Outcome outcome = run.Run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(ReadBytes(folder / "beautified p1.asp"), kResult);
    EXPECT_EQ(ReadBytes(folder / "beautified p2.asp"), kResult);
    EXPECT_EQ(
        EntriesOf(folder.Path()),
        (std::set<std::string>{"p1.asp", "p2.asp", "beautified p1.asp", "beautified p2.asp"}));
  }
}

// One stream cannot be read by two jobs; every other use of "-" stays as it was.
TEST(CliProcess, StandardInputGivenTwiceIsAUsageError) {
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  for (const char* args : {"- -", "-j 2 - -", "- a.asp -", "--save - a.asp - -"}) {
    SCOPED_TRACE(args);
    const Outcome outcome =
        CliRun(Words(args)).In(folder.Path()).Input(std::string(100000, 'x') + "\n").Run();
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_TRUE(outcome.out.empty()) << outcome.out.size() << " bytes on standard output";
    EXPECT_EQ(outcome.err,
              "quillmark-cli: standard input (-) can be given only once (see --help)\n");
    EXPECT_EQ(EntriesOf(folder.Path()), std::set<std::string>{"a.asp"});
  }
  const Outcome once = CliRun(Words("--no-banner a.asp -")).In(folder.Path()).Input("x\n").Run();
  EXPECT_EQ(once.exit_code, 0);
  EXPECT_EQ(once.out, kResult + "x\r\n");
}

}  // namespace

}  // namespace quillmark
