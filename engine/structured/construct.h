// What the structured rules see of a line: the constructs it opens, continues and closes,
// in the order they stand, and how the line itself begins.
#pragma once

#include <cstdint>
#include <vector>

namespace quillmark {

/// What a construct is. Script constructs have small fixed values; an HTML element is its
/// lower-case tag name hashed, with `kHtmlStack` set. The two families nest apart, so that
/// script blocks and elements that cross each other's edges cannot undo one another.
using ConstructKind = std::uint32_t;

inline constexpr ConstructKind kHtmlStack = 0x80000000u;

namespace construct {
inline constexpr ConstructKind kIf = 1;
inline constexpr ConstructKind kFor = 2;
inline constexpr ConstructKind kDo = 3;
inline constexpr ConstructKind kWhile = 4;
inline constexpr ConstructKind kSelect = 5;
inline constexpr ConstructKind kCaseArm = 6;  ///< from one Case line to the next
inline constexpr ConstructKind kSub = 7;
inline constexpr ConstructKind kFunction = 8;
inline constexpr ConstructKind kProperty = 9;
inline constexpr ConstructKind kClass = 10;
inline constexpr ConstructKind kWith = 11;
/// A `{ }` pair in client-side script or a style sheet; nests with the elements.
inline constexpr ConstructKind kBrace = kHtmlStack | 1u;
}  // namespace construct

/// The part an event plays in its construct.
enum class ConstructRole : std::uint8_t {
  kOpen,
  /// Ends the nearest open construct of its kind; constructs opened inside it and still
  /// open never close.
  kClose,
  /// Stands between an opener and its closer (Else, ElseIf) and belongs to the nearest open
  /// construct of its kind.
  kMiddle,
  /// Ends a Case arm, but only one of the innermost open Select: a nested Select's first
  /// Case must not end an arm of the outer one.
  kArmClose,
};

/// One construct event of a line, in the order of the line.
struct ConstructEvent {
  ConstructKind kind = 0;
  ConstructRole role = ConstructRole::kOpen;
  /// Nothing but blanks, script brackets and other leading closers stand before it on its
  /// line: a closer here takes its line out to the level of its opener.
  bool leading = false;
  /// Set by matching: an opener whose closer was found, a closer or middle that found its
  /// opener (for a middle, one whose opener was then closed too).
  bool matched = false;
  /// Set by matching for middles: the index of the opener's event.
  std::int32_t opener = -1;
};

/// How a line begins, as far as its margin goes.
enum LineStart : std::uint8_t {
  kLineCode = 0,
  /// Inside `<pre>`, `<textarea>`, an HTML comment, a quoted attribute value or a template
  /// string: the margin is content and the line keeps every byte.
  kLineVerbatim = 1,
  /// Continues a script statement (after " _") or an HTML tag: one level deeper.
  kLineContinued = 2,
};

/// Where a line's scanners put its events: they learn from it whether anything that is not
/// a closer stands before a construct on the line, and which families nest at all.
struct EventSink {
  std::vector<ConstructEvent>* events = nullptr;
  bool script_nests = true;  ///< VBScript constructs give events
  bool html_nests = true;    ///< elements and braces give events
  bool content = false;      ///< something other than a closer already stands on the line

  /// An opener counts as content for what follows it, whether its family nests or not.
  void Emit(ConstructKind kind, ConstructRole role) {
    const bool leading = !content;
    if (role == ConstructRole::kOpen) content = true;
    if ((kind & kHtmlStack) != 0 ? !html_nests : !script_nests) return;
    ConstructEvent event;
    event.kind = kind;
    event.role = role;
    event.leading = leading;
    events->push_back(event);
  }
};

}  // namespace quillmark
