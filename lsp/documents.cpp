// Open documents and their changes.
#include "lsp/documents.h"

#include <utility>

namespace quillmark {

void OpenDocuments::Open(const std::string& uri, std::string text, std::int64_t version) {
  open_[uri] = Document{std::move(text), version};
}

bool OpenDocuments::Change(const std::string& uri, const std::vector<DocumentChange>& changes,
                           std::int64_t version, PositionEncoding encoding) {
  const auto found = open_.find(uri);
  if (found == open_.end()) return false;
  std::string text = found->second.text;
  for (const DocumentChange& change : changes) {
    if (!change.start) {
      text = change.text;
      continue;
    }
    const std::vector<std::size_t> starts = LineStarts(text);
    const std::optional<std::size_t> from = OffsetOf(text, starts, *change.start, encoding);
    const std::optional<std::size_t> to = OffsetOf(text, starts, change.end, encoding);
    if (!from || !to || *from > *to) return false;
    text.replace(*from, *to - *from, change.text);
  }
  found->second = Document{std::move(text), version};
  return true;
}

bool OpenDocuments::Close(const std::string& uri) { return open_.erase(uri) > 0; }

const std::string* OpenDocuments::Text(const std::string& uri) const {
  const auto found = open_.find(uri);
  return found == open_.end() ? nullptr : &found->second.text;
}

}  // namespace quillmark
