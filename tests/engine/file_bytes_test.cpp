// Whole files and streams as bytes: every byte read back as it is, failures named, and the
// one write of a whole text.
#include "engine/file_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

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
