// What the structured rules see of a line: the constructs it opens, continues and closes,
// in the order they stand, and how the line itself begins.
#pragma once

#include <cstddef>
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
/// A "<% %>" block over several lines: pairs on a stack of its own, so that it neither
/// closes nor is closed by the statements inside it.
inline constexpr ConstructKind kBlock = 12;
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
  /// Pairs with nothing: the text's first event. Its `kind` holds how the conventions are
  /// set (ConventionBits); the pairing sets it to lift every line by the number of
  /// constructs that the text closes and another file opened.
  kLift,
  /// Pairs with nothing and moves no line: the author's margins show a convention on its
  /// line (`kind` VoteBits), for the convention of the event `opener` on the line before,
  /// which counts only when that event is matched.
  kVote,
  /// Pairs with nothing and moves no line: its line, whose first event is `opener`, gets a
  /// margin when a construct that counts encloses it. A convention comes out against the
  /// rules' own choice only where that leaves the text a margin somewhere: a text without
  /// any gets the rules' own choice.
  kWitness,
  /// Pairs with nothing: its line holds nothing but the "%>" that ends a script block, or
  /// the "<%" that begins one, with markup after and before it, and stands no deeper than the
  /// line before it (the code the block ends with) or after it (the code it begins with).
  /// The last event of its line. Settled once the text is paired: `matched` set, `kind` the
  /// level the line stands at most, as a step (signed) from the depth its line ends at.
  kAlignPrevious,
  kAlignNext,
};

/// What a kVote says, as bits of its `kind`.
enum VoteBits : std::uint8_t {
  kVoteIn = 1,  ///< its line stands one level in from the line before; else at its level
  /// Its two lines keep their bytes (a kept region): it counts even in a text without other
  /// margins, since no run moves them to agree with its choice.
  kVoteKept = 2,
};

/// What else the pairing needs to know of an event, as bits.
enum EventTrait : std::uint8_t {
  /// The opener or closer of a block container (a table, a cell, a division, a form, ...):
  /// when its pair is missing, it is taken to be in another file, as a header include opens
  /// what its footer closes.
  kTraitContainer = 1,
  /// Counts for a level only when the convention on the children of <head> and <body>
  /// comes out as one level in.
  kTraitBodyChildren = 2,
  /// Counts for a level only when the convention on the code inside multi-line blocks comes
  /// out as one level in.
  kTraitBlockCode = 4,
  /// Counts for a level only when the convention on the content of <script> and <style>
  /// comes out as one level in.
  kTraitScriptContent = 8,
  /// Counts for a level only when the convention on the children of <html> comes out as one
  /// level in.
  kTraitHtmlChildren = 16,
};

/// The traits of the events whose convention may come out flat.
inline constexpr std::uint8_t kConventionTraits =
    kTraitBodyChildren | kTraitBlockCode | kTraitScriptContent | kTraitHtmlChildren;

/// How the text's first event tells the pairing the conventions' settings: two bits each,
/// 0 auto, 1 one level in, 2 none.
enum ConventionBits : std::uint16_t {
  kBodyChildrenShift = 0,
  kBlockCodeShift = 2,
  kScriptContentShift = 6,
  /// A line outside kept regions has a margin: the votes count (a text without any margin
  /// shows no choice of its own).
  kTextHasMargins = 16,
  /// A line continues another: it gets a margin whatever the conventions.
  kTextContinues = 32,
  kHtmlChildrenShift = 8,
};

/// The bits of ConstructEvent::pops: a closer ends at most this many containers besides its
/// own construct's.
inline constexpr unsigned kPopsBits = 6;
inline constexpr unsigned kMostPops = (1u << kPopsBits) - 1;

/// One construct event of a line, in the order of the line.
struct ConstructEvent {
  ConstructKind kind = 0;
  ConstructRole role = ConstructRole::kOpen;
  /// Nothing but blanks, script brackets and other leading closers stand before it on its
  /// line: a closer here takes its line out to the level of its opener.
  bool leading : 1 = false;
  /// Set by matching: an opener whose closer was found, a closer or middle that found its
  /// opener (for a middle, one whose opener was then closed too).
  bool matched : 1 = false;
  /// Set by matching for a closer: the number of containers opened inside its construct and
  /// left open there that it ends too, as an outer closer ends what an include left open; for
  /// the opener of a row or a cell, matched or not, those it ends (the row or cell before it,
  /// whose end tag the author left out, and what is open inside that).
  std::uint8_t pops : kPopsBits = 0;
  /// EventTrait bits.
  std::uint8_t traits = 0;
  /// Set by matching for closers and middles: the index of the opener's event; for an opener
  /// that an outer closer ends, that closer's. For kLift: the number of levels.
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

/// Where a construct's text begins: a column of a line (0-based, in bytes, the margin
/// counted), and how many lines before the one its event is on.
struct EventPlace {
  std::uint32_t column = 0;
  std::uint32_t lines_back = 0;

  bool operator==(const EventPlace&) const = default;
};

/// A fault of a page that the scan sees where it stands, and no pairing would find.
enum class FaultKind : std::uint8_t {
  kBlockInBlock,    ///< a "<%" inside an open "<% %>": its "%>" is missing
  kScriptInScript,  ///< a "<script" tag inside script content: its "</script>" is missing
};

/// One fault, where it stands: a line of the text (0-based) and a column of it (0-based, in
/// bytes, the margin counted).
struct ScanFault {
  FaultKind kind = FaultKind::kBlockInBlock;
  std::size_t line = 0;
  std::uint32_t column = 0;

  bool operator==(const ScanFault&) const = default;
};

/// Where a line's scanners put its events: they learn from it whether anything that is not
/// a closer stands before a construct on the line, and which families nest at all.
struct EventSink {
  std::vector<ConstructEvent>* events = nullptr;
  bool script_nests = true;  ///< VBScript constructs give events
  bool html_nests = true;    ///< elements and braces give events
  bool content = false;      ///< something other than a closer already stands on the line
  /// When set, each event's place, at the event's index (the report of unmatched
  /// constructs); the scanners then keep `place` up to date, else they leave it alone, so
  /// that a scan for the margins carries nothing of places in its state.
  std::vector<EventPlace>* places = nullptr;
  const char* line = nullptr;  ///< the line being scanned, margin included, when places are
  EventPlace place;            ///< where the next event's construct begins
  /// When set (with places), the faults the scan sees, told at line `line_index`.
  std::vector<ScanFault>* faults = nullptr;
  std::size_t line_index = 0;  ///< the line being scanned, as the caller counts lines

  /// A fault at `where` on the line being scanned, when faults are kept.
  void Fault(FaultKind kind, const char* where) const {
    if (faults != nullptr) faults->push_back({kind, line_index, PlaceOf(where).column});
  }

  /// The place of the byte at `where` on the line being scanned.
  [[nodiscard]] EventPlace PlaceOf(const char* where) const {
    return {static_cast<std::uint32_t>(where - line), 0};
  }

  /// An opener counts as content for what follows it, whether its family nests or not.
  void Emit(ConstructKind kind, ConstructRole role, std::uint8_t traits = 0) {
    const bool leading = !content;
    if (role == ConstructRole::kOpen) content = true;
    if ((kind & kHtmlStack) != 0 ? !html_nests : !script_nests) return;
    ConstructEvent event;
    event.kind = kind;
    event.role = role;
    event.leading = leading;
    event.traits = traits;
    events->push_back(event);
    if (places != nullptr) {
      places->resize(events->size() - 1);
      places->push_back(place);
    }
  }
};

}  // namespace quillmark
