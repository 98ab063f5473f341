// The one exception type of Quillmark: it carries the message the user sees.
#pragma once

#include <stdexcept>
#include <string>

/// An error that ends the running command; `what()` is the message shown to the user.
class QuillmarkError : public std::runtime_error {
 public:
  explicit QuillmarkError(const std::string& message) : std::runtime_error(message) {}
};
