// The working line list with its whole-text and file rules.
#include "engine/line_list.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "engine/error.h"
#include "engine/file_bytes.h"
#include "engine/line_cut.h"

namespace quillmark {

void TLineList::ThrowOutOfBounds(int i) {
  throw QuillmarkError("List index out of bounds (" + std::to_string(i) + ")");
}

void TLineList::CheckIndex(int i, int last) const {
  if (i < 0 || i > last) ThrowOutOfBounds(i);
}

std::string TLineList::Get(int i) const { return std::string(View(i)); }

TLineList::Span TLineList::Store(std::string_view s) {
  // `s` may be a view into our own buffer, which the append could move.
  const char* base = bytes_.data();
  if (!s.empty() && s.data() >= base && s.data() < base + bytes_.size()) {
    const std::size_t from = static_cast<std::size_t>(s.data() - base);
    const Span span{bytes_.size(), s.size()};
    bytes_.append(bytes_, from, s.size());
    return span;
  }
  const Span span{bytes_.size(), s.size()};
  bytes_.append(s);
  return span;
}

void TLineList::Put(int i, std::string_view s) {
  CheckIndex(i, Count() - 1);
  Span& span = spans_[static_cast<std::size_t>(i)];
  if (s.size() <= span.size) {
    // Shrinking or same size: overwrite in place (memmove, since `s` may overlap).
    if (!s.empty()) std::memmove(bytes_.data() + span.offset, s.data(), s.size());
    dead_bytes_ += span.size - s.size();
    span.size = s.size();
    return;
  }
  dead_bytes_ += span.size;
  const Span stored = Store(s);
  spans_[static_cast<std::size_t>(i)] = stored;
  if (dead_bytes_ > (1u << 16) && dead_bytes_ > bytes_.size() / 2) Compact();
}

void TLineList::Insert(int i, std::string_view s) {
  CheckIndex(i, Count());
  const Span stored = Store(s);
  spans_.insert(spans_.begin() + i, stored);
}

void TLineList::Add(std::string_view s) { spans_.push_back(Store(s)); }

void TLineList::Clear() {
  bytes_.clear();
  spans_.clear();
  dead_bytes_ = 0;
}

void TLineList::Compact() {
  // Room for every line to be replaced once more by a longer one, as the next pass over
  // the list does with most of them; pages that are never written cost nothing.
  std::string packed;
  packed.reserve(2 * (bytes_.size() - dead_bytes_));
  for (Span& span : spans_) {
    const std::size_t offset = packed.size();
    packed.append(bytes_, span.offset, span.size);
    span.offset = offset;
  }
  bytes_.swap(packed);
  dead_bytes_ = 0;
}

std::string TLineList::Text() const {
  std::string text;
  text.reserve(bytes_.size() - dead_bytes_ + 2 * spans_.size());
  for (const Span& span : spans_) {
    text.append(bytes_, span.offset, span.size);
    text.append("\r\n");
  }
  return text;
}

void TLineList::SetText(std::string_view text) {
  text = UpToNul(text);
  // `text` may view our own buffer (one of our lines), so the new bytes are copied out
  // before the old ones go.
  std::string bytes;
  bytes.reserve(2 * text.size());
  bytes.assign(text);
  Clear();
  bytes_.swap(bytes);
  const char* const begin = bytes_.data();
  ForEachTextLine(bytes_, [&](const TextLine& line) {
    spans_.push_back(Span{static_cast<std::size_t>(line.line.data() - begin), line.line.size()});
  });
}

void TLineList::LoadFile(const std::string& name) { SetText(ReadFileBytes(name)); }

void TLineList::SaveFile(const std::string& name) const {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(name.c_str(), "wb"),
                                                       &std::fclose);
  if (!file) throw QuillmarkError("Cannot create file " + name);
  const bool written = WriteAllBytes(file.get(), Text());
  if (std::fclose(file.release()) != 0 || !written) throw QuillmarkError("Stream write error");
}

}  // namespace quillmark
