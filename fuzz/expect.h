// How a fuzz target reports a broken invariant: a message, then an abort that the fuzzer
// records as a finding with its input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace quillmark {

[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Expect(bool holds, const char* what) {
  if (!holds) Fail(what);
}

}  // namespace quillmark
