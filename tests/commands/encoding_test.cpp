// The encoding rules: code page 1252 and UTF-8 both ways, which one a text is shown in, what
// a text that fits neither becomes, and the byte-order mark.
#include "commands/encoding.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmark {

namespace {

TEST(Cp1252, EveryByteRoundTrips) {
  std::string all;
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  const std::u16string shown = DecodeCp1252(all);
  ASSERT_EQ(shown.size(), 256u);
  EXPECT_EQ(shown[0x80], u'\u20AC');  // the euro sign
  EXPECT_EQ(shown[0x99], u'\u2122');
  EXPECT_EQ(shown[0x9F], u'\u0178');
  for (const int unassigned : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) {
    SCOPED_TRACE(unassigned);
    EXPECT_EQ(shown[static_cast<std::size_t>(unassigned)], char16_t(unassigned));
  }
  EXPECT_EQ(EncodeCp1252(shown), std::optional<std::string>(all));
  EXPECT_EQ(DecodeCp1252("\xA0\xB3\xFF"), u"\u00A0\u00B3\u00FF");
  EXPECT_EQ(EncodeCp1252(u"\u2122\u0081"), std::optional<std::string>("\x99\x81"));
  EXPECT_EQ(EncodeCp1252(u"\u03A9"), std::nullopt);
  EXPECT_EQ(EncodeCp1252(u"\u0080"), std::nullopt);  // 0x80 is the euro sign
}

TEST(Utf8, BothWays) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string text;
  };
  const Case cases[] = {
      {"empty", "", u""},
      {"ASCII", "If x Then", u"If x Then"},
      {"two bytes", "caf\xC3\xA9", u"caf\u00E9"},
      {"three bytes", "\xE2\x82\xAC \xE4\xB8\xAD", u"\u20AC \u4E2D"},
      {"four bytes: a surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"the highest character", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"the byte-order mark is a character here", "\xEF\xBB\xBFx", u"\uFEFFx"},
      {"long ASCII runs between characters",
       std::string(11, 'a') + "\xC3\xA9" + std::string(9, 'b') + "\xF0\x9F\x98\x80" + "cd",
       std::u16string(11, u'a') + u"\u00E9" + std::u16string(9, u'b') + u"\U0001F600cd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(DecodeUtf8(c.bytes), c.text);
    EXPECT_EQ(EncodeUtf8(c.text), c.bytes);
  }
  // A surrogate without its partner has no UTF-8 form.
  const char16_t lone[] = {0xD800, u'a', 0xDC00, 0xD83D};
  EXPECT_EQ(EncodeUtf8(std::u16string_view(lone, 4)), "?a??");
  const std::u16string late = std::u16string(7, u'x') + char16_t{0xDC00} + u"yz";
  EXPECT_EQ(EncodeUtf8(late), "xxxxxxx?yz");
}

TEST(IsUtf8Text, ValidWithAByteAbove127) {
  struct Case {
    const char* name;
    std::string bytes;
    bool utf8;
  };
  const Case cases[] = {
      {"UTF-8 with accents", "caf\xC3\xA9 \xE2\x82\xAC", true},
      {"a byte-order mark before ASCII", "\xEF\xBB\xBFx", true},
      {"ASCII", "<% x %>", false},
      {"empty", "", false},
      {"code page 1252", "caf\xE9 \x80", false},
      {"broken UTF-8", "\xC3(", false},
      {"a surrogate", "\xED\xA0\x80", false},
      {"an overlong form", "\xC0\xAF", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsUtf8Text(c.bytes), c.utf8);
    EXPECT_EQ(FileEncoding(c.bytes), c.utf8 ? TextEncoding::kUtf8 : TextEncoding::kCp1252);
  }
}

TEST(Decode, Utf8OnlyWhereTheBytesAreUtf8) {
  struct Case {
    const char* name;
    std::string bytes;
    TextEncoding wanted;
    std::u16string text;
    TextEncoding used;
  };
  const Case cases[] = {
      {"UTF-8 as UTF-8", "\xC3\xA9", TextEncoding::kUtf8, u"\u00E9", TextEncoding::kUtf8},
      {"UTF-8 as code page 1252", "\xC3\xA9", TextEncoding::kCp1252, u"\u00C3\u00A9",
       TextEncoding::kCp1252},
      {"not UTF-8: code page 1252", "\xE9", TextEncoding::kUtf8, u"\u00E9", TextEncoding::kCp1252},
      {"ASCII stays UTF-8", "x", TextEncoding::kUtf8, u"x", TextEncoding::kUtf8},
      {"a leading mark is not shown in UTF-8", "\xEF\xBB\xBFx", TextEncoding::kUtf8, u"x",
       TextEncoding::kUtf8},
      {"nor a mark alone", "\xEF\xBB\xBF", TextEncoding::kUtf8, u"", TextEncoding::kUtf8},
      {"in code page 1252 it is three characters", "\xEF\xBB\xBFx", TextEncoding::kCp1252,
       u"\u00EF\u00BB\u00BFx", TextEncoding::kCp1252},
      {"a mark further in is a character", "x\xEF\xBB\xBF", TextEncoding::kUtf8, u"x\uFEFF",
       TextEncoding::kUtf8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DecodedText decoded = Decode(c.bytes, c.wanted);
    EXPECT_EQ(decoded.text, c.text);
    EXPECT_EQ(decoded.encoding, c.used);
  }
  EXPECT_EQ(DecodeShown("Cannot open file caf\xE9"), u"Cannot open file caf\u00E9");
  EXPECT_EQ(DecodeShown("Cannot open file caf\xC3\xA9"), u"Cannot open file caf\u00E9");
}

TEST(Encode, OutsideCodePage1252ItIsUtf8) {
  struct Case {
    const char* name;
    std::u16string text;
    TextEncoding wanted;
    std::string bytes;
    TextEncoding used;
  };
  const Case cases[] = {
      {"code page 1252 characters", u"\u00E9\u20AC", TextEncoding::kCp1252, "\xE9\x80",
       TextEncoding::kCp1252},
      {"one character the code page lacks turns it all UTF-8", u"\u00E9 \u03A9",
       TextEncoding::kCp1252, "\xC3\xA9 \xCE\xA9", TextEncoding::kUtf8},
      {"no character becomes a question mark", u"\U0001F600", TextEncoding::kCp1252,
       "\xF0\x9F\x98\x80", TextEncoding::kUtf8},
      {"UTF-8 stays UTF-8", u"\u00E9", TextEncoding::kUtf8, "\xC3\xA9", TextEncoding::kUtf8},
      {"text that spells UTF-8 in the code page stays code page 1252", u"\u00C3\u00A9",
       TextEncoding::kCp1252, "\xC3\xA9", TextEncoding::kCp1252},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EncodedText encoded = Encode(c.text, c.wanted);
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(encoded.encoding, c.used);
  }
}

TEST(TakeByteOrderMark, ALeadingMarkWhateverFollows) {
  struct Case {
    const char* name;
    std::string bytes;
    bool mark;
    std::string rest;
  };
  const Case cases[] = {
      {"before ASCII", "\xEF\xBB\xBFx", true, "x"},
      {"before UTF-8", "\xEF\xBB\xBF\xC3\xA9", true, "\xC3\xA9"},
      {"before bytes that are not UTF-8", "\xEF\xBB\xBF\xE9", true, "\xE9"},
      {"alone", "\xEF\xBB\xBF", true, ""},
      {"only the first of two", "\xEF\xBB\xBF\xEF\xBB\xBF", true, "\xEF\xBB\xBF"},
      {"not at the front", "x\xEF\xBB\xBF", false, "x\xEF\xBB\xBF"},
      {"cut short", "\xEF\xBB", false, "\xEF\xBB"},
      {"empty", "", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string_view bytes = c.bytes;
    EXPECT_EQ(TakeByteOrderMark(bytes), c.mark);
    EXPECT_EQ(bytes, c.rest);
  }
}

TEST(WideEncodingName, ByTheByteOrderMark) {
  struct Case {
    const char* name;
    std::string bytes;
    std::string_view wide;
  };
  const Case cases[] = {
      {"UTF-16 little-endian", std::string("\xFF\xFE<\0", 4), "UTF-16"},
      {"UTF-16 big-endian", std::string("\xFE\xFF\0<", 4), "UTF-16"},
      {"UTF-32 little-endian", std::string("\xFF\xFE\0\0<\0\0\0", 8), "UTF-32"},
      {"UTF-32 big-endian", std::string("\0\0\xFE\xFF\0\0\0<", 8), "UTF-32"},
      {"UTF-16's mark alone", "\xFF\xFE", "UTF-16"},
      {"UTF-8's mark", "\xEF\xBB\xBFx", ""},
      {"no mark", std::string("a\0b", 3), ""},
      {"a mark further in", "x\xFF\xFE", ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WideEncodingName(c.bytes), c.wide);
  }
}

}  // namespace

}  // namespace quillmark
