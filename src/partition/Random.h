#pragma once
// Small pseudo-random generator with an explicit seed. The partitioner must
// return the same parts for the same input, so it never draws from the
// environment (no random_device, no clock).
#include <cstdint>

namespace pmc {

class Random {
    uint64_t state;

public:
    explicit Random(uint64_t seed) : state(seed ^ 0x6A09E667F3BCC909ULL) {
        if (state == 0) state = 1;  // xorshift never leaves the zero state
    }

    // Marsaglia's xorshift64 followed by a multiplicative scramble of the output.
    uint64_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return state * 0x2545F4914F6CDD1DULL;
    }

    // Uniform-enough integer in [0, n), n > 0.
    int below(int n) { return (int)((next() >> 33) % (uint64_t)n); }
};

}  // namespace pmc
