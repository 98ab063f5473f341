// Open documents kept in step with their changes, and changes that cannot be taken.
#include "lsp/documents.h"

#include <gtest/gtest.h>

namespace quillmark {
namespace {

struct ChangeCase {
  const char* name;
  std::vector<DocumentChange> changes;
  std::optional<std::string> text;  // none: refused, the text as it was
};

TEST(OpenDocuments, Changes) {
  const std::string kOpened = "If a Then\r\n\xF0\x9F\x98\x80 x = 1\r\nEnd If";
  const std::vector<ChangeCase> cases = {
      {"the whole text", {{std::nullopt, {}, "new"}}, "new"},
      {"one typed character",
       {{Position{1, 3}, {1, 3}, "y"}},
       "If a Then\r\n\xF0\x9F\x98\x80 yx = 1\r\nEnd If"},
      {"after the emoji, in UTF-16 units",
       {{Position{1, 2}, {1, 4}, ""}},
       "If a Then\r\n\xF0\x9F\x98\x80 = 1\r\nEnd If"},
      {"across a line break",
       {{Position{0, 9}, {1, 0}, " "}},
       "If a Then \xF0\x9F\x98\x80 x = 1\r\nEnd If"},
      {"two in order, each on the text the one before left",
       {{Position{2, 0}, {2, 6}, "Next"}, {Position{0, 0}, {0, 9}, "For i = 1 To 2"}},
       "For i = 1 To 2\r\n\xF0\x9F\x98\x80 x = 1\r\nNext"},
      {"up to one line past the last", {{Position{2, 6}, {3, 0}, "\r\n"}}, kOpened + "\r\n"},
      {"past the end", {{Position{4, 0}, {4, 0}, "x"}}, std::nullopt},
      {"a good change, then one past the end: neither",
       {{Position{0, 0}, {0, 0}, "x"}, {Position{9, 0}, {9, 1}, ""}},
       std::nullopt},
      {"a range that ends before it begins", {{Position{1, 2}, {0, 1}, ""}}, std::nullopt},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDocuments documents;
    documents.Open("file:///a.asp", kOpened, 1);
    EXPECT_EQ(documents.Change("file:///a.asp", c.changes, 2, PositionEncoding::kUtf16),
              c.text.has_value());
    EXPECT_EQ(*documents.Text("file:///a.asp"), c.text.value_or(kOpened));
  }
}

TEST(OpenDocuments, OnlyOpenDocumentsChange) {
  OpenDocuments documents;
  EXPECT_FALSE(
      documents.Change("file:///b.asp", {{std::nullopt, {}, "x"}}, 1, PositionEncoding::kUtf8));
  EXPECT_EQ(documents.Text("file:///b.asp"), nullptr);
  documents.Open("file:///b.asp", "x", 1);
  EXPECT_TRUE(documents.Close("file:///b.asp"));
  EXPECT_FALSE(documents.Close("file:///b.asp"));
  EXPECT_EQ(documents.Text("file:///b.asp"), nullptr);
}

}  // namespace
}  // namespace quillmark
