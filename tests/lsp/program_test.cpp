// quillmark-lsp's own options: what --help and --version say, --stdio and --delay taken,
// anything else a usage error.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "commands/version.h"
#include "tests/lsp/lsp_support.h"

namespace quillmark {
namespace {

TEST(LspProgram, HelpAndVersion) {
  LspProcess help({"--help"});
  const std::string text = help.RawOutput();
  EXPECT_EQ(help.Finish(), 0);
  for (const char* option : {"--stdio", "--delay MS", "-h, --help; --version", ".quillmark"}) {
    EXPECT_NE(text.find(option), std::string::npos) << option;
  }
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    EXPECT_LE(end - start, 80u) << text.substr(start, end - start);
    start = end + 1;
  }
  LspProcess version({"--version"});
  EXPECT_EQ(version.RawOutput(), "quillmark-lsp " QUILLMARK_VERSION "\n");
  EXPECT_EQ(version.Finish(), 0);
}

TEST(LspProgram, TheManualPageNamesEveryOption) {
  std::ifstream in(QUILLMARK_LSP_MAN_PAGE);
  const std::string page{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  for (const char* option : {"\\-\\-stdio", "\\-\\-delay", "\\-\\-help", "\\-\\-version", "\\-h"}) {
    EXPECT_NE(page.find(option), std::string::npos) << option;
  }
  EXPECT_NE(page.find("(default: 200)"), std::string::npos);
}

TEST(LspProgram, OptionsTakenAndRefused) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {
      {{"--stdio"}, 1},  // served: the input ends without shutdown
      {{"--delay", "0"}, 1},   {{"--delay", "-5"}, 2}, {{"--delay", "sometime"}, 2},
      {{"--port", "9000"}, 2}, {{"page.asp"}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0]);
    LspProcess server(c.args);
    EXPECT_EQ(server.Finish(), c.exit_code);
  }
}

}  // namespace
}  // namespace quillmark
