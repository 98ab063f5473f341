// The working line list: an ordered list of 8-bit lines, indexed from 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark {

/// Lines in the order they were put in; equal lines allowed, never sorted. A line never
/// holds a NUL, a carriage return or a line feed.
///
/// The lines share one byte buffer, so a list of many short lines costs one allocation
/// rather than one per line.
class TLineList {
 public:
  /// Number of lines.
  [[nodiscard]] int Count() const { return static_cast<int>(spans_.size()); }

  /// Line `i`. Throws QuillmarkError "List index out of bounds (i)" outside 0 to Count - 1.
  [[nodiscard]] std::string Get(int i) const;

  /// Line `i` without a copy; valid only until the list next changes. Same bounds as Get.
  [[nodiscard]] std::string_view View(int i) const {
    // Inline: every stage reads every line through here.
    if (i < 0 || i >= Count()) ThrowOutOfBounds(i);
    const Span& span = spans_[static_cast<std::size_t>(i)];
    return {bytes_.data() + span.offset, span.size};
  }

  /// Replaces line `i`; same bounds as Get.
  void Put(int i, std::string_view s);

  /// Makes `s` line `i` and moves the following lines down; `i` may be 0 to Count.
  void Insert(int i, std::string_view s);

  /// Appends `s` as the last line.
  void Add(std::string_view s);

  /// Removes every line.
  void Clear();

  /// Every line followed by CR LF, the last one too; empty for an empty list.
  [[nodiscard]] std::string Text() const;

  /// Replaces the lines by `text` cut at each CR LF, lone CR and lone LF. A break at the
  /// very end starts no further line; a NUL ends the text.
  void SetText(std::string_view text);

  /// Reads the whole file and sets it as the text. Throws "Cannot open file NAME".
  void LoadFile(const std::string& name);

  /// Writes the text to a new file of that name, replacing an old one. Throws
  /// "Cannot create file NAME", or "Stream write error" when not every byte was written.
  void SaveFile(const std::string& name) const;

 private:
  struct Span {
    std::size_t offset;
    std::size_t size;
  };

  void CheckIndex(int i, int last) const;
  [[noreturn]] static void ThrowOutOfBounds(int i);
  Span Store(std::string_view s);
  void Compact();

  std::string bytes_;
  std::vector<Span> spans_;
  std::size_t dead_bytes_ = 0;  // bytes of lines that were replaced and are no longer used
};

}  // namespace quillmark
