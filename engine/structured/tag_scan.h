// What the page scanner's parts share of element names: the characters of a name, an
// element's kind from its name, and where the closing tag of a raw element stands.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "engine/structured/construct.h"
#include "engine/structured/scan_chars.h"

namespace quillmark::tag_scan {

/// A character of a tag or attribute name.
[[nodiscard]] constexpr bool IsNameChar(char c) {
  return scan_chars::IsLetter(c) || scan_chars::IsDigit(c) || c == '-' || c == ':' || c == '_' ||
         c == '.';
}

inline constexpr std::uint32_t kHashStart = 2166136261u;

/// One step of FNV-1a over a lower-case name.
[[nodiscard]] constexpr std::uint32_t HashStep(std::uint32_t hash, char lower) {
  return (hash ^ static_cast<unsigned char>(lower)) * 16777619u;
}

/// An element's kind from the hash of its lower-case name; never the kind of a brace.
[[nodiscard]] constexpr ConstructKind ElementKind(std::uint32_t hash) {
  const ConstructKind kind = hash | kHtmlStack;
  return kind == construct::kBrace ? kind ^ 2u : kind;
}

/// An element's kind from its lower-case name.
[[nodiscard]] constexpr ConstructKind ElementKind(std::string_view lower) {
  std::uint32_t hash = kHashStart;
  for (const char c : lower) hash = HashStep(hash, c);
  return ElementKind(hash);
}

inline constexpr ConstructKind kScriptKind = ElementKind("script");
inline constexpr ConstructKind kStyleKind = ElementKind("style");
inline constexpr ConstructKind kPreKind = ElementKind("pre");
inline constexpr ConstructKind kTextareaKind = ElementKind("textarea");

/// Whether a closing tag of `name` (lower case) starts at `at` of `line`.
[[nodiscard]] bool ClosingTagAt(std::string_view line, std::size_t at, std::string_view name);

}  // namespace quillmark::tag_scan
