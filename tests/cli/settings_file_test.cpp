// Reading a settings file: each line's setting, the comments and line breaks it may hold,
// and every refusal naming its file and line.
#include "cli/settings_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmark {

namespace {

// The settings read, written back as "name=value" words, to compare them at a glance.
std::vector<std::string> Written(const SettingsFile& file) {
  std::vector<std::string> words;
  for (const SettingValue& given : file.values) {
    words.push_back(std::string(given.setting->name) + "=" +
                    std::string(given.setting->values[given.value]));
  }
  return words;
}

TEST(SettingsFile, OneSettingALine) {
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> settings;
  } cases[] = {
      {"empty", "", {}},
      {"every setting",
       "html = yes\nscript = no\nstructured = yes\nunit = tab1\nbody-indent = off\n"
       "block-indent = on\nscript-indent = off\nhtml-indent = on\nbanner = no\neol = keep\n",
       {"html=yes", "script=no", "structured=yes", "unit=tab1", "body-indent=off",
        "block-indent=on", "script-indent=off", "html-indent=on", "banner=no", "eol=keep"}},
      {"blanks and tabs around both, or none",
       " unit\t=  space3 \nhtml=no",
       {"unit=space3", "html=no"}},
      {"comment lines and empty lines",
       "# the site's settings\n\n   # indented\nhtml = yes\n",
       {"html=yes"}},
      {"a comment after the value", "unit = tab2 # tabs, as the team likes", {"unit=tab2"}},
      {"CR LF and lone CR breaks",
       "html = yes\r\nunit = tab1\reol = lf\r\n",
       {"html=yes", "unit=tab1", "eol=lf"}},
      {"a byte-order mark first", "\xEF\xBB\xBFhtml = yes\n", {"html=yes"}},
      {"the later line wins, in order",
       "unit = tab1\nunit = space1\n",
       {"unit=tab1", "unit=space1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const SettingsFile file = ParseSettingsFile("site/.quillmark", c.text);
    EXPECT_EQ(file.error, "");
    EXPECT_EQ(Written(file), c.settings);
  }
}

TEST(SettingsFile, RefusalsNameTheFileAndLine) {
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"colour = red\n", "site/.quillmark:1: no setting is called 'colour'"},
      {"html = yes\n\n# c\nunit = tab3\n",
       "site/.quillmark:4: unit takes space1, space2, space3, space4, space5, space6, space7, "
       "space8, "
       "tab1, tab2 or auto, not 'tab3'"},
      {"html = true", "site/.quillmark:1: html takes yes or no, not 'true'"},
      {"html = YES", "site/.quillmark:1: html takes yes or no, not 'YES'"},
      {"eol =\n", "site/.quillmark:1: eol takes crlf, lf or keep, not ''"},
      {"html\n", "site/.quillmark:1: a setting is written as name = value, not 'html'"},
      {"= yes\n", "site/.quillmark:1: a setting is written as name = value, not '= yes'"},
      {"--html = yes", "site/.quillmark:1: no setting is called '--html'"},
      {"no-banner = yes", "site/.quillmark:1: no setting is called 'no-banner'"},
      {"html = yes\r\nunit = tab1\r\nstructured: yes\r\n",
       "site/.quillmark:3: a setting is written as name = value, not 'structured: yes'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SettingsFile file = ParseSettingsFile("site/.quillmark", c.text);
    EXPECT_EQ(file.error, c.error);
    EXPECT_TRUE(file.values.empty());
  }
  EXPECT_EQ(ReadSettingsFile("no/such/.quillmark").error, "Cannot open file no/such/.quillmark");
}

}  // namespace

}  // namespace quillmark
