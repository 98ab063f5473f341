// quillmark-cli where the process itself is hostile ground: standard descriptors closed,
// standard input named twice, private sources, signals and kills in the middle of a run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <optional>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "commands/beautify_bytes.h"
#include "commands/file_write.h"
#include "engine/progress.h"
#include "tests/cli/cli_support.h"
#include "tests/commands/temp_folder.h"

extern char** environ;

namespace quillmark {

namespace {

namespace fs = std::filesystem;

const std::string kPage = "<%\nIf a Then\nb = 1\nEnd If\n%>\n";
const std::string kResult = "<%\r\nIf a Then\r\n  b = 1\r\nEnd If\r\n%>\r\n";

// Every file below `folder`, by its path from there.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files.push_back(fs::relative(entry.path(), folder).string());
  }
  return files;
}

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
       1},
      {"standard input closed", {0}, "-j 1 --no-banner --save p1.asp - p2.asp", 1},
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

// A closed standard input is no empty text, and a result meant for a closed standard output
// is not lost in silence: each is its job's failure, the other jobs go on.
TEST(CliProcess, AClosedStreamFailsTheJobsThatNeedIt) {
  const struct {
    const char* name;
    int closed;
    const char* args;
    int exit_code;
    std::string err;
  } cases[] = {
      {"a result for a closed standard output", 1, "--no-banner p1.asp", 1,
       "quillmark-cli: standard output is closed, so the result of p1.asp is not written\n"},
      {"a diff too", 1, "--diff p1.asp", 1,
       "quillmark-cli: standard output is closed, so the result of p1.asp is not written\n"},
      {"standard input's result under --save", 1, "--no-banner --save p1.asp -", 1,
       "quillmark-cli: standard output is closed, so the result of standard input is not "
       "written\n"},
      {"nothing meant for it: --check", 1, "--check --structured p1.asp", 1,
       "p1.asp would change\n"},
      {"nothing meant for it: --save", 1, "--save p1.asp", 0, ""},
      {"the help", 1, "--help", 1, "quillmark-cli: standard output is closed\n"},
      {"a closed standard input", 0, "--no-banner", 1, "quillmark-cli: standard input is closed\n"},
      {"a closed standard input among files", 0, "--no-banner --check --structured - p1.asp", 1,
       "quillmark-cli: standard input is closed\np1.asp would change\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    WriteBytes(folder / "p1.asp", kPage);
    const Outcome outcome = CliRun(Words(c.args)).In(folder.Path()).Closed(c.closed).Run();
    EXPECT_EQ(outcome.signal, 0);
    EXPECT_EQ(outcome.exit_code, c.exit_code);
    EXPECT_EQ(outcome.err, c.err);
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

// A file far larger than any page (a hole, so it costs no disk) is refused before a byte of
// it is read, on standard input too; the files around it go on.
TEST(CliProcess, InputPastTheLimitIsRefusedUnread) {
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  WriteBytes(folder / "huge.asp", "");
  fs::resize_file(folder / "huge.asp", (std::uintmax_t{1} << 30) + 1);
  const std::string refused = "quillmark-cli: huge.asp is too large (more than 1 GiB)\n";
  const Outcome printed = CliRun(Words("--no-banner huge.asp a.asp")).In(folder.Path()).Run();
  EXPECT_EQ(printed.exit_code, 1);
  EXPECT_EQ(printed.err, refused);
  EXPECT_EQ(printed.out, kResult);
  const Outcome saved = CliRun(Words("--save huge.asp")).In(folder.Path()).Run();
  EXPECT_EQ(saved.exit_code, 1);
  EXPECT_EQ(saved.err, refused);
  EXPECT_EQ(EntriesOf(folder.Path()), (std::set<std::string>{"a.asp", "huge.asp"}));
  const Outcome piped = CliRun({"--no-banner"}).StdinFrom(folder / "huge.asp").Run();
  EXPECT_EQ(piped.exit_code, 1);
  EXPECT_EQ(piped.err, "quillmark-cli: standard input is too large (more than 1 GiB)\n");
  EXPECT_EQ(piped.out, "");
}

// When memory runs out on one file of several, the message names that file, and the others
// go on.
TEST(CliProcess, OutOfMemoryNamesTheFile) {
  if (kUnderAddressSanitizer || !CanLimit()) GTEST_SKIP() << "no address-space limit here";
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  std::string big;
  while (big.size() < (64u << 20)) big += "If a Then\nb = 1\nEnd If\n";
  WriteBytes(folder / "big.asp", big);
  // 40 MB of address space: ample for the program and a page, too little for 64 MiB.
  const Outcome outcome = CliRun(Words("-j 1 --no-banner big.asp a.asp"))
                              .In(folder.Path())
                              .Limits({"--as=40000000"})
                              .Run();
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err, "quillmark-cli: Out of memory while beautifying big.asp\n");
  EXPECT_EQ(outcome.out, kResult);
}

// Memory that runs out after part of standard input's result went out ends the run there:
// the messages name standard input as every other message does, and the files after it are
// not written.
TEST(CliProcess, StandardInputCutByMemoryIsNamedAndEndsTheRun) {
  if (kUnderAddressSanitizer || !CanLimit()) GTEST_SKIP() << "no address-space limit here";
  const TempFolder folder;
  WriteBytes(folder / "a.asp", kPage);
  // Short lines worth more than one block of the result, then one line too long to be
  // written beside its input in 80 MB.
  std::string text;
  while (text.size() < (300u << 10)) text += "x = 1\r\n";
  const std::string short_lines = text;
  text += "y = \"" + std::string(40u << 20, 'a') + "\"\r\n";
  WriteBytes(folder / "long.asp", text);
  const Outcome outcome = CliRun(Words("-j 1 --no-banner - a.asp"))
                              .In(folder.Path())
                              .StdinFrom(folder / "long.asp")
                              .Limits({"--as=80000000"})
                              .Run();
  EXPECT_EQ(outcome.signal, 0);
  EXPECT_EQ(outcome.exit_code, 1);
  EXPECT_EQ(outcome.err,
            "quillmark-cli: Out of memory while beautifying standard input\n"
            "quillmark-cli: standard output ends inside the result of standard input; the "
            "files after it are not written\n");
  EXPECT_FALSE(outcome.out.empty()) << "part of the result went out";
  EXPECT_TRUE(short_lines.starts_with(outcome.out)) << outcome.out.size() << " bytes";
}

// A long text whose later stretches' results far outgrow its input (deep levels put long
// margins on short lines) streams within an address space much smaller than its result,
// standard input as much as a named file: the stretch whose turn it is never runs ahead of
// standard output by more than what is held. Only the bytes are counted, by wc.
TEST(CliProcess, AResultFarLargerThanMemoryStreams) {
  if (kUnderAddressSanitizer || !CanLimit()) GTEST_SKIP() << "no address-space limit here";
  const TempFolder folder;
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "If a Then\r\n";
  const std::string blank(100, ' ');
  while (text.size() < (300u << 10)) text += blank + "\r\n";
  for (std::size_t lines = 0; lines < (100u << 10); ++lines) text += "b\r\n";
  WriteBytes(folder / "deep.asp", text);
  struct Case {
    const char* name;
    const char* before;  // the shell's words around the program's
    const char* after;
  };
  const Case cases[] = {
      {"standard input, a regular file", "", " < deep.asp"},
      {"standard input, a pipe", "cat deep.asp | ", ""},
      {"a named file", "", " deep.asp"},
  };
  // The program's exit status follows its messages, since the pipe's own is wc's.
  const auto counted = [&](const Case& c, const std::vector<std::string>& limits) {
    const std::string command = std::string("{ ") + c.before +
                                "timeout 60 \"$0\" -j 4 --no-banner" + c.after +
                                "; echo \" exit $?\" >&2; } | wc -c";
    return CliRun({"-c", command, QUILLMARK_CLI})
        .Program("/bin/sh")
        .In(folder.Path())
        .Limits(limits)
        .Run();
  };
  const Outcome unlimited = counted(cases[2], {});
  ASSERT_EQ(unlimited.err, " exit 0\n");
  EXPECT_GT(std::stoull(unlimited.out), 400'000'000u) << "the result outgrows the limit below";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome limited = counted(c, {"--as=200000000"});
    EXPECT_EQ(limited.err, " exit 0\n");
    EXPECT_EQ(limited.out, unlimited.out);
  }
}

// Where the system gives fewer threads than -j asks for (here the address space, which binds
// root too, unlike the process limit), the run goes on with those it gave, down to the
// calling thread alone, and its results are those of any other run.
TEST(CliProcess, ThreadsThatCannotBeMadeLeaveTheWorkToFewer) {
  if (kUnderAddressSanitizer || !CanLimit()) GTEST_SKIP() << "no address-space limit here";
  struct Case {
    const char* name;
    const char* limits;
    const char* jobs;
  };
  const Case cases[] = {
      {"the address space of ulimit -v 200000", "--as=200000000", "-j 64"},
      {"thread stacks of 64 MiB in 400 MB: a few threads", "--stack=67108864 --as=400000000",
       "-j 16"},
      {"thread stacks of 1 GiB in 800 MB: none", "--stack=1073741824 --as=800000000", "-j 8"},
  };
  constexpr int kPages = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TempFolder folder;
    fs::create_directories(folder / "site/sub");
    std::string all;
    std::vector<std::string> names;
    for (int i = 0; i < kPages; ++i) names.push_back("site/sub/p" + std::to_string(1000 + i));
    for (const std::string& name : names) {
      WriteBytes(folder / (name + ".asp"), kPage);
      all += kResult;
    }
    const Outcome saved = CliRun(Words(std::string("--no-banner --save -r site ") + c.jobs))
                              .In(folder.Path())
                              .Limits(Words(c.limits))
                              .Run();
    EXPECT_EQ(saved.signal, 0);
    EXPECT_EQ(saved.exit_code, 0);
    EXPECT_EQ(saved.err, "");
    for (const std::string& name : names) {
      const fs::path target = folder / name;
      EXPECT_EQ(
          ReadBytes((target.parent_path() / ("beautified " + target.filename().string() + ".asp"))
                        .string()),
          kResult);
    }
    EXPECT_EQ(FilesBelow(folder / "site").size(), 2u * kPages) << "no temporary file is left";
    const Outcome printed = CliRun(Words(std::string("--no-banner -r site ") + c.jobs))
                                .In(folder.Path())
                                .Limits(Words(c.limits))
                                .Run();
    EXPECT_EQ(printed.exit_code, 0);
    EXPECT_EQ(printed.err, "");
    EXPECT_TRUE(printed.out == all) << printed.out.size() << " bytes, in order";
  }
}

mode_t ModeOf(const std::string& name) {
  struct stat info {};
  if (::stat(name.c_str(), &info) != 0) return 0;
  return info.st_mode & 07777;
}

// A private source gives a private result: a new target takes the source's bits less the
// umask, with the owner's write bit (a read-only source's result can be replaced by the next
// run), an old target keeps its own, and a file replaced in place keeps its own.
TEST(CliProcess, TargetsTakeTheirSourcesPermissionBits) {
  struct Case {
    mode_t source;
    mode_t umask;
    mode_t expected;
  };
  const Case cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0644, 077, 0600}, {0644, 022, 0644},
                        {0755, 022, 0755}, {0444, 022, 0644}, {0400, 077, 0600}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " under " + std::to_string(c.umask));
    const TempFolder folder;
    WriteBytes(folder / "secret.asp", kPage);
    ASSERT_EQ(::chmod((folder / "secret.asp").c_str(), c.source), 0);
    const mode_t old_umask = ::umask(c.umask);
    const Outcome outcome = CliRun(Words("--save secret.asp")).In(folder.Path()).Run();
    const mode_t named = ModeOf(folder / "beautified secret.asp");
    ASSERT_EQ(::unlink((folder / "beautified secret.asp").c_str()), 0);
    // A page the walk finds is opened from its folder: its result takes the same bits.
    const Outcome walked = CliRun(Words("--save -r .")).In(folder.Path()).Run();
    ::umask(old_umask);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(named, c.expected);
    EXPECT_EQ(walked.exit_code, 0);
    EXPECT_EQ(ModeOf(folder / "beautified secret.asp"), c.expected) << "found by -r";
    EXPECT_EQ(ModeOf(folder / "secret.asp"), c.source);
  }
  const TempFolder folder;
  WriteBytes(folder / "secret.asp", kPage);
  WriteBytes(folder / "beautified secret.asp", "an old target");
  ASSERT_EQ(::chmod((folder / "secret.asp").c_str(), 0600), 0);
  ASSERT_EQ(::chmod((folder / "beautified secret.asp").c_str(), 0664), 0);
  EXPECT_EQ(CliRun(Words("--save secret.asp")).In(folder.Path()).Run().exit_code, 0);
  EXPECT_EQ(ModeOf(folder / "beautified secret.asp"), 0664u) << "an old target keeps its bits";
  EXPECT_EQ(CliRun(Words("--in-place secret.asp")).In(folder.Path()).Run().exit_code, 0);
  EXPECT_EQ(ModeOf(folder / "secret.asp"), 0600u) << "a file replaced in place keeps its bits";
}

// A site big enough that a run over it takes a good part of a second.
const std::string kBigPage = [] {
  std::string page;
  while (page.size() < (64u << 10)) page += kPage + "<p>  text  </p>\n";
  return page;
}();

void WriteSite(const TempFolder& folder, int pages) {
  fs::create_directories(folder / "site/sub");
  for (int i = 0; i < pages; ++i) {
    WriteBytes(folder / ((i % 2 == 0 ? "site/p" : "site/sub/p") + std::to_string(i) + ".asp"),
               kBigPage);
  }
}

// Starts quillmark-cli in `folder` with its streams on /dev/null, or standard input on
// `input` when that is a descriptor.
pid_t Start(const fs::path& folder, const std::vector<std::string>& args, int input = -1) {
  std::vector<std::string> words = {QUILLMARK_CLI};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
  for (int fd = 0; fd <= 2; ++fd) {
    if (fd == 0 && input >= 0) {
      posix_spawn_file_actions_adddup2(&actions, input, 0);
    } else {
      posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", O_RDWR, 0);
    }
  }
  // The run must meet the terminating signals as a user's shell would give them, whatever
  // this test program was started with: a background job ignores INT, and an ignored
  // signal stays ignored.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t terminating;
  sigemptyset(&terminating);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&terminating, signal);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigdefault(&attributes, &terminating);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  pid_t pid = 0;
  const int spawned = posix_spawn(&pid, QUILLMARK_CLI, &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return spawned == 0 ? pid : -1;
}

// The status of `pid` once it has ended; a run still going after half a minute is killed
// and reported, so that a run the signal did not end cannot hang the tests.
int AwaitEnd(pid_t pid) {
  int status = 0;
  for (int wait = 0; wait < 30000; ++wait) {
    if (::waitpid(pid, &status, WNOHANG) == pid) return status;
    ::usleep(1000);
  }
  ADD_FAILURE() << "the run did not end";
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  return status;
}

// Waits until the run has written a first target or made a temporary file (an old target,
// "old", does not count), so that the run is well under way.
void AwaitFirstTarget(const TempFolder& folder) {
  for (int wait = 0; wait < 100000; ++wait) {
    for (const std::string& file : FilesBelow(folder / "site")) {
      const std::string name = fs::path(file).filename().string();
      std::error_code ignored;
      if (name.starts_with(kTemporaryPrefix) ||
          (name.starts_with("beautified ") &&
           fs::file_size(folder / ("site/" + file), ignored) > 3)) {
        return;
      }
    }
    ::usleep(100);
  }
  ADD_FAILURE() << "the run wrote no first target in ten seconds";
}

// What an interrupted run may leave: sources as they were, and each target either the old
// one or the whole new one; never a temporary file, unless `temporaries` counts them
// (replacing an old target may leave one).
void ExpectNothingHalfDone(const TempFolder& folder, const std::string& result,
                           const std::string& old_target, int& whole, int* temporaries = nullptr) {
  for (const std::string& file : FilesBelow(folder / "site")) {
    SCOPED_TRACE(file);
    const std::string name = fs::path(file).filename().string();
    if (temporaries != nullptr && name.starts_with(kTemporaryPrefix)) {
      ++*temporaries;
      continue;
    }
    EXPECT_FALSE(name.starts_with(kTemporaryPrefix)) << "a temporary file is left";
    const std::string bytes = ReadBytes(folder / ("site/" + file));
    if (name.starts_with("beautified ")) {
      EXPECT_TRUE(bytes == result || bytes == old_target) << "a target of " << bytes.size();
      whole += bytes == result;
    } else {
      EXPECT_TRUE(bytes == kBigPage) << "a source changed";
    }
  }
}

std::string BigResult() {
  SilentProgress progress;
  return BeautifyStaged(kBigPage, TBeautifySettings{}, progress, std::nullopt);
}

// INT, TERM and HUP during a recursive save: the temporary files in flight go, the targets
// are whole or untouched, and the exit code is 128 + the signal's number. The last file is
// a pipe nobody writes to, so the run is still going when the signal comes however quickly
// it beautifies the pages before it.
TEST(CliProcess, ASignalEndsTheRunWithoutTemporaryFiles) {
  const std::string result = BigResult();
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    for (const bool old_targets : {false, true}) {
      SCOPED_TRACE(std::to_string(signal) + (old_targets ? ", old targets" : ", new targets"));
      const TempFolder folder;
      constexpr int kPages = 80;
      WriteSite(folder, kPages);
      if (old_targets) {
        for (int i = 0; i < kPages; ++i) {
          WriteBytes(folder / ((i % 2 == 0 ? "site/beautified p" : "site/sub/beautified p") +
                               std::to_string(i) + ".asp"),
                     "old");
        }
      }
      ASSERT_EQ(::mkfifo((folder / "held.asp").c_str(), 0600), 0);
      const pid_t pid = Start(folder.Path(), Words("--no-banner --save -j 4 -r site held.asp"));
      ASSERT_GT(pid, 0);
      AwaitFirstTarget(folder);
      ASSERT_EQ(::kill(pid, signal), 0);
      const int status = AwaitEnd(pid);
      ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
      EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
      int whole = 0;
      ExpectNothingHalfDone(folder, result, "old", whole);
      EXPECT_FALSE(fs::exists(folder / "beautified held.asp"));
    }
  }
}

// Waits until the run has made progress: a first target written or a temporary file made
// (an old target, "old", does not count), or with -i a first page replaced.
void AwaitProgress(const TempFolder& folder, bool in_place) {
  if (!in_place) {
    AwaitFirstTarget(folder);
    return;
  }
  for (int wait = 0; wait < 100000; ++wait) {
    for (const std::string& file : FilesBelow(folder / "site")) {
      std::error_code ignored;
      if (fs::file_size(folder / ("site/" + file), ignored) != kBigPage.size()) return;
    }
    ::usleep(100);
  }
  ADD_FAILURE() << "the run replaced no page in ten seconds";
}

// What a run killed during -i may leave: each page as it was or as its whole result; any
// temporary file is counted in `temporaries`.
void ExpectEachPageWhole(const TempFolder& folder, const std::string& result, int& whole,
                         int& temporaries) {
  for (const std::string& file : FilesBelow(folder / "site")) {
    SCOPED_TRACE(file);
    if (fs::path(file).filename().string().starts_with(kTemporaryPrefix)) {
      ++temporaries;
      continue;
    }
    const std::string bytes = ReadBytes(folder / ("site/" + file));
    EXPECT_TRUE(bytes == kBigPage || bytes == result) << "a page of " << bytes.size();
    whole += bytes == result;
  }
}

// A kill that no handler sees, at any moment of a run that is still going: the last input
// (a FIFO, or standard input on a pipe) is never written, so the run cannot end before the
// kill. New targets are made as unnamed files and named only when complete, so nothing
// half-written and no temporary file is left. An old file is replaced through a name held
// for the instant between its link and its rename; what a kill leaves there, the next run
// that writes into the folder removes.
TEST(CliProcess, AKillAtAnyMomentLeavesNoTemporaryFile) {
  {
    const TempFolder probe;
    const int unnamed = ::open(probe.Path().c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (unnamed < 0) GTEST_SKIP() << "this file system has no unnamed files";
    ::close(unnamed);
  }
  const std::string result = BigResult();
  constexpr int kPages = 200;
  enum class Mode { kNewTargets, kOldTargets, kInPlace };
  for (const Mode mode : {Mode::kNewTargets, Mode::kOldTargets, Mode::kInPlace}) {
    for (const int delay_us : {0, 2000, 15000, 60000}) {
      SCOPED_TRACE(std::string(mode == Mode::kNewTargets   ? "new targets"
                               : mode == Mode::kOldTargets ? "old targets"
                                                           : "in place") +
                   ", " + std::to_string(delay_us) + " us");
      const TempFolder folder;
      WriteSite(folder, kPages);
      if (mode == Mode::kOldTargets) {
        for (int i = 0; i < kPages; ++i) {
          WriteBytes(folder / ((i % 2 == 0 ? "site/beautified p" : "site/sub/beautified p") +
                               std::to_string(i) + ".asp"),
                     "old");
        }
      }
      int held[2] = {-1, -1};
      ASSERT_EQ(::pipe(held), 0);
      ASSERT_EQ(::mkfifo((folder / "held.asp").c_str(), 0600), 0);
      const bool in_place = mode == Mode::kInPlace;
      const pid_t pid = Start(folder.Path(),
                              Words(in_place ? "--no-banner -i -j 8 -r site -"
                                             : "--no-banner --save -j 8 -r site held.asp"),
                              held[0]);
      ::close(held[0]);
      ASSERT_GT(pid, 0);
      if (delay_us > 0) AwaitProgress(folder, in_place);
      ::usleep(static_cast<useconds_t>(delay_us));
      int status = 0;
      EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the run had ended before the kill";
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ::close(held[1]);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
      int whole = 0;
      int temporaries = 0;
      if (mode == Mode::kNewTargets) {
        ExpectNothingHalfDone(folder, result, result, whole);
      } else if (mode == Mode::kOldTargets) {
        ExpectNothingHalfDone(folder, result, "old", whole, &temporaries);
      } else {
        ExpectEachPageWhole(folder, result, whole, temporaries);
      }
      if (delay_us == 0) {
        EXPECT_LT(whole, kPages) << "a kill at the start finds the run at its start";
      } else {
        EXPECT_GE(whole, 1) << "the run was seen under way";
        EXPECT_LE(whole, kPages);
      }
      // The next run into the folders leaves no temporary file of the killed one.
      const Outcome later = CliRun(Words("--no-banner --save -r site")).In(folder.Path()).Run();
      EXPECT_EQ(later.exit_code, 0);
      for (const std::string& file : FilesBelow(folder / "site")) {
        EXPECT_FALSE(fs::path(file).filename().string().starts_with(kTemporaryPrefix))
            << file << " is left after a later run (" << temporaries << " after the kill)";
      }
    }
  }
}

}  // namespace

}  // namespace quillmark
