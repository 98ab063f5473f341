// VBScript statements, word by word: which construct a statement opens, continues or
// closes. Strings and comments hide their words; a statement may run over several pieces of
// code (" _" at a line's end) and several statements share a line (":").
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/structured/construct.h"

namespace quillmark {

/// Where a statement's words have got to.
enum class VbPhase : std::uint8_t {
  kStart,        ///< no word yet
  kSkip,         ///< nothing more it can open or close
  kEnd,          ///< after End
  kIfCondition,  ///< If, before Then
  kIfThen,       ///< If ... Then with nothing after it yet: a block If if it stays so
  kOneLineIf,    ///< something after Then: the If is whole on its line
  kElseIf,       ///< ElseIf, before Then
  kSelect,       ///< after Select
  kModifier,     ///< after Public, Private or Default
  kProperty,     ///< after Property
  kNext,         ///< after Next: every comma closes one more For
};

/// How far the current statement has got; carried from one piece of code to the next.
struct VbState {
  VbPhase phase = VbPhase::kStart;  ///< which words the statement has shown so far
  bool continued = false;           ///< the last piece ended in " _": the statement goes on
  ConstructKind pending = 0;        ///< opener to report when the statement ends (0: none)
  /// Where the statement's constructs begin (its first word, or the word after an Else);
  /// kept only while the sink takes places.
  EventPlace place;

  bool operator==(const VbState&) const = default;
};

/// Scans one piece of VBScript (never holding a script closer) and reports the constructs
/// of the statements that end in it. A comment ends the piece's code.
void ScanVbCode(std::string_view code, VbState& state, EventSink& sink);

/// The script block ended (at "%>" or "</script"): so does its statement, continued or not.
void EndVbBlock(VbState& state, EventSink& sink);

/// The line ended inside script: the statement ends unless the line ended in " _".
void EndVbLine(VbState& state, EventSink& sink);

}  // namespace quillmark
