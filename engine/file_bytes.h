// Whole files and streams as bytes: the one read loop of the files the program reads and of
// standard input, and the one write of a whole text to a stream.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark {

/// Every byte `stream` still holds, read in chunks up to its end; none when a read fails (a
/// folder opens but cannot be read). A regular file's size is reserved first, so that its
/// bytes take one allocation.
[[nodiscard]] std::optional<std::string> ReadAllBytes(std::FILE* stream);

/// The whole file, bytes as they are. Throws QuillmarkError "Cannot open file NAME" when it
/// cannot be opened or read.
[[nodiscard]] std::string ReadFileBytes(const std::string& name);

/// Writes every byte of `bytes` to `stream` and flushes it; false when not every byte got
/// there.
[[nodiscard]] bool WriteAllBytes(std::FILE* stream, std::string_view bytes);

}  // namespace quillmark
