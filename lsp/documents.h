// The documents the client has open: their text as the client holds it, kept in step with
// each change it sends.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/positions.h"

namespace quillmark {

/// One change of a document: its whole text, or the bytes between two positions replaced.
struct DocumentChange {
  std::optional<Position> start;  ///< none: `text` is the whole new text
  Position end;
  std::string text;
};

/// The open documents, by URI.
class OpenDocuments {
 public:
  /// Opens `uri` with `text`; a document open under that URI already is replaced.
  void Open(const std::string& uri, std::string text, std::int64_t version);

  /// Applies `changes` to `uri` in order, each to the text the one before left, positions
  /// counted in `encoding`. False, and the document as it was, when it is not open or a
  /// change begins or ends past the text's end (a start after its end is one too).
  bool Change(const std::string& uri, const std::vector<DocumentChange>& changes,
              std::int64_t version, PositionEncoding encoding);

  /// Forgets `uri`; false when it was not open.
  bool Close(const std::string& uri);

  /// The text of `uri`; null when it is not open. Valid until the next change of the set.
  [[nodiscard]] const std::string* Text(const std::string& uri) const;

 private:
  struct Document {
    std::string text;
    std::int64_t version = 0;
  };
  std::map<std::string, Document> open_;
};

}  // namespace quillmark
