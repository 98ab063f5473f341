// Diff headers' file names: made plain, then quoted where a byte of them would be misread.
#include "commands/diff_label.h"

#include <algorithm>
#include <cstdio>

namespace quillmark {

namespace {

// The name with "/" alone between its parts, and no part "." nor an empty one.
std::string PlainName(std::string_view name) {
  std::string plain;
  const bool absolute = name.starts_with('/');
  std::size_t at = 0;
  while (at <= name.size()) {
    std::size_t end = name.find('/', at);
#ifdef _WIN32
    end = std::min(end, name.find('\\', at));
#endif
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    if (!part.empty() && part != ".") {
      if (!plain.empty() || absolute) plain += '/';
      plain += part;
    }
    at = end + 1;
  }
  return plain.empty() ? std::string(name) : plain;
}

bool NeedsQuotes(std::string_view text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') return true;
  }
  return false;
}

std::string Quoted(std::string_view text) {
  std::string quoted = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\a':
        quoted += "\\a";
        continue;
      case '\b':
        quoted += "\\b";
        continue;
      case '\t':
        quoted += "\\t";
        continue;
      case '\n':
        quoted += "\\n";
        continue;
      case '\v':
        quoted += "\\v";
        continue;
      case '\f':
        quoted += "\\f";
        continue;
      case '\r':
        quoted += "\\r";
        continue;
      case '"':
        quoted += "\\\"";
        continue;
      case '\\':
        quoted += "\\\\";
        continue;
      default:
        break;
    }
    if (byte < 0x20 || byte >= 0x7F) {
      char octal[5];
      std::snprintf(octal, sizeof octal, "\\%03o", byte);
      quoted += octal;
    } else {
      quoted += c;
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string DiffLabel(std::string_view prefix, std::string_view name) {
  std::string plain = PlainName(name);
  // "a/" before an absolute name stands for its root, as git writes one.
  if (!prefix.empty() && plain.starts_with('/')) plain.erase(0, 1);
  const std::string label = std::string(prefix) + plain;
  if (NeedsQuotes(label)) return Quoted(label);
  // patch reads a name up to a blank unless a tab ends it, as git writes such names.
  return label.find(' ') == std::string::npos ? label : label + "\t";
}

std::string ListedName(std::string_view name) {
  const bool control = std::any_of(name.begin(), name.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7F;
  });
  return control || name.starts_with('"') ? Quoted(name) : std::string(name);
}

}  // namespace quillmark
