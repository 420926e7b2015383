#pragma once
// A step of a benchmark's set-up that has to work: when it fails the program
// stops and names the place, rather than timing other work.

#include <cstdio>
#include <cstdlib>

inline void require(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "%s:%d: a set-up step failed\n", file, line);
    std::abort();
}
