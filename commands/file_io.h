// Writing a file so that it is never left half-written. Files are read whole with
// engine/file_bytes.h's ReadFileBytes.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/text_run.h"

namespace quillmark {

/// Writes `bytes` to `name` through a temporary file in the same folder, flushed, checked and
/// renamed over the old file; on any failure the temporary file is gone and an old file stays
/// as it was. Throws "Cannot create file NAME" or "Stream write error".
///
/// An old file that the user may not write is left alone ("Cannot create file NAME"). The new
/// file takes the old file's permission bits; a new name gets 0666 less the umask.
/// The temporary file's name begins with `kTemporaryPrefix` and ends in ".tmp".
void WriteFileAtomically(const std::string& name, std::string_view bytes);

/// WriteFileAtomically for bytes that come in pieces: a file that takes its place under its
/// name only at Commit, so that a run that fails part-way leaves the old file as it was and
/// no temporary file behind. The same errors, each when the step that meets it runs.
class ReplacingFile final : public ByteSink {
 public:
  /// Refuses a target the user may not write, then makes the temporary file.
  explicit ReplacingFile(const std::string& name);
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  /// Removes the temporary file unless Commit renamed it.
  ~ReplacingFile() override;

  void Write(std::string_view bytes) override;

  /// Flushes and checks the bytes, then renames the file over the target.
  void Commit();

 private:
  class Temporary;
  std::string name_;
  std::unique_ptr<Temporary> temporary_;
};

/// What the file-name part of every temporary file begins with.
inline constexpr std::string_view kTemporaryPrefix = ".quillmark-";

}  // namespace quillmark
