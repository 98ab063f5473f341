// Whole files and streams as bytes: the one read loop of the files the program reads and of
// standard input, and the one write of a whole text to a stream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

/// The most bytes the program reads of one file or of standard input: far beyond any page
/// and beyond what the editor holds, and within what memory can bear for a few files at
/// once, since a text is held whole while it is beautified.
inline constexpr std::uintmax_t kInputLimit = std::uintmax_t{1} << 30;

/// Every byte `stream` still holds, read in chunks up to its end; none when a read fails (a
/// folder opens but cannot be read). A regular file's size is reserved first, so that its
/// bytes take one allocation. Past `limit` bytes it reads no further and throws
/// QuillmarkError "NAME is too large (more than 1 GiB)", with `name` and the limit; a
/// regular file that is too large is refused before any read.
[[nodiscard]] std::optional<std::string> ReadAllBytes(std::FILE* stream,
                                                      std::string_view name = "standard input",
                                                      std::uintmax_t limit = kInputLimit);

/// The whole file, bytes as they are. Throws QuillmarkError "Cannot open file NAME" when it
/// cannot be opened or read, and ReadAllBytes' error past `limit`.
[[nodiscard]] std::string ReadFileBytes(const std::string& name,
                                        std::uintmax_t limit = kInputLimit);

/// Writes every byte of `bytes` to `stream` and flushes it; false when not every byte got
/// there.
[[nodiscard]] bool WriteAllBytes(std::FILE* stream, std::string_view bytes);

}  // namespace quillmark
