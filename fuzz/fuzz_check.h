// What every fuzz target uses: a check that stops the run (libFuzzer keeps the input) when a
// property of the reader does not hold.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>

#define FUZZ_CHECK(condition)                                                                  \
    do {                                                                                       \
        if (!(condition)) {                                                                    \
            std::fprintf(stderr, "%s:%d: does not hold: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)

inline std::span<const std::uint8_t> fuzz_bytes(const std::uint8_t* data, std::size_t size) {
    return {data, size};
}
