#pragma once
// The background hiss of a radio: white noise, uniform over the full range, from four xorshift32
// sequences side by side in the four lanes of one register, so that four values come from three
// shifts and three exclusive-ors. Neighbouring values come from different sequences, each
// seeded apart, so nothing ties one to the next. The noise depends on the seed alone: a test
// can run the same noise twice, and the portable path gives the very same noise.
//
// The fast path needs SSE2 (every x86-64 processor has it; the 32-bit Windows build is compiled
// with -msse2) and GCC's or Clang's vector extensions. The portable path, plain C++ lanes for
// processors without SSE2, is in mixer/simd4.h, as are the SSE2 operations.

#include "mixer/simd4.h"

#include <cstdint>

class HissGenerator {
public:
    explicit HissGenerator(uint32_t seed);

    // The next four values, each uniform in [-1, 1] (the ends by rounding only).
    simd4::Float4 next4() {
        state = simd4::exclusiveOr(state, simd4::shiftedLeft<13>(state));
        state = simd4::exclusiveOr(state, simd4::shiftedRight<17>(state));
        state = simd4::exclusiveOr(state, simd4::shiftedLeft<5>(state));
        return simd4::toFloats(state) * simd4::broadcast(1.0f / 2147483648.0f);
    }

private:
    simd4::Int4 state;
};
