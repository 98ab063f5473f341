// The name a batch file's result is saved under, and the pieces of a path it is made of.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// True for a character that ends a path's folder part: "\", "/" and ":" on Windows, "/"
/// elsewhere.
[[nodiscard]] bool IsPathSeparator(char c);

/// The folder part of `path`: everything up to and including its last separator; empty when
/// it has none.
[[nodiscard]] std::string FolderPart(std::string_view path);

/// The file-name part of `path` (after the last separator).
[[nodiscard]] std::string FileNamePart(std::string_view path);

/// The folder part of `source`, "beautified ", then its file-name part. Never equals `source`.
[[nodiscard]] std::string TargetName(std::string_view source);

/// What every target's file-name part begins with.
inline constexpr std::string_view kTargetPrefix = "beautified ";

}  // namespace quillmark
