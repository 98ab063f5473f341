// The VBScript statement scanner.
#include "engine/structured/vbscript_scan.h"

#include <array>
#include <cstddef>

#include "engine/structured/scan_chars.h"

namespace quillmark {

namespace {

using enum VbPhase;

enum Word : std::uint8_t {
  kOther,
  kIf,
  kThen,
  kElse,
  kElseIfWord,
  kEndWord,
  kEndIf,
  kFor,
  kNextWord,
  kDo,
  kLoop,
  kWhile,
  kWend,
  kSelectWord,
  kCase,
  kSub,
  kFunction,
  kPropertyWord,
  kGet,
  kLet,
  kSet,
  kClass,
  kWith,
  kPublic,
  kPrivate,
  kDefault,
  kRem,
  kWordCount,
};

using scan_chars::IsBlank;
using scan_chars::IsLetter;
using scan_chars::PackLower;

bool IsWordChar(char c) { return IsLetter(c) || scan_chars::IsDigit(c) || c == '_'; }

// A keyword is found by one comparison of its packed letters instead of a string compare per
// entry.
Word Classify(std::string_view word) {
  if (word.size() > scan_chars::kLongestPacked) return kOther;
  switch (PackLower(word)) {
    case PackLower("if"):
      return kIf;
    case PackLower("then"):
      return kThen;
    case PackLower("else"):
      return kElse;
    case PackLower("elseif"):
      return kElseIfWord;
    case PackLower("end"):
      return kEndWord;
    case PackLower("endif"):
      return kEndIf;
    case PackLower("for"):
      return kFor;
    case PackLower("next"):
      return kNextWord;
    case PackLower("do"):
      return kDo;
    case PackLower("loop"):
      return kLoop;
    case PackLower("while"):
      return kWhile;
    case PackLower("wend"):
      return kWend;
    case PackLower("select"):
      return kSelectWord;
    case PackLower("case"):
      return kCase;
    case PackLower("sub"):
      return kSub;
    case PackLower("function"):
      return kFunction;
    case PackLower("property"):
      return kPropertyWord;
    case PackLower("get"):
      return kGet;
    case PackLower("let"):
      return kLet;
    case PackLower("set"):
      return kSet;
    case PackLower("class"):
      return kClass;
    case PackLower("with"):
      return kWith;
    case PackLower("public"):
      return kPublic;
    case PackLower("private"):
      return kPrivate;
    case PackLower("default"):
      return kDefault;
    case PackLower("rem"):
      return kRem;
    default:
      return kOther;
  }
}

void EndStatement(VbState& state, EventSink& sink) {
  // A block If is known only now: nothing but a comment followed its Then.
  if (state.phase == kIfThen) state.pending = construct::kIf;
  if (state.pending != 0) {
    sink.place = state.place;
    sink.Emit(state.pending, ConstructRole::kOpen);
  }
  state.pending = 0;
  state.place = EventPlace();
  state.phase = kStart;
  state.continued = false;
}

// What a word does to the block constructs: the one it opens as a statement's first word,
// the one it ends after End, and the one it ends alone as a statement's first word.
struct WordRole {
  ConstructKind opens = 0;
  ConstructKind ends = 0;
  ConstructKind closes = 0;
};

constexpr std::array<WordRole, kWordCount> MakeRoles() {
  std::array<WordRole, kWordCount> roles{};
  roles[kIf] = {0, construct::kIf, 0};
  roles[kFor] = {construct::kFor, 0, 0};
  roles[kDo] = {construct::kDo, 0, 0};
  roles[kWhile] = {construct::kWhile, construct::kWhile, 0};
  roles[kSelectWord] = {0, construct::kSelect, 0};
  roles[kSub] = {construct::kSub, construct::kSub, 0};
  roles[kFunction] = {construct::kFunction, construct::kFunction, 0};
  roles[kPropertyWord] = {0, construct::kProperty, 0};
  roles[kClass] = {construct::kClass, construct::kClass, 0};
  roles[kWith] = {construct::kWith, construct::kWith, 0};
  roles[kEndIf] = {0, 0, construct::kIf};
  roles[kNextWord] = {0, 0, construct::kFor};
  roles[kLoop] = {0, 0, construct::kDo};
  roles[kWend] = {0, 0, construct::kWhile};
  return roles;
}

constexpr std::array<WordRole, kWordCount> kRoles = MakeRoles();

// An opener whose statement holds nothing more that counts: it opens when the statement ends.
void OpenAtEnd(ConstructKind kind, VbState& state, EventSink& sink) {
  sink.content = true;
  state.pending = kind;
  state.phase = kSkip;
}

bool TakeFirstWord(Word word, VbState& state, EventSink& sink) {
  const WordRole& role = kRoles[word];
  if (role.opens != 0) {
    OpenAtEnd(role.opens, state, sink);
    return true;
  }
  if (role.closes != 0) {
    sink.Emit(role.closes, ConstructRole::kClose);
    // After Next every comma closes one more For.
    state.phase = word == kNextWord ? kNext : kSkip;
    return true;
  }
  switch (word) {
    case kRem:
      return false;
    case kElseIfWord:
      sink.Emit(construct::kIf, ConstructRole::kMiddle);
      state.phase = kElseIf;
      return true;
    case kElse:
      // Statements may follow on the line, a nested If among them.
      sink.Emit(construct::kIf, ConstructRole::kMiddle);
      return true;
    case kEndWord:
      state.phase = kEnd;
      return true;
    case kCase:
      sink.Emit(construct::kCaseArm, ConstructRole::kArmClose);
      state.pending = construct::kCaseArm;
      state.phase = kSkip;
      return true;
    default:
      break;
  }
  sink.content = true;
  switch (word) {
    case kIf:
      state.phase = kIfCondition;
      break;
    case kSelectWord:
      state.phase = kSelect;
      break;
    case kPublic:
    case kPrivate:
    case kDefault:
      state.phase = kModifier;
      break;
    case kPropertyWord:
      state.phase = kProperty;
      break;
    default:
      state.phase = kSkip;
      break;
  }
  return true;
}

// After Public, Private or Default: only Sub and Function open there.
void TakeAfterModifier(Word word, VbState& state, EventSink& sink) {
  if (word == kDefault) return;
  if (word == kPropertyWord) {
    state.phase = kProperty;
  } else if (word == kSub || word == kFunction) {
    OpenAtEnd(kRoles[word].opens, state, sink);
  } else {
    state.phase = kSkip;
  }
}

void TakeAfterEnd(Word word, VbState& state, EventSink& sink) {
  const ConstructKind ends = kRoles[word].ends;
  if (ends == 0) {
    sink.content = true;
  } else {
    if (word == kSelectWord) sink.Emit(construct::kCaseArm, ConstructRole::kArmClose);
    sink.Emit(ends, ConstructRole::kClose);
  }
  state.phase = kSkip;
}

// A word that is not the name of a member (it follows no "."). Returns false when the word
// starts a comment.
bool TakeWord(Word word, VbState& state, EventSink& sink) {
  switch (state.phase) {
    case kStart:
      return TakeFirstWord(word, state, sink);
    case kModifier:
      TakeAfterModifier(word, state, sink);
      return true;
    case kProperty:
      if (word == kGet || word == kLet || word == kSet) state.pending = construct::kProperty;
      state.phase = kSkip;
      return true;
    case kSelect:
      if (word == kCase) state.pending = construct::kSelect;
      state.phase = kSkip;
      return true;
    case kEnd:
      TakeAfterEnd(word, state, sink);
      return true;
    case kIfCondition:
      sink.content = true;
      if (word == kThen) state.phase = kIfThen;
      return true;
    case kElseIf:
      sink.content = true;
      if (word == kThen) state.phase = kStart;
      return true;
    case kNext:
      return true;  // the loop's variable: a line of closers stays one
    case kIfThen:
      if (word == kRem) return false;
      sink.content = true;
      state.phase = kOneLineIf;
      return true;
    default:
      sink.content = true;
      return true;
  }
}

// Anything that is neither a word nor a statement break: it ends what a statement's first
// words could still become.
void TakeOther(VbState& state, EventSink& sink) {
  sink.content = true;
  switch (state.phase) {
    case kIfThen:
      state.phase = kOneLineIf;
      break;
    case kStart:
    case kEnd:
    case kSelect:
    case kModifier:
    case kProperty:
      state.phase = kSkip;
      break;
    default:
      break;
  }
}

// Where the string that opens at `at` ends, just past its closing quote: a doubled quote
// stays inside, and a string without its end runs to the code's end.
std::size_t StringEnd(std::string_view code, std::size_t at) {
  const std::size_t size = code.size();
  for (++at; at < size; ++at) {
    if (code[at] != '"') continue;
    if (at + 1 < size && code[at + 1] == '"') {
      ++at;
      continue;
    }
    break;
  }
  return at + 1;
}

// Whether the "_" at `at` is a continuation mark: nothing but blanks after it. Authors also
// write the mark right after a string or a parenthesis ("a"_).
bool IsContinuationMark(std::string_view code, std::size_t at) {
  std::size_t rest = at + 1;
  while (rest < code.size() && IsBlank(code[rest])) ++rest;
  return rest == code.size();
}

// Where the escaped name that opens at `at` ("[" ... "]") ends: one word that is never a
// keyword.
std::size_t BracketedNameEnd(std::string_view code, std::size_t at) {
  while (at < code.size() && code[at] != ']') ++at;
  return at < code.size() ? at + 1 : at;
}

// What the scan of a piece of code does after a character that is no blank and no letter.
enum class Next : std::uint8_t { kGoOn, kAfterDot, kPieceEnds };

// One such character at `at`: moves `at` past what it begins.
Next TakeMark(std::string_view code, std::size_t& at, VbState& state, EventSink& sink) {
  const char c = code[at];
  switch (c) {
    case '"':
      at = StringEnd(code, at);
      break;
    case '\'':
      if (state.phase != kIfThen) TakeOther(state, sink);
      sink.content = true;
      return Next::kPieceEnds;  // a comment
    case ':':
      ++at;
      // A one-line If runs to the line's end, its ":" and Else included.
      if (state.phase != kOneLineIf && state.phase != kIfThen) {
        EndStatement(state, sink);
        return Next::kGoOn;
      }
      break;
    case ',':
      ++at;
      if (state.phase == kNext) {
        sink.Emit(construct::kFor, ConstructRole::kClose);
        return Next::kGoOn;
      }
      break;
    case '_':
      if (IsContinuationMark(code, at)) {
        state.continued = true;
        return Next::kPieceEnds;
      }
      ++at;
      break;
    case '[':
      at = BracketedNameEnd(code, at);
      break;
    default:
      ++at;
      break;
  }
  TakeOther(state, sink);
  return c == '.' ? Next::kAfterDot : Next::kGoOn;
}

}  // namespace

void ScanVbCode(std::string_view code, VbState& state, EventSink& sink) {
  const std::size_t size = code.size();
  bool after_dot = false;
  for (std::size_t at = 0; at < size;) {
    const char c = code[at];
    if (IsBlank(c)) {
      ++at;
      continue;
    }
    state.continued = false;
    if (!IsLetter(c)) {
      const Next next = TakeMark(code, at, state, sink);
      if (next == Next::kPieceEnds) return;
      after_dot = next == Next::kAfterDot;
      continue;
    }
    const std::size_t start = at;
    while (at < size && IsWordChar(code[at])) ++at;
    if (sink.places != nullptr) {
      if (state.phase == kStart) state.place = sink.PlaceOf(code.data() + start);
      sink.place = state.place;
    }
    if (after_dot) {
      after_dot = false;
      TakeOther(state, sink);
    } else if (!TakeWord(Classify(code.substr(start, at - start)), state, sink)) {
      sink.content = true;
      return;  // Rem: the rest is comment
    }
  }
}

void EndVbBlock(VbState& state, EventSink& sink) { EndStatement(state, sink); }

void EndVbLine(VbState& state, EventSink& sink) {
  if (!state.continued) {
    EndStatement(state, sink);
  } else if (sink.places != nullptr) {
    ++state.place.lines_back;
  }
}

}  // namespace quillmark
