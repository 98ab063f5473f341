// Whole files and streams as bytes: every byte read back as it is, failures named, and the
// one write of a whole text.
#include "engine/file_bytes.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <unistd.h>
#endif

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

File Open(const std::string& name, const char* mode) {
  return File(std::fopen(name.c_str(), mode), &std::fclose);
}

TEST(ReadFileBytes, GivesEveryByteAsItIs) {
  TempFolder folder;
  const std::string bytes =
      AllByteValues() + "\r\n\n\r" + std::string(200000, 'x') + AllByteValues();
  WriteBytes(folder / "all.asp", bytes);
  EXPECT_EQ(ReadFileBytes(folder / "all.asp"), bytes);
  WriteBytes(folder / "empty.asp", "");
  EXPECT_EQ(ReadFileBytes(folder / "empty.asp"), "");
}

TEST(ReadFileBytes, FailsWithTheFileName) {
  TempFolder folder;
  const std::string missing = folder / "missing.asp";
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadFileBytes(missing)); }),
            "Cannot open file " + missing);
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadFileBytes(folder.Path().string())); }),
            "Cannot open file " + folder.Path().string());
}

TEST(ReadAllBytes, ReadsWhatTheStreamStillHolds) {
  TempFolder folder;
  const std::string bytes = AllByteValues() + std::string(300000, 'y') + AllByteValues();
  WriteBytes(folder / "page.asp", bytes);
  {
    const File file = Open(folder / "page.asp", "rb");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAllBytes(file.get()), bytes);
    EXPECT_EQ(ReadAllBytes(file.get()), "") << "nothing is left at the end";
  }
  {
    // A stream read part-way, as standard input may be: the rest, not the whole file.
    const File file = Open(folder / "page.asp", "rb");
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fseek(file.get(), 256, SEEK_SET), 0);
    EXPECT_EQ(ReadAllBytes(file.get()), bytes.substr(256));
  }
#ifndef _WIN32
  // A folder opens but cannot be read.
  const File folder_stream = Open(folder.Path().string(), "rb");
  ASSERT_TRUE(folder_stream);
  EXPECT_EQ(ReadAllBytes(folder_stream.get()), std::nullopt);
#endif
}

// Input past the limit is refused and read no further: a file by its size before any read,
// a stream that tells no size once it has given more than the limit.
TEST(ReadAllBytes, RefusesInputPastTheLimit) {
  TempFolder folder;
  WriteBytes(folder / "page.asp", std::string(5000, 'x'));
  EXPECT_EQ(ReadFileBytes(folder / "page.asp", 5000), std::string(5000, 'x')) << "at the limit";
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadFileBytes(folder / "page.asp", 4999)); }),
            folder / "page.asp" + " is too large (more than 4999 bytes)");
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadFileBytes(folder / "page.asp", 4096)); }),
            folder / "page.asp" + " is too large (more than 4 KiB)");
  // A file far larger than memory, most of it a hole: refused by its size, not read.
  const std::string huge = folder / "huge.asp";
  WriteBytes(huge, "");
  std::filesystem::resize_file(huge, kInputLimit + 1);
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadFileBytes(huge)); }),
            huge + " is too large (more than 1 GiB)");
#ifndef _WIN32
  // A pipe tells no size: once it has given more than the limit it is read no further, and
  // its writer, who would go on for 8 MiB, finds it closed.
  std::signal(SIGPIPE, SIG_IGN);
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  std::size_t written = 0;
  std::thread writer([&] {
    const std::string chunk(1 << 16, 'x');
    while (written < (8u << 20)) {
      const ssize_t put = ::write(ends[1], chunk.data(), chunk.size());
      if (put <= 0) break;
      written += static_cast<std::size_t>(put);
    }
    ::close(ends[1]);
  });
  File stream(::fdopen(ends[0], "rb"), &std::fclose);
  ASSERT_TRUE(stream);
  EXPECT_EQ(ErrorOf([&] { static_cast<void>(ReadAllBytes(stream.get(), "-", 1u << 20)); }),
            "- is too large (more than 1 MiB)");
  stream.reset();
  writer.join();
  EXPECT_LT(written, 2u << 20);
#endif
}

TEST(WriteAllBytes, WritesEveryByteOrSaysSo) {
  TempFolder folder;
  const std::string bytes = AllByteValues() + std::string(100000, 'z');
  {
    const File file = Open(folder / "out.asp", "wb");
    ASSERT_TRUE(file);
    EXPECT_TRUE(WriteAllBytes(file.get(), bytes));
    EXPECT_EQ(ReadBytes(folder / "out.asp"), bytes) << "flushed before it returns";
  }
#ifndef _WIN32
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  const File full = Open("/dev/full", "wb");
  ASSERT_TRUE(full);
  EXPECT_FALSE(WriteAllBytes(full.get(), "x"));
#endif
}

}  // namespace

}  // namespace quillmark
