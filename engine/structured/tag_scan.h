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

/// An element that holds a block of a page, as pairing and the report of unmatched
/// constructs both know it.
struct BlockElement {
  std::string_view name;  ///< lower case
  /// Authors close it, and its opener and closer an include may leave to another file.
  bool container = false;
  /// HTML lets an author leave its end tag out: only a closer alone is a fault.
  bool end_optional = false;
  /// Its children stand one level in only when that convention says so (head, body).
  bool body_children = false;
  /// Its content stands one level in only when that convention says so (script, style).
  bool script_content = false;
  /// Its children stand one level in only when that convention says so (html).
  bool html_children = false;
};

/// The block elements: the containers, and the raw elements, which are no container but
/// whose opener and closer must both be there. Not those authors leave open on purpose (p,
/// li, option) nor inline ones.
inline constexpr BlockElement kBlockElements[] = {{"table", true},
                                                  {"thead", true, true},
                                                  {"tbody", true, true},
                                                  {"tfoot", true, true},
                                                  {"tr", true, true},
                                                  {"td", true, true},
                                                  {"th", true, true},
                                                  {"div", true},
                                                  {"form", true},
                                                  {"ul", true},
                                                  {"ol", true},
                                                  {"dl", true},
                                                  {"select", true},
                                                  {"fieldset", true},
                                                  {"center", true},
                                                  {"blockquote", true},
                                                  {"body", true, true, true},
                                                  {"head", true, true, true},
                                                  {"frameset", true},
                                                  {"noscript", true},
                                                  {"nav", true},
                                                  {"section", true},
                                                  {"article", true},
                                                  {"aside", true},
                                                  {"header", true},
                                                  {"footer", true},
                                                  {"main", true},
                                                  {"menu", true},
                                                  {"map", true},
                                                  {"object", true},
                                                  {"script", false, false, false, true},
                                                  {"style", false, false, false, true},
                                                  {"html", true, true, false, false, true},
                                                  {"pre"},
                                                  {"textarea"}};

/// The block element of the lower-case name `name`; null for any other element.
[[nodiscard]] const BlockElement* BlockElementNamed(std::string_view name);

/// The event traits of an element of kind `kind` (EventTrait bits).
[[nodiscard]] std::uint8_t TraitsOf(ConstructKind kind);

/// Whether an opening tag of `name` (lower case) starts at `at` of `line`.
[[nodiscard]] bool OpeningTagAt(std::string_view line, std::size_t at, std::string_view name);

/// Whether a closing tag of `name` (lower case) starts at `at` of `line`.
[[nodiscard]] bool ClosingTagAt(std::string_view line, std::size_t at, std::string_view name);

}  // namespace quillmark::tag_scan
