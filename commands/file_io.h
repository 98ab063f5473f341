// Writing a file so that it is never left half-written. Files are read whole with
// engine/file_bytes.h's ReadFileBytes.
#pragma once

#include <string>
#include <string_view>

namespace quillmark {

/// Writes `bytes` to `name` through a temporary file in the same folder, flushed, checked and
/// renamed over the old file; on any failure the temporary file is gone and an old file stays
/// as it was. Throws "Cannot create file NAME" or "Stream write error".
///
/// An old file that the user may not write is left alone ("Cannot create file NAME"). The new
/// file takes the old file's permission bits; a new name gets 0666 less the umask.
/// The temporary file's name begins with `kTemporaryPrefix` and ends in ".tmp".
void WriteFileAtomically(const std::string& name, std::string_view bytes);

/// What the file-name part of every temporary file begins with.
inline constexpr std::string_view kTemporaryPrefix = ".quillmark-";

}  // namespace quillmark
