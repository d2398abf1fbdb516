#pragma once
// Four lanes of float and of int32, and the few operations the mixer does on them, so that the
// mixer is written once for every processor.
//
// The fast path is SSE2: each operation below is one SSE2 instruction or two. Every x86-64
// processor has SSE2, and the 32-bit Windows build is compiled with -msse2. Where __SSE2__ is
// not defined (an ARM build, say), or with VALDRA_PORTABLE_AUDIO=1 defined, the same operations
// are plain C++, lane by lane, and give the same bits as SSE2 does: a truncation that int32
// cannot hold (NaN included) gives INT32_MIN, as cvttps2dq does; packing to 16 bits saturates
// at the sample limits; a minimum or maximum with a NaN lane gives its second operand. The
// tests build the mixer a second time on the portable path and run every mixer test on it.
//
// Both paths need GCC's or Clang's vector extensions: a Float4 takes + - * / lane by lane,
// with a float on either side standing for every lane, and [i] reads or writes lane i. An
// Int4 is worked on through the functions below alone: as SSE2 declares it, its lanes are two
// 64-bit integers.

#include <cstdint>

#if defined(__SSE2__) && !(defined(VALDRA_PORTABLE_AUDIO) && VALDRA_PORTABLE_AUDIO)
#define VALDRA_AUDIO_SSE2 1
#include <emmintrin.h>
#else
#define VALDRA_AUDIO_SSE2 0
#endif

namespace simd4 {

#if VALDRA_AUDIO_SSE2
using Float4 = __m128;
using Int4 = __m128i;
#else
using Float4 = float __attribute__((vector_size(16)));
using Int4 = int32_t __attribute__((vector_size(16)));
#endif

// Eight 16-bit samples, widened as loadFour does: the first four in low, the last four in high.
struct Eight {
    Int4 low, high;
};

#if VALDRA_AUDIO_SSE2

inline Float4 broadcast(float value) {
    return _mm_set1_ps(value);
}
inline Float4 zeroFloats() {
    return _mm_setzero_ps();
}
// Lane by lane a < b ? a : b and a > b ? a : b: b where either is NaN.
inline Float4 minimum(Float4 a, Float4 b) {
    return _mm_min_ps(a, b);
}
inline Float4 maximum(Float4 a, Float4 b) {
    return _mm_max_ps(a, b);
}
// Rounded to nearest.
inline Float4 toFloats(Int4 v) {
    return _mm_cvtepi32_ps(v);
}
// Towards zero; INT32_MIN for what int32 cannot hold.
inline Int4 truncated(Float4 v) {
    return _mm_cvttps_epi32(v);
}

inline Int4 ints(int32_t a, int32_t b, int32_t c, int32_t d) {
    return _mm_setr_epi32(a, b, c, d);
}
inline Int4 zeroInts() {
    return _mm_setzero_si128();
}
// Wrapping round, as unsigned arithmetic does.
inline Int4 added(Int4 a, Int4 b) {
    return _mm_add_epi32(a, b);
}
inline Int4 exclusiveOr(Int4 a, Int4 b) {
    return _mm_xor_si128(a, b);
}
template <int Bits>
Int4 shiftedLeft(Int4 v) {
    return _mm_slli_epi32(v, Bits);
}
// Zeros shifted in, whatever the sign.
template <int Bits>
Int4 shiftedRight(Int4 v) {
    return _mm_srli_epi32(v, Bits);
}
// a0 b0 a1 b1, and a2 b2 a3 b3.
inline Int4 interleavedLow(Int4 a, Int4 b) {
    return _mm_unpacklo_epi32(a, b);
}
inline Int4 interleavedHigh(Int4 a, Int4 b) {
    return _mm_unpackhi_epi32(a, b);
}

// Four 16-bit samples, each widened into a lane with its sign: each sample into the top half
// of its lane, then shifted down with its sign.
inline Int4 loadFour(const short* at) {
    const Int4 samples = _mm_loadl_epi64(reinterpret_cast<const Int4*>(at));
    return _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
}
// The four lanes as 16-bit samples, saturated at the sample limits.
inline void storeFour(short* at, Int4 v) {
    _mm_storel_epi64(reinterpret_cast<Int4*>(at), _mm_packs_epi32(v, v));
}

inline Eight loadEight(const short* at) {
    const Int4 samples = _mm_loadu_si128(reinterpret_cast<const Int4*>(at));
    return {_mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16),
            _mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16)};
}
inline void storeEight(short* at, Int4 low, Int4 high) {
    _mm_storeu_si128(reinterpret_cast<Int4*>(at), _mm_packs_epi32(low, high));
}

// Into four ints aligned to 16 bytes.
inline void storeInts(int32_t* at, Int4 v) {
    _mm_store_si128(reinterpret_cast<Int4*>(at), v);
}

#else

inline Float4 broadcast(float value) {
    return Float4{value, value, value, value};
}
inline Float4 zeroFloats() {
    return Float4{0.0f, 0.0f, 0.0f, 0.0f};
}
// Each lane of the result from the same lane of the operands.
template <typename Out, typename In, typename Lane>
Out eachLane(In a, Lane lane) {
    Out out;
    for (int i = 0; i < 4; ++i) {
        out[i] = lane(a[i]);
    }
    return out;
}
template <typename Out, typename In, typename Lane>
Out eachLane(In a, In b, Lane lane) {
    Out out;
    for (int i = 0; i < 4; ++i) {
        out[i] = lane(a[i], b[i]);
    }
    return out;
}

inline Float4 minimum(Float4 a, Float4 b) {
    return eachLane<Float4>(a, b, [](float x, float y) { return x < y ? x : y; });
}
inline Float4 maximum(Float4 a, Float4 b) {
    return eachLane<Float4>(a, b, [](float x, float y) { return x > y ? x : y; });
}
inline Float4 toFloats(Int4 v) {
    return eachLane<Float4>(v, [](int32_t x) { return static_cast<float>(x); });
}
inline Int4 truncated(Float4 v) {
    return eachLane<Int4>(v, [](float x) {
        // The floats int32 can hold; the comparisons fail for NaN.
        const bool held = x >= -2147483648.0f && x < 2147483648.0f;
        return held ? static_cast<int32_t>(x) : INT32_MIN;
    });
}

inline Int4 ints(int32_t a, int32_t b, int32_t c, int32_t d) {
    return Int4{a, b, c, d};
}
inline Int4 zeroInts() {
    return Int4{0, 0, 0, 0};
}
// In unsigned arithmetic, where wrapping round is defined.
inline Int4 added(Int4 a, Int4 b) {
    return eachLane<Int4>(a, b, [](int32_t x, int32_t y) {
        return static_cast<int32_t>(static_cast<uint32_t>(x) + static_cast<uint32_t>(y));
    });
}
inline Int4 exclusiveOr(Int4 a, Int4 b) {
    return a ^ b;
}
template <int Bits>
Int4 shiftedLeft(Int4 v) {
    return eachLane<Int4>(v, [](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) << Bits); });
}
template <int Bits>
Int4 shiftedRight(Int4 v) {
    return eachLane<Int4>(v, [](int32_t x) { return static_cast<int32_t>(static_cast<uint32_t>(x) >> Bits); });
}
inline Int4 interleavedLow(Int4 a, Int4 b) {
    return Int4{a[0], b[0], a[1], b[1]};
}
inline Int4 interleavedHigh(Int4 a, Int4 b) {
    return Int4{a[2], b[2], a[3], b[3]};
}

inline int16_t saturated(int32_t value) {
    return static_cast<int16_t>(value < INT16_MIN ? INT16_MIN : (value > INT16_MAX ? INT16_MAX : value));
}

inline Int4 loadFour(const short* at) {
    return Int4{at[0], at[1], at[2], at[3]};
}
inline void storeFour(short* at, Int4 v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = saturated(v[i]);
    }
}

inline Eight loadEight(const short* at) {
    return {loadFour(at), loadFour(at + 4)};
}
inline void storeEight(short* at, Int4 low, Int4 high) {
    storeFour(at, low);
    storeFour(at + 4, high);
}

inline void storeInts(int32_t* at, Int4 v) {
    for (int i = 0; i < 4; ++i) {
        at[i] = v[i];
    }
}

#endif

}  // namespace simd4
