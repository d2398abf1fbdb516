// The mixer's four-lane operations (mixer/simd4.h) at the edges where SSE2 has rules of its
// own: truncation of what int32 cannot hold, saturation at the 16-bit limits, NaN in a minimum
// or maximum, logical shifts of negative lanes, wrapping sums. Each expectation is what the
// SSE2 instruction gives; the portable path, in its own test program, must give the same.

#include "mixer/simd4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Which path this program is built to test: the portable one with 1.
#ifndef VALDRA_MIXER_TESTS_PORTABLE
#define VALDRA_MIXER_TESTS_PORTABLE 0
#endif

namespace {

using simd4::Float4;
using simd4::Int4;

struct Lanes {
    alignas(16) int32_t value[4];
};

Lanes lanesOf(Int4 v) {
    Lanes out;
    simd4::storeInts(out.value, v);
    return out;
}

void expectLanes(Int4 v, int32_t a, int32_t b, int32_t c, int32_t d) {
    const Lanes got = lanesOf(v);
    EXPECT_EQ(got.value[0], a);
    EXPECT_EQ(got.value[1], b);
    EXPECT_EQ(got.value[2], c);
    EXPECT_EQ(got.value[3], d);
}

uint32_t bitsOf(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Lanes the compiler cannot see: GCC folds the conversion of constants by its own rules (0 for
// NaN, INT32_MAX beyond the top), not by the instruction's.
Float4 floats(float a, float b, float c, float d) {
    volatile float lanes[4] = {a, b, c, d};
    return Float4{lanes[0], lanes[1], lanes[2], lanes[3]};
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInfinity = std::numeric_limits<float>::infinity();

TEST(Simd4, TakesThePathItsProgramIsBuiltFor) {
#if defined(__SSE2__)
    EXPECT_EQ(VALDRA_AUDIO_SSE2, VALDRA_MIXER_TESTS_PORTABLE ? 0 : 1);
#else
    EXPECT_EQ(VALDRA_AUDIO_SSE2, 0);
#endif
}

TEST(Simd4, TruncationGoesTowardsZero) {
    expectLanes(simd4::truncated(floats(1.9999f, -1.9999f, -0.5f, 2147483520.0f)), 1, -1, 0, 2147483520);
    expectLanes(simd4::truncated(floats(-2147483648.0f, 32767.9f, -32768.9f, 0.0f)), INT32_MIN, 32767, -32768, 0);
}

// cvttps2dq's "integer indefinite": INT32_MIN for NaN, the infinities and every float beyond int32.
TEST(Simd4, TruncationOfWhatInt32CannotHoldIsInt32Min) {
    expectLanes(simd4::truncated(floats(kNaN, kInfinity, -kInfinity, 2147483648.0f)), INT32_MIN, INT32_MIN, INT32_MIN,
                INT32_MIN);
    expectLanes(simd4::truncated(floats(-2147483904.0f, 3e9f, -3e9f, 1e30f)), INT32_MIN, INT32_MIN, INT32_MIN,
                INT32_MIN);
}

TEST(Simd4, IntsBecomeTheNearestFloat) {
    const Float4 v = simd4::toFloats(simd4::ints(16777217, 16777219, -16777217, INT32_MAX));
    EXPECT_EQ(v[0], 16777216.0f);
    EXPECT_EQ(v[1], 16777220.0f);
    EXPECT_EQ(v[2], -16777216.0f);
    EXPECT_EQ(v[3], 2147483648.0f);
}

// minps and maxps give their second operand where either lane is NaN, and for zeros of either sign.
TEST(Simd4, MinimumAndMaximumGiveTheSecondOperandWhenUnordered) {
    const Float4 a = floats(kNaN, 1.0f, -0.0f, 0.0f);
    const Float4 b = floats(1.0f, kNaN, 0.0f, -0.0f);
    const Float4 lower = simd4::minimum(a, b);
    const Float4 higher = simd4::maximum(a, b);
    for (const Float4& v : {lower, higher}) {
        EXPECT_EQ(v[0], 1.0f);
        EXPECT_TRUE(std::isnan(v[1]));
        EXPECT_EQ(bitsOf(v[2]), bitsOf(0.0f));
        EXPECT_EQ(bitsOf(v[3]), bitsOf(-0.0f));
    }
    const Float4 ordered = simd4::minimum(floats(-3.5f, 2.0f, 7.0f, -1.0f), simd4::broadcast(0.5f));
    EXPECT_EQ(ordered[0], -3.5f);
    EXPECT_EQ(ordered[1], 0.5f);
    EXPECT_EQ(ordered[2], 0.5f);
    EXPECT_EQ(ordered[3], -1.0f);
    const Float4 raised = simd4::maximum(floats(-3.5f, 2.0f, 7.0f, -1.0f), simd4::zeroFloats());
    EXPECT_EQ(raised[0], 0.0f);
    EXPECT_EQ(raised[1], 2.0f);
    EXPECT_EQ(raised[2], 7.0f);
    EXPECT_EQ(raised[3], 0.0f);
}

// The shifts are logical: a negative lane shifted right takes zeros in, and bits shifted out
// of the top are gone.
TEST(Simd4, ShiftsAndExclusiveOrAreOnTheBits) {
    const Int4 v = simd4::ints(INT32_MIN, -1, 0x0007FFFF, 1);
    expectLanes(simd4::shiftedRight<17>(v), 0x4000, 0x7FFF, 0x3, 0);
    expectLanes(simd4::shiftedLeft<13>(v), 0, -8192, static_cast<int32_t>(0xFFFFE000u), 8192);
    expectLanes(simd4::exclusiveOr(v, simd4::ints(-1, -1, 0x0007FFFF, 0)), INT32_MAX, 0, 0, 1);
}

TEST(Simd4, SumsWrapRound) {
    expectLanes(simd4::added(simd4::ints(INT32_MAX, INT32_MIN, -5, 40000), simd4::ints(1, -1, 3, -70000)), INT32_MIN,
                INT32_MAX, -2, -30000);
    expectLanes(simd4::zeroInts(), 0, 0, 0, 0);
}

TEST(Simd4, InterleavesTwoLanesOfEach) {
    const Int4 a = simd4::ints(1, 2, 3, 4), b = simd4::ints(5, 6, 7, 8);
    expectLanes(simd4::interleavedLow(a, b), 1, 5, 2, 6);
    expectLanes(simd4::interleavedHigh(a, b), 3, 7, 4, 8);
}

// Samples widen with their sign and come back saturated at the limits; the samples around
// those loaded and stored are neither read into a lane nor written. A sum wraps round before
// it is saturated, as in SSE2.
TEST(Simd4, SamplesWidenWithTheirSignAndPackSaturated) {
    short samples[6] = {111, -32768, -1, 0, 32767, 222};
    expectLanes(simd4::loadFour(samples + 1), -32768, -1, 0, 32767);
    simd4::storeFour(samples + 1, simd4::ints(40000, -40000, 32767, -32769));
    const short stored[6] = {111, 32767, -32768, 32767, -32768, 222};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(samples[i], stored[i]) << i;
    }
}

TEST(Simd4, EightSamplesWidenAndPackAsTwoFours) {
    short samples[10] = {7, 1, -2, 3, -4, 32767, -32768, 5, -6, 9};
    const simd4::Eight in = simd4::loadEight(samples + 1);
    expectLanes(in.low, 1, -2, 3, -4);
    expectLanes(in.high, 32767, -32768, 5, -6);
    simd4::storeEight(samples + 1, simd4::added(in.low, simd4::ints(-32768, 0, 70000, 0)),
                      simd4::added(in.high, simd4::ints(1, -1, 0, INT32_MIN)));
    const short stored[10] = {7, -32767, -2, 32767, -4, 32767, -32768, 5, 32767, 9};  // -6 + INT32_MIN wraps round
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(samples[i], stored[i]) << i;
    }
}

}  // namespace
