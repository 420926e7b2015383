#pragma once
// check(condition): a fuzz target's own assertion; a failed one names its
// line and aborts, so the fuzzer keeps the input.

#include <cstdio>
#include <cstdlib>

inline void checkAt(bool condition, int line) {
    if (condition) return;
    std::fprintf(stderr, "check failed at line %d\n", line);
    std::abort();
}
#define check(condition) checkAt((condition), __LINE__)
