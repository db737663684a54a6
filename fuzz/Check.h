#pragma once
// A failed check of a fuzz target: the input found a fault. The process
// aborts so that the fuzzer keeps the input and a replaying test fails.
#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(cond, ...)                                                         \
    do {                                                                              \
        if (!(cond)) {                                                                \
            std::fprintf(stderr, "FUZZ CHECK FAILED (%s:%d): ", __FILE__, __LINE__); \
            std::fprintf(stderr, __VA_ARGS__);                                        \
            std::fprintf(stderr, "\n");                                               \
            std::abort();                                                             \
        }                                                                             \
    } while (0)
