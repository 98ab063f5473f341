// A long regular file read in stretches by several threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_bytes.h"
#include "engine/line_cut.h"
#include "engine/text.h"
#include "engine/text_bytes.h"

namespace quillmark {

/// The bytes of a file, as they were read.
class FileText {
 public:
  FileText() = default;
  /// `holds_nul` and `marked` say whether the `size` bytes at `bytes` hold a NUL and the
  /// byte `marked_byte` they were read for.
  FileText(std::unique_ptr<char[]> bytes, std::size_t size, bool holds_nul, char marked_byte,
           bool marked)
      : bytes_(std::move(bytes)),
        size_(size),
        holds_nul_(holds_nul),
        marked_byte_(marked_byte),
        marked_(marked) {}
  /// The bytes read whole, for `marked_byte` (0: for none).
  FileText(std::string bytes, char marked_byte)
      : whole_(std::move(bytes)),
        holds_nul_(whole_.find('\0') != std::string::npos),
        marked_byte_(marked_byte),
        marked_(marked_byte != '\0' && whole_.find(marked_byte) != std::string::npos) {}
  [[nodiscard]] std::string_view View() const {
    return bytes_ ? std::string_view(bytes_.get(), size_) : std::string_view(whole_);
  }
  /// True when the bytes hold a NUL, found as they were read.
  [[nodiscard]] bool HoldsNul() const { return holds_nul_; }
  /// What LookAtBytes gives for the bytes and the byte they were read for, from what was
  /// found as they were read.
  [[nodiscard]] TextBytes Looked() const {
    return holds_nul_ ? LookAtBytes(View(), nullptr, marked_byte_) : TextBytes{View(), marked_};
  }

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t size_ = 0;
  std::string whole_;
  bool holds_nul_ = false;
  char marked_byte_ = 0;
  bool marked_ = false;
};

/// The bytes of the open file `descriptor` from `offset` to its end, read by up to
/// `threads` threads each its own stretch (pread) and looked at for a NUL and `marked_byte`
/// (RuleSetTraits::marked_byte of the rules that are to run over them), when it is a
/// regular file long enough to pay for them; nothing when it is not, or holds more than `limit`
/// bytes (then read it as any stream, which refuses it). Throws QuillmarkError "Cannot open file
/// NAME" when a read fails, and "NAME changed while it was read" when it ends early, grows or is
/// written to meanwhile.
[[nodiscard]] std::optional<FileText> ReadRegularFile(int descriptor, std::uintmax_t offset,
                                                      std::string_view name, unsigned threads,
                                                      char marked_byte,
                                                      std::uintmax_t limit = kInputLimit);

/// ReadRegularFile of `stream` from where it stands, which must not have been read from
/// yet (standard input as the program starts).
[[nodiscard]] std::optional<FileText> ReadRegularStream(std::FILE* stream, std::string_view name,
                                                        unsigned threads, char marked_byte,
                                                        std::uintmax_t limit = kInputLimit);

/// The bytes of the open file `descriptor` from where it stands, read as a stream through a
/// copy of it (`descriptor` stays open). Throws "Cannot open file NAME", and ReadAllBytes'
/// error past `limit`.
[[nodiscard]] std::string ReadOnFrom(int descriptor, const std::string& name,
                                     std::uintmax_t limit = kInputLimit);

/// The bytes of the open file `descriptor` from its start, called `name` in messages:
/// ReadRegularFile where it pays, else read on from the same descriptor as a stream, since a
/// FIFO or a device gives its bytes to one open only. Leaves `descriptor` open. Throws
/// "Cannot open file NAME" and what ReadRegularFile throws.
[[nodiscard]] FileText ReadOpenFile(int descriptor, const std::string& name, unsigned threads,
                                    char marked_byte, std::uintmax_t limit = kInputLimit);

/// ReadRegularFile of the file `name` from its start, or its bytes read whole by
/// ReadFileBytes when it is no regular file or too short; the same errors.
[[nodiscard]] FileText ReadFileOnThreads(const std::string& name, unsigned threads,
                                         char marked_byte, std::uintmax_t limit = kInputLimit);

}  // namespace quillmark
