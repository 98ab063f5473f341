// The encoding rules for Qt's strings: QString holds UTF-16 code units, as the rules do.
#pragma once

#include <string_view>

#include <QString>

#include "commands/encoding.h"

namespace quillmark {

/// The code units of `text`, not copied; valid while `text` is neither changed nor gone.
[[nodiscard]] inline std::u16string_view Utf16Of(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

/// `text` as a QString.
[[nodiscard]] inline QString ToQString(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

/// `bytes` shown the way a file's bytes are shown (DecodeShown): for messages and status
/// texts.
[[nodiscard]] inline QString ShownString(std::string_view bytes) {
  return ToQString(DecodeShown(bytes));
}

}  // namespace quillmark
