#pragma once
#include <cstdio>
#include <cstdlib>

// An invariant of the code under test: a broken one is a finding, so it aborts
// (libFuzzer then saves the input) instead of throwing into the fuzzer.
#define FUZZ_CHECK(condition)                                                                \
    do {                                                                                     \
        if (!(condition)) {                                                                  \
            std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                    \
        }                                                                                    \
    } while (false)
