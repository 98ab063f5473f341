// The VBScript statement scanner.
#include "engine/structured/vbscript_scan.h"

#include <cstddef>

namespace quillmark {

namespace {

// Where a statement's words have got to.
enum Phase : std::uint8_t {
  kStart,        // no word yet
  kSkip,         // nothing more it can open or close
  kEnd,          // after End
  kIfCondition,  // If, before Then
  kIfThen,       // If ... Then with nothing after it yet: a block If if it stays so
  kOneLineIf,    // something after Then: the If is whole on its line
  kElseIf,       // ElseIf, before Then
  kSelect,       // after Select
  kModifier,     // after Public, Private or Default
  kProperty,     // after Property
  kNext,         // after Next: every comma closes one more For
};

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
};

constexpr std::size_t kLongestKeyword = 8;

// A word of at most eight letters, lower case, packed into one number: a keyword is then
// found by one comparison instead of a string compare per entry.
constexpr std::uint64_t Pack(std::string_view lower) {
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    packed |= std::uint64_t{static_cast<unsigned char>(lower[i])} << (8 * i);
  }
  return packed;
}

bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool IsWordChar(char c) { return IsLetter(c) || (c >= '0' && c <= '9') || c == '_'; }

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

Word Classify(std::string_view word) {
  if (word.size() > kLongestKeyword) return kOther;
  std::uint64_t packed = 0;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const char c = word[i];
    const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    packed |= std::uint64_t{static_cast<unsigned char>(lower)} << (8 * i);
  }
  switch (packed) {
    case Pack("if"):
      return kIf;
    case Pack("then"):
      return kThen;
    case Pack("else"):
      return kElse;
    case Pack("elseif"):
      return kElseIfWord;
    case Pack("end"):
      return kEndWord;
    case Pack("endif"):
      return kEndIf;
    case Pack("for"):
      return kFor;
    case Pack("next"):
      return kNextWord;
    case Pack("do"):
      return kDo;
    case Pack("loop"):
      return kLoop;
    case Pack("while"):
      return kWhile;
    case Pack("wend"):
      return kWend;
    case Pack("select"):
      return kSelectWord;
    case Pack("case"):
      return kCase;
    case Pack("sub"):
      return kSub;
    case Pack("function"):
      return kFunction;
    case Pack("property"):
      return kPropertyWord;
    case Pack("get"):
      return kGet;
    case Pack("let"):
      return kLet;
    case Pack("set"):
      return kSet;
    case Pack("class"):
      return kClass;
    case Pack("with"):
      return kWith;
    case Pack("public"):
      return kPublic;
    case Pack("private"):
      return kPrivate;
    case Pack("default"):
      return kDefault;
    case Pack("rem"):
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

// A word that is not the name of a member (it follows no "."). Returns false when the word
// starts a comment.
bool TakeWord(Word word, VbState& state, EventSink& sink) {
  const auto close = [&](ConstructKind kind) { sink.Emit(kind, ConstructRole::kClose); };
  const auto content = [&] { sink.content = true; };
  switch (state.phase) {
    case kStart:
      switch (word) {
        case kRem:
          return false;
        case kIf:
          content();
          state.phase = kIfCondition;
          return true;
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
        case kEndIf:
          close(construct::kIf);
          state.phase = kSkip;
          return true;
        case kNextWord:
          close(construct::kFor);
          state.phase = kNext;
          return true;
        case kLoop:
          close(construct::kDo);
          state.phase = kSkip;
          return true;
        case kWend:
          close(construct::kWhile);
          state.phase = kSkip;
          return true;
        case kCase:
          sink.Emit(construct::kCaseArm, ConstructRole::kArmClose);
          state.pending = construct::kCaseArm;
          state.phase = kSkip;
          return true;
        case kSelectWord:
          content();
          state.phase = kSelect;
          return true;
        case kPublic:
        case kPrivate:
        case kDefault:
          content();
          state.phase = kModifier;
          return true;
        case kPropertyWord:
          content();
          state.phase = kProperty;
          return true;
        case kFor:
        case kDo:
        case kWhile:
        case kSub:
        case kFunction:
        case kClass:
        case kWith:
          break;
        default:
          content();
          state.phase = kSkip;
          return true;
      }
      break;
    case kModifier:
      if (word == kDefault) return true;
      if (word == kPropertyWord) {
        state.phase = kProperty;
        return true;
      }
      if (word != kSub && word != kFunction) {
        state.phase = kSkip;
        return true;
      }
      break;
    case kProperty:
      if (word == kGet || word == kLet || word == kSet) state.pending = construct::kProperty;
      state.phase = kSkip;
      return true;
    case kSelect:
      if (word == kCase) state.pending = construct::kSelect;
      state.phase = kSkip;
      return true;
    case kEnd:
      switch (word) {
        case kIf:
          close(construct::kIf);
          break;
        case kSub:
          close(construct::kSub);
          break;
        case kFunction:
          close(construct::kFunction);
          break;
        case kPropertyWord:
          close(construct::kProperty);
          break;
        case kClass:
          close(construct::kClass);
          break;
        case kWith:
          close(construct::kWith);
          break;
        case kWhile:
          close(construct::kWhile);
          break;
        case kSelectWord:
          sink.Emit(construct::kCaseArm, ConstructRole::kArmClose);
          close(construct::kSelect);
          break;
        default:
          content();
          break;
      }
      state.phase = kSkip;
      return true;
    case kIfCondition:
      content();
      if (word == kThen) state.phase = kIfThen;
      return true;
    case kElseIf:
      content();
      if (word == kThen) state.phase = kStart;
      return true;
    case kNext:
      return true;  // the loop's variable: a line of closers stays one
    case kIfThen:
      if (word == kRem) return false;
      content();
      state.phase = kOneLineIf;
      return true;
    default:
      content();
      return true;
  }
  // The openers whose statement holds nothing more that counts: For, Do, While, Sub,
  // Function, Class, With, after their modifiers.
  content();
  switch (word) {
    case kFor:
      state.pending = construct::kFor;
      break;
    case kDo:
      state.pending = construct::kDo;
      break;
    case kWhile:
      state.pending = construct::kWhile;
      break;
    case kSub:
      state.pending = construct::kSub;
      break;
    case kFunction:
      state.pending = construct::kFunction;
      break;
    case kClass:
      state.pending = construct::kClass;
      break;
    default:
      state.pending = construct::kWith;
      break;
  }
  state.phase = kSkip;
  return true;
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
    if (IsLetter(c)) {
      const std::size_t start = at;
      while (at < size && IsWordChar(code[at])) ++at;
      const std::string_view word = code.substr(start, at - start);
      if (sink.places != nullptr) {
        if (state.phase == kStart) state.place = sink.PlaceOf(word.data());
        sink.place = state.place;
      }
      if (after_dot) {
        after_dot = false;
        TakeOther(state, sink);
      } else if (!TakeWord(Classify(word), state, sink)) {
        sink.content = true;
        return;  // Rem: the rest is comment
      }
      continue;
    }
    after_dot = false;
    switch (c) {
      case '"':
        // A doubled quote stays inside; a string without its end runs to the piece's end.
        for (++at; at < size; ++at) {
          if (code[at] != '"') continue;
          if (at + 1 < size && code[at + 1] == '"') {
            ++at;
            continue;
          }
          break;
        }
        ++at;
        TakeOther(state, sink);
        break;
      case '\'':
        if (state.phase != kIfThen) TakeOther(state, sink);
        sink.content = true;
        return;
      case ':':
        ++at;
        if (state.phase == kOneLineIf || state.phase == kIfThen) {
          // A one-line If runs to the line's end, its ":" and Else included.
          TakeOther(state, sink);
        } else {
          EndStatement(state, sink);
        }
        break;
      case ',':
        ++at;
        if (state.phase == kNext) {
          sink.Emit(construct::kFor, ConstructRole::kClose);
        } else {
          TakeOther(state, sink);
        }
        break;
      case '_': {
        std::size_t rest = at + 1;
        while (rest < size && IsBlank(code[rest])) ++rest;
        // Authors also write the mark right after a string or a parenthesis ("a"_).
        if (rest == size) {
          state.continued = true;
          return;
        }
        ++at;
        TakeOther(state, sink);
        break;
      }
      case '[':
        // An escaped name: one word that is never a keyword.
        while (at < size && code[at] != ']') ++at;
        if (at < size) ++at;
        TakeOther(state, sink);
        break;
      case '.':
        ++at;
        after_dot = true;
        TakeOther(state, sink);
        break;
      default:
        ++at;
        TakeOther(state, sink);
        break;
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
