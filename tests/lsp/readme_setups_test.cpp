// The README's setups for the editors whose clients the test run has no copy of: each is
// what its editor reads (Kate's and VS Code's JSON parse) and starts quillmark-lsp.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <nlohmann/json.hpp>

namespace quillmark {
namespace {

// The first block fenced as `language` after the line that begins with `marker` in the
// README's section on the language server.
std::string ReadmeBlock(const std::string& marker, const std::string& language) {
  std::ifstream in(QUILLMARK_README);
  const std::string readme{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::size_t section = readme.find("\n## In an editor: the language server\n");
  if (section == std::string::npos) return {};
  const std::size_t at = readme.find("\n" + marker, section);
  if (at == std::string::npos) return {};
  const std::string fence = "\n```" + language + "\n";
  const std::size_t from = readme.find(fence, at);
  if (from == std::string::npos) return {};
  const std::size_t body = from + fence.size();
  return readme.substr(body, readme.find("\n```\n", body) + 1 - body);
}

TEST(ReadmeSetups, KateReadsItsServers) {
  const nlohmann::json kate = nlohmann::json::parse(ReadmeBlock("**Kate**", "json"));
  ASSERT_TRUE(kate.contains("servers"));
  for (const auto& [name, server] : kate["servers"].items()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(server["command"], nlohmann::json::array({"quillmark-lsp"}));
    EXPECT_TRUE(server["highlightingModeRegex"].is_string());
  }
  EXPECT_EQ(kate["servers"].size(), 2u);
}

TEST(ReadmeSetups, VsCodeReadsItsSettings) {
  // Lines of settings.json: an object's members without its braces.
  const nlohmann::json settings =
      nlohmann::json::parse("{" + ReadmeBlock("**VS Code**", "json") + "}");
  EXPECT_EQ(settings["glspc.server.command"], "quillmark-lsp");
  EXPECT_EQ(settings["glspc.server.commandArguments"], nlohmann::json::array({"--stdio"}));
  EXPECT_TRUE(settings["glspc.server.languageId"].is_array());
}

TEST(ReadmeSetups, HelixStartsTheServer) {
  const std::string helix = ReadmeBlock("**Helix**", "toml");
  EXPECT_NE(helix.find("[language-server.quillmark]\ncommand = \"quillmark-lsp\"\n"),
            std::string::npos)
      << helix;
  EXPECT_NE(helix.find("language-servers = [\"quillmark\"]"), std::string::npos) << helix;
}

}  // namespace
}  // namespace quillmark
