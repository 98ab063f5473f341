// The encoding rules for Qt's strings: QString holds UTF-16 code units, as the rules do.
#pragma once

#include <string_view>
#include <utility>

#include <QString>

#include "commands/encoding.h"

namespace quillmark {

/// The code units of `text`, not copied; valid while `text` is neither changed nor gone.
[[nodiscard]] inline std::u16string_view Utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

/// The characters of some bytes as a QString, and the encoding they were read in.
struct DecodedString {
  QString text;
  TextEncoding encoding;
};

/// Decode (`bytes` as `encoding` shows them) straight into a QString, code unit for code
/// unit. (QString::fromUtf16 would take a leading U+FEFF or U+FFFE for a byte-order mark and
/// drop it or swap every unit's bytes.)
[[nodiscard]] inline DecodedString DecodeToQString(std::string_view bytes, TextEncoding encoding) {
  QString text(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
  const DecodedSize decoded = DecodeInto(bytes, encoding, reinterpret_cast<char16_t*>(text.data()));
  text.truncate(static_cast<qsizetype>(decoded.size));
  return {std::move(text), decoded.encoding};
}

/// `bytes` shown the way a file's bytes are shown (DecodeShown): for messages and status
/// texts.
[[nodiscard]] inline QString ShownString(std::string_view bytes) {
  return DecodeToQString(bytes, FileEncoding(bytes)).text;
}

}  // namespace quillmark
