#pragma once
// The background hiss of a radio: white noise, uniform over the full range, from xorshift32.
// Three shifts and three exclusive-ors a sample, no table and no division; the sequence
// depends on the seed alone, so a test can run the same noise twice.

#include <cstdint>

class HissGenerator {
public:
    explicit HissGenerator(uint32_t seed);

    // The next value, uniform in [-1, 1] (the ends by rounding only).
    float next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float>(static_cast<int32_t>(state)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t state;
};
