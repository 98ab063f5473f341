// The one exception type of Quillmark: it carries the message the user sees.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

namespace quillmark {

/// An error that ends the running command; `what()` is the message shown to the user.
class QuillmarkError : public std::runtime_error {
 public:
  explicit QuillmarkError(const std::string& message) : std::runtime_error(message) {}
};

/// The text to show for `error`: its own message, or "Out of memory" where the library's
/// would only name its type.
[[nodiscard]] inline std::string MessageOf(const std::exception& error) {
  if (dynamic_cast<const std::bad_alloc*>(&error) != nullptr) return "Out of memory";
  return error.what();
}

}  // namespace quillmark
