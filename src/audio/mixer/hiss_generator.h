#pragma once
// The background hiss of a radio: white noise, uniform over the full range, from four xorshift32
// sequences side by side in one SSE register, so that four values come from three shifts and
// three exclusive-ors. Neighbouring values come from different sequences, each seeded apart,
// so nothing ties one to the next. The noise depends on the seed alone: a test can run the same
// noise twice.

#include <emmintrin.h>

#include <cstdint>

class HissGenerator {
public:
    explicit HissGenerator(uint32_t seed);

    // The next four values, each uniform in [-1, 1] (the ends by rounding only).
    __m128 next4() {
        state = _mm_xor_si128(state, _mm_slli_epi32(state, 13));
        state = _mm_xor_si128(state, _mm_srli_epi32(state, 17));
        state = _mm_xor_si128(state, _mm_slli_epi32(state, 5));
        return _mm_mul_ps(_mm_cvtepi32_ps(state), _mm_set1_ps(1.0f / 2147483648.0f));
    }

private:
    __m128i state;
};
