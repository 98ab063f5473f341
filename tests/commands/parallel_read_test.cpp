// Long regular files read in stretches on several threads: every byte in its place, from
// wherever a stream stands, and a file that changes while it is read an error that names
// it, never a crash or a mix of old and new bytes.
#include "commands/parallel_read.h"
#include "engine/text_bytes.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "engine/error.h"
#include "tests/commands/temp_folder.h"

namespace quillmark {

namespace {

// `bytes` bytes in which every stretch differs from every other: a byte out of place shows.
std::string Numbered(std::size_t bytes) {
  std::string text;
  text.reserve(bytes + 16);
  for (std::size_t i = 0; text.size() < bytes; ++i) text += std::to_string(i) + "\r\n";
  text.resize(bytes);
  return text;
}

}  // namespace

TEST(ReadFileOnThreads, EveryByteInItsPlaceForEveryNumberOfThreads) {
  const TempFolder folder;
  struct Case {
    const char* name;
    std::size_t bytes;
  };
  const Case cases[] = {
      {"empty", 0},
      {"shorter than a thread pays for", 1000},
      {"a few stretches, the last one longer", (std::size_t{5} << 20) + 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string text = Numbered(c.bytes);
    WriteBytes(folder / "page.asp", text);
    for (const unsigned threads : {1u, 2u, 3u, 16u}) {
      EXPECT_EQ(ReadFileOnThreads(folder / "page.asp", threads, WordMark).View(), text)
          << threads << " threads";
    }
  }
}

// What the reading threads find in their stretches is what a look at the whole text finds:
// a NUL or a word mark in the first, a middle or the last stretch, or none.
TEST(ReadFileOnThreads, TheBytesLookedAtAsTheyAreReadTellWhatTheWholeTextTells) {
  const TempFolder folder;
  const std::size_t size = (std::size_t{5} << 20) + 7;
  struct Case {
    const char* name;
    std::size_t at;  // where the byte is put
    char byte;
  };
  const Case cases[] = {
      {"neither", 0, '1'},
      {"a NUL in the first stretch", 10, '\0'},
      {"a NUL in a middle stretch", size / 2, '\0'},
      {"a NUL at the very end", size - 1, '\0'},
      {"a word mark in the first stretch", 10, WordMark},
      {"a word mark in a middle stretch", size / 2, WordMark},
      {"a word mark at the very end", size - 1, WordMark},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string text = Numbered(size);
    text[c.at] = c.byte;
    WriteBytes(folder / "page.asp", text);
    const TextBytes whole = LookAtBytes(text, nullptr, WordMark);
    for (const unsigned threads : {1u, 3u, 16u}) {
      SCOPED_TRACE(threads);
      const FileText read = ReadFileOnThreads(folder / "page.asp", threads, WordMark);
      EXPECT_EQ(read.HoldsNul(), text.find('\0') != std::string::npos);
      const TextBytes looked = read.Looked();
      EXPECT_EQ(looked.text, whole.text);
      EXPECT_EQ(looked.marked, whole.marked);
    }
  }
}

TEST(ReadFileOnThreads, AMissingFileCannotBeOpened) {
  const TempFolder folder;
  const std::string name = folder / "none.asp";
  try {
    static_cast<void>(ReadFileOnThreads(name, 4, WordMark));
    ADD_FAILURE() << "no error";
  } catch (const QuillmarkError& error) {
    EXPECT_STREQ(error.what(), ("Cannot open file " + name).c_str());
  }
}

#ifndef _WIN32
TEST(ReadRegularStream, FromWhereTheStreamStands) {
  const TempFolder folder;
  const std::string text = Numbered(std::size_t{4} << 20);
  WriteBytes(folder / "page.asp", text);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(
      std::fopen((folder / "page.asp").c_str(), "rb"), &std::fclose);
  ASSERT_NE(::lseek(::fileno(file.get()), 1000, SEEK_SET), -1);
  const std::optional<FileText> read = ReadRegularStream(file.get(), "standard input", 4, WordMark);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->View(), std::string_view(text).substr(1000));
  EXPECT_EQ(std::fgetc(file.get()), EOF) << "the stream stands at its end";
}

TEST(ReadRegularStream, APipeIsLeftToTheStreamsOwnRead) {
  int ends[2];
  ASSERT_EQ(::pipe(ends), 0);
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(::fdopen(ends[0], "rb"), &std::fclose);
  ::close(ends[1]);
  EXPECT_FALSE(ReadRegularStream(file.get(), "standard input", 4, WordMark).has_value());
}

TEST(ReadFileOnThreads, AFileChangedWhileReadIsAnErrorOrReadWhole) {
  // Another program cuts the file short and writes it again, over and over: each read
  // gives the whole text or says the file changed, and never a mix.
  const TempFolder folder;
  const std::string name = folder / "page.asp";
  const std::string text = Numbered(std::size_t{8} << 20);
  WriteBytes(name, text);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    const int descriptor = ::open(name.c_str(), O_WRONLY);
    for (std::size_t round = 0; !done; ++round) {
      const std::size_t size = round % 2 == 0 ? text.size() / 3 : text.size();
      if (::ftruncate(descriptor, static_cast<off_t>(size)) != 0) break;
      if (::pwrite(descriptor, text.data(), size, 0) != static_cast<ssize_t>(size)) break;
    }
    ::close(descriptor);
  });
  int changed = 0;
  for (int i = 0; i < 2000 && changed == 0; ++i) {
    try {
      const FileText read = ReadFileOnThreads(name, 4, WordMark);
      const std::string_view bytes = read.View();
      EXPECT_EQ(bytes, std::string_view(text).substr(0, bytes.size()));
    } catch (const QuillmarkError& error) {
      EXPECT_STREQ(error.what(), (name + " changed while it was read").c_str());
      ++changed;
    }
  }
  done = true;
  writer.join();
  EXPECT_GT(changed, 0) << "the file never changed while it was read";
}
#endif

}  // namespace quillmark
