// One long file, cut into parts for several threads and written as it is made: every count
// of jobs, standard input and --save give the bytes of the stage-by-stage run.
#include <gtest/gtest.h>

#include <string>

#include "commands/beautify_bytes.h"
#include "engine/progress.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

// About 3 MiB of a page whose levels come back to 0 every few lines, with strings that run
// across lines and "endif" inside and outside them, and its first script opener late.
std::string LongPage() {
  std::string page;
  for (int i = 0; i < 2000; ++i) page += "<table>\r\n  <tr><td>x</td></tr>\n</table>\n";
  const char* const lines[] = {
      "<% If a Then\r\n",
      "  x = \"open\n",
      "endif in it\" : endif\r\n",
      "\tFor i = 1 To 3\r\n",
      "    <p><%= i %></p>\n",
      "Next\r",
      "End If %>\r\n",
      "  Do While  x   <  5\r\n",
      "Loop\r\n",
      "Select Case n\n",
      "Case 1\n",
      "End Select\r\n",
      "If b Then c End If\n",
      "\r\n",
  };
  for (std::size_t k = 0; page.size() < (std::size_t{3} << 20); ++k) {
    page += lines[k % std::size(lines)];
  }
  return page;
}

TEST(CliLongFile, EveryWayGivesTheBytesOfTheStagedRun) {
  const TempFolder folder;
  const std::string page = LongPage();
  WriteBytes(folder / "long.asp", page);
  SilentProgress progress;
  const std::string expected = BeautifyStaged(page, TBeautifySettings{}, progress, std::nullopt);
  for (const char* jobs : {"-j 1", "-j 4", "-j 16", ""}) {
    SCOPED_TRACE(jobs);
    const std::string options = std::string("--no-banner ") + jobs;
    const Outcome file = CliRun(Words(options + " long.asp")).In(folder.Path()).Run();
    EXPECT_EQ(file.exit_code, 0);
    EXPECT_TRUE(file.out == expected) << "the file's result differs";
    const Outcome twice = CliRun(Words(options + " long.asp long.asp")).In(folder.Path()).Run();
    EXPECT_TRUE(twice.out == expected + expected) << "two files' results differ";
    const Outcome input = CliRun(Words(options)).StdinFrom(folder / "long.asp").Run();
    EXPECT_TRUE(input.out == expected) << "standard input's result differs";
    const Outcome saved = CliRun(Words(options + " --save long.asp")).In(folder.Path()).Run();
    EXPECT_EQ(saved.exit_code, 0);
    EXPECT_TRUE(ReadBytes(folder / "beautified long.asp") == expected) << "the target differs";
  }
}

}  // namespace

}  // namespace quillmark
