// quillmark-cli's settings files as a shared machine has them: files that stack from the top
// down, ones planted by another user passed over, and names that are no small regular file
// refused without waiting or reading far.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "cli/settings_table.h"
#include "commands/batch.h"
#include "commands/result_stream.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

namespace fs = std::filesystem;

const std::string kPage = "<html>\r\n<% If a Then %>\n<p>x</p>\r\n<% End If %>\r\n</html>\n";

// What `format` makes of kPage, without banner.
std::string Result(const FormatSettings& format) {
  return BeautifyStreamed(kPage, format.settings, std::nullopt, format.line_breaks);
}

template <typename Change>
FormatSettings With(Change change) {
  FormatSettings format;
  format.banner = false;
  change(format);
  return format;
}

// Nearer files win setting by setting; `root = yes` ends the search, so nothing above it
// counts, not even a refused file.
TEST(CliSettingsStack, FilesStackFromTheTopDownUntilRoot) {
  const struct {
    const char* name;
    std::string top;  ///< site/.quillmark
    std::string sub;  ///< site/sub/.quillmark
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"a nearer file adds to the ones above", "banner = no\nstructured = yes\neol = keep\n",
       "unit = space3\n", 0, Result(With([](FormatSettings& f) {
         f.settings.rules = RuleSet::kStructured;
         f.line_breaks = LineBreakChoice::kKeep;
         f.settings.IndentUnit = TIndentUnit::iuSpace3;
       })),
       ""},
      {"the nearer wins for the same setting", "banner = no\nunit = tab1\nhtml = yes\n",
       "unit = space1\n", 0, Result(With([](FormatSettings& f) {
         f.settings.HtmlIndention = true;
         f.settings.IndentUnit = TIndentUnit::iuSpace1;
       })),
       ""},
      {"root = yes ends the search", "structured = yes\neol = keep\n",
       "root = yes\nbanner = no\nunit = space3\n", 0,
       Result(With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuSpace3; })), ""},
      {"a refused file above root = yes is never read", "colour = red\n",
       "# the site's own\nroot = yes\nbanner = no\n", 0, Result(With([](FormatSettings&) {})), ""},
      {"root = no goes on up", "banner = no\nhtml = yes\n", "root = no\n", 0,
       Result(With([](FormatSettings& f) { f.settings.HtmlIndention = true; })), ""},
      {"a refused file above stops the run", "colour = red\n", "banner = no\n", 2, "",
       "quillmark-cli: site/.quillmark:1: no setting is called 'colour' (see --help)\n"},
      {"root takes yes or no", "banner = no\n", "root = maybe\n", 2, "",
       "quillmark-cli: site/sub/.quillmark:1: root takes yes or no, not 'maybe' (see --help)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub");
    WriteBytes(folder / "site/.quillmark", c.top);
    WriteBytes(folder / "site/sub/.quillmark", c.sub);
    WriteBytes(folder / "site/sub/page.asp", kPage);
    const Outcome outcome = CliRun({"site/sub/page.asp"}).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(outcome.out == c.out) << outcome.out;
  }
}

// A settings file that is not a small regular file is refused at once, naming it: the run
// neither waits on a FIFO nor reads a device or a huge file through.
TEST(CliSettingsStack, OnlyASmallRegularFileIsRead) {
  const struct {
    const char* name;
    void (*make)(const std::string& file);
    std::string err;  ///< after "quillmark-cli: sub/.quillmark"
  } cases[] = {
      {"a FIFO", [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
       " is not a regular file"},
      {"a link to a device", [](const std::string& file) { fs::create_symlink("/dev/zero", file); },
       " is not a regular file"},
      {"one byte past 64 KiB",
       [](const std::string& file) { WriteBytes(file, std::string(64 << 10, '#') + "\n"); },
       " is larger than 64 KiB"},
      {"a huge line",
       [](const std::string& file) { WriteBytes(file, "unit = " + std::string(50 << 20, 'x')); },
       " is larger than 64 KiB"},
      {"a long value is quoted in part",
       [](const std::string& file) { WriteBytes(file, "unit = " + std::string(5000, 'x')); },
       ":1: unit takes space1, space2, space3, space4, space5, space6, space7, space8, tab1, "
       "tab2 or auto, not '" +
           std::string(40, 'x') + "...'"},
      {"control bytes and a NUL are escaped",
       [](const std::string& file) { WriteBytes(file, std::string("co\0l\x1B'r = 1", 11)); },
       ":1: no setting is called 'co\\x00l\\x1B\\x27r'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directory(folder / "sub");
    WriteBytes(folder / "sub/page.asp", kPage);
    c.make(folder / "sub/.quillmark");
    const Outcome outcome = CliRun({"sub/page.asp"}).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err, "quillmark-cli: sub/.quillmark" + c.err + " (see --help)\n");
  }
  // Exactly 64 KiB is a settings file still.
  const TempFolder folder;
  WriteBytes(folder / ".quillmark", std::string((64 << 10) - 13, '#') + "\nbanner = no\n");
  WriteBytes(folder / "page.asp", kPage);
  const Outcome outcome = CliRun({"page.asp"}).In(folder.Path()).Run();
  EXPECT_EQ(outcome.exit_code, 0) << outcome.err;
  EXPECT_TRUE(outcome.out == Result(With([](FormatSettings&) {})));
}

// As git trusts a repository: a settings file, or a link named so, that belongs to neither
// the user of the run nor root changes nothing, and one note names it.
TEST(CliSettingsStack, AFileOfAnotherUserIsPassedOver) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to give files to others";
  const std::string note =
      "quillmark-cli: note: ignoring shared/.quillmark, which belongs to user 1000, neither "
      "this user nor root\n";
  const struct {
    const char* name;
    std::optional<unsigned> run_as;  ///< the run's user, root when none
    unsigned file_owner;
    std::optional<unsigned> link_owner;  ///< .quillmark a link to ../secret, owned so
    mode_t mode;
    bool taken;
  } cases[] = {
      {"another user's file in a shared folder", std::nullopt, 1000, std::nullopt, 0644, false},
      {"another user's link to root's private file", std::nullopt, 0, 1000, 0600, false},
      {"root's link to another user's file", std::nullopt, 1000, 0, 0644, false},
      {"the user's own file", 1000, 1000, std::nullopt, 0644, true},
      {"root's file for another user", 1000, 0, std::nullopt, 0644, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    fs::create_directory(folder / "shared");
    // A sticky folder anyone may write, as /tmp is.
    ASSERT_EQ(::chmod((folder / "shared").c_str(), 01777), 0);
    WriteBytes(folder / "shared/page.asp", kPage);
    const std::string settings = c.link_owner ? folder / "secret" : folder / "shared/.quillmark";
    WriteBytes(settings, "banner = no\nunit = tab2\n");
    ASSERT_EQ(::chown(settings.c_str(), c.file_owner, c.file_owner), 0);
    ASSERT_EQ(::chmod(settings.c_str(), c.mode), 0);
    if (c.link_owner) {
      fs::create_symlink("../secret", folder / "shared/.quillmark");
      ASSERT_EQ(::lchown((folder / "shared/.quillmark").c_str(), *c.link_owner, *c.link_owner), 0);
    }
    CliRun run({"--no-banner", "shared/page.asp"});
    run.In(folder.Path());
    if (c.run_as) run.As(*c.run_as, *c.run_as);
    const Outcome outcome = run.Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, c.taken ? "" : note);
    const FormatSettings tab2 =
        With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuTab2; });
    EXPECT_TRUE(outcome.out == Result(c.taken ? tab2 : With([](FormatSettings&) {})))
        << outcome.out;
  }
  // Unreadable to the run, as well: passed over, not a stop.
  const TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  WriteBytes(folder / "page.asp", kPage);
  WriteBytes(folder / ".quillmark", "unit = tab2\n");
  ASSERT_EQ(::chown((folder / ".quillmark").c_str(), 1000, 1000), 0);
  ASSERT_EQ(::chmod((folder / ".quillmark").c_str(), 0600), 0);
  const Outcome outcome =
      CliRun({"--no-banner", "page.asp"}).In(folder.Path()).As(1001, 1001).Run();
  EXPECT_EQ(outcome.exit_code, 0);
  EXPECT_EQ(outcome.err,
            "quillmark-cli: note: ignoring .quillmark, which belongs to user 1000, neither this "
            "user nor root\n");
  EXPECT_TRUE(outcome.out == Result(With([](FormatSettings&) {})));
}

// The three files a run finds above a page for itself are trusted alike: one of another user,
// or a link of that name of another owner, changes nothing, and one note names it however
// many pages lie below it.
TEST(CliSettingsStack, EveryFileFoundAboveAPageIsTrustedAlike) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to give files to others";
  const std::string tab2 =
      Result(With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuTab2; }));
  const struct {
    const char* name;
    std::string text;    ///< what the file says
    std::string result;  ///< of each page, when the file is taken
    std::string note;    ///< after "quillmark-cli: note: ", when it is passed over
  } kinds[] = {
      {".quillmark", "unit = tab2\n", tab2,
       "ignoring shared/.quillmark, which belongs to user 1000, neither this user nor root"},
      {".quillmarkignore", "*.asp\n", "",
       "ignoring shared/.quillmarkignore, which belongs to user 1000, neither this user nor "
       "root"},
      {".editorconfig", "[*]\nindent_style = tab\nindent_size = 2\ntab_width = 1\n", tab2,
       "ignoring the EditorConfig settings of the files below shared, since "
       "shared/.editorconfig belongs to user 1000, neither this user nor root"},
  };
  const struct {
    const char* name;
    std::optional<unsigned> run_as;  ///< the run's user, root when none
    unsigned file_owner;
    std::optional<unsigned> link_owner;  ///< the name a link to ../secret, owned so
    bool taken;
  } owners[] = {
      {"another user's file in a shared folder", std::nullopt, 1000, std::nullopt, false},
      {"another user's link to root's file", std::nullopt, 0, 1000, false},
      {"root's link to another user's file", std::nullopt, 1000, 0, false},
      {"root's own file", std::nullopt, 0, std::nullopt, true},
      {"the user's own file", 1000, 1000, std::nullopt, true},
      {"root's file for another user", 1000, 0, std::nullopt, true},
  };
  const std::string plain = Result(With([](FormatSettings&) {}));
  for (const auto& kind : kinds) {
    SCOPED_TRACE(kind.name);
    for (const auto& owner : owners) {
      SCOPED_TRACE(owner.name);
      const TempFolder folder;
      ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
      fs::create_directories(folder / "shared/sub");
      ASSERT_EQ(::chmod((folder / "shared").c_str(), 01777), 0);
      WriteBytes(folder / "shared/a.asp", kPage);
      WriteBytes(folder / "shared/sub/b.asp", kPage);
      const std::string name = folder.Path() / "shared" / kind.name;
      const std::string file = owner.link_owner ? folder / "secret" : name;
      WriteBytes(file, kind.text);
      ASSERT_EQ(::chown(file.c_str(), owner.file_owner, owner.file_owner), 0);
      if (owner.link_owner) {
        fs::create_symlink("../secret", name);
        ASSERT_EQ(::lchown(name.c_str(), *owner.link_owner, *owner.link_owner), 0);
      }
      CliRun run({"--no-banner", "-r", "shared"});
      run.In(folder.Path());
      if (owner.run_as) run.As(*owner.run_as, *owner.run_as);
      const Outcome outcome = run.Run();
      EXPECT_EQ(outcome.exit_code, 0);
      EXPECT_EQ(outcome.err, owner.taken ? "" : "quillmark-cli: note: " + kind.note + "\n");
      const std::string each = owner.taken ? kind.result : plain;
      EXPECT_TRUE(outcome.out == each + each) << outcome.out;
    }
  }
}

// The .editorconfig files are looked at as the library reads them: from the page's folder
// up to one that says root = true, so another user's file above a site's top changes
// nothing, and one below it, or one that is no regular file, stops them all for its pages.
TEST(CliSettingsStack, EditorConfigFilesAreTrustedUpToTheirRoot) {
  if (!CanRunAsAnotherUser()) GTEST_SKIP() << "needs root and setpriv to give files to others";
  const std::string tab1 =
      Result(With([](FormatSettings& f) { f.settings.IndentUnit = TIndentUnit::iuTab1; }));
  const std::string plain = Result(With([](FormatSettings&) {}));
  const std::string planted = "[*]\nindent_style = space\nindent_size = 8\n";
  const std::string of_another =
      "quillmark-cli: note: ignoring the EditorConfig settings of the files below shared, "
      "since shared/.editorconfig belongs to user 1000, neither this user nor root\n";
  const struct {
    const char* name;
    std::string site;  ///< shared/site/.editorconfig, root's
    bool fifo_above;   ///< shared/.editorconfig a FIFO of root's instead of another user's
    std::string result;
    std::string err;
  } cases[] = {
      {"a root = true below it ends the look", "root = true\n[*]\nindent_style = tab\n", false,
       tab1, ""},
      {"in any case, as the library reads it", "ROOT = True\n[*]\nindent_style = tab\n", false,
       tab1, ""},
      {"a root = true in a section is none", "[*]\nroot = true\nindent_style = tab\n", false, plain,
       of_another},
      {"a trusted file below it is passed over too", "[*]\nindent_style = tab\n", false, plain,
       of_another},
      {"a FIFO is no EditorConfig file", "[*]\nindent_style = tab\n", true, plain,
       "quillmark-cli: note: ignoring the EditorConfig settings of the files below shared, "
       "since shared/.editorconfig is not a regular file\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
    fs::create_directories(folder / "shared/site");
    ASSERT_EQ(::chmod((folder / "shared").c_str(), 01777), 0);
    if (c.fifo_above) {
      ASSERT_EQ(::mkfifo((folder / "shared/.editorconfig").c_str(), 0644), 0);
    } else {
      WriteBytes(folder / "shared/.editorconfig", planted);
      ASSERT_EQ(::chown((folder / "shared/.editorconfig").c_str(), 1000, 1000), 0);
    }
    WriteBytes(folder / "shared/site/.editorconfig", c.site);
    WriteBytes(folder / "shared/site/a.asp", kPage);
    WriteBytes(folder / "shared/site/b.asp", kPage);
    const Outcome outcome =
        CliRun({"--no-banner", "shared/site/a.asp", "shared/site/b.asp"}).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(outcome.out == c.result + c.result) << outcome.out;
  }
}

// An ignore file is read as a settings file is: a small regular file or none.
TEST(CliSettingsStack, AnIgnoreFileIsASmallRegularFile) {
  const struct {
    const char* name;
    void (*make)(const std::string& file);
    int exit_code;
    std::string out;
    std::string err;
  } cases[] = {
      {"exactly 64 KiB",
       [](const std::string& file) {
         WriteBytes(file, std::string((64 << 10) - 7, '#') + "\n*.asp\n");
       },
       0, "", ""},
      {"one byte past 64 KiB",
       [](const std::string& file) { WriteBytes(file, std::string(64 << 10, '#') + "\n"); }, 1, "",
       "quillmark-cli: sub/.quillmarkignore is larger than 64 KiB\n"},
      {"a FIFO is none",
       [](const std::string& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); }, 0,
       Result(With([](FormatSettings&) {})), ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directory(folder / "sub");
    WriteBytes(folder / "sub/page.asp", kPage);
    c.make(folder / "sub/.quillmarkignore");
    const Outcome outcome = CliRun({"--no-banner", "-r", "sub"}).In(folder.Path()).Run();
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.err, c.err);
    EXPECT_TRUE(outcome.out == c.out) << outcome.out;
  }
}

}  // namespace

}  // namespace quillmark
