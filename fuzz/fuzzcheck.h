#pragma once

#include <cstdio>
#include <cstdlib>

// A violated invariant names itself and aborts, so libFuzzer keeps the input
// as a crash and the corpus replay fails.
#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: invariant violated: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (false)
