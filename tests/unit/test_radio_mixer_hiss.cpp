// The radios' hiss in the final mix: its level and spectrum, two radios at once, the sample
// limits and the channels that held no data.

#include "mixer/radio_mixer.h"
#include "test_radio_mixer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

using namespace mixertest;

namespace {

constexpr uint64_t kConnection = 7;
constexpr unsigned kAllHoldData = 0xFFFFFFFFu;

// One second of the mix on a given signal, after the hiss was set for each radio.
std::vector<short> mixedSecond(float shortRange, float longRange, short signal = 0, int channels = 1) {
    static RadioMixer mixer;
    mixer.reset();
    mixer.setConnection(kConnection);
    mixer.setNoise(0, shortRange);
    mixer.setNoise(1, longRange);
    std::vector<short> block(static_cast<size_t>(kRate * channels), signal);
    unsigned mask = kAllHoldData;
    // In the 10 ms blocks the client mixes in.
    for (int at = 0; at < kRate; at += 480) {
        mixer.processMix(kConnection, block.data() + at * channels, 480, channels, nullptr, &mask);
    }
    return block;
}

struct Moments {
    double mean = 0, rms = 0;
    double related = 0;  // the largest correlation of a sample with one 1 to 8 samples later
    int peak = 0;
};

Moments moments(const std::vector<short>& v) {
    Moments m;
    double sum = 0, squares = 0, products[9] = {};
    for (size_t i = 0; i < v.size(); ++i) {
        sum += v[i];
        squares += static_cast<double>(v[i]) * v[i];
        for (size_t lag = 1; lag <= 8 && lag <= i; ++lag) {
            products[lag] += static_cast<double>(v[i]) * v[i - lag];
        }
        m.peak = std::max(m.peak, std::abs(static_cast<int>(v[i])));
    }
    m.mean = sum / static_cast<double>(v.size());
    m.rms = std::sqrt(squares / static_cast<double>(v.size()));
    for (size_t lag = 1; lag <= 8; ++lag) {
        m.related = std::max(m.related, std::fabs(products[lag] / squares));
    }
    return m;
}

struct LevelCase {
    int radio;
    float level;
    int channels;
};

void PrintTo(const LevelCase& c, std::ostream* out) {
    *out << "radio " << c.radio << " at " << c.level << ", " << c.channels << " channels";
}

class HissLevel : public ::testing::TestWithParam<LevelCase> {};

// White noise uniform within +-level of full scale: RMS level/sqrt(3), peaks at the level,
// no offset, nearby samples unrelated; on every channel alike.
TEST_P(HissLevel, IsUniformWhiteNoiseAtTheLevel) {
    const LevelCase& c = GetParam();
    const std::vector<short> all = mixedSecond(c.radio == 0 ? c.level : 0, c.radio == 1 ? c.level : 0, 0, c.channels);
    const std::vector<short> out = channel(all, c.channels, c.channels - 1);
    const double amplitude = c.level * kFullScale;
    const Moments m = moments(out);
    EXPECT_NEAR(m.rms, amplitude / std::sqrt(3.0), 0.05 * amplitude / std::sqrt(3.0));
    EXPECT_LE(m.peak, amplitude);
    EXPECT_GE(m.peak, 0.99 * amplitude);
    EXPECT_LT(std::fabs(m.mean), 0.01 * amplitude);
    EXPECT_LT(m.related, 0.02);
}

INSTANTIATE_TEST_SUITE_P(Levels, HissLevel,
                         ::testing::Values(LevelCase{0, 0.025f, 1}, LevelCase{0, 0.15f, 1}, LevelCase{0, 0.525f, 1},
                                           LevelCase{1, 0.025f, 1}, LevelCase{1, 0.30625f, 2}, LevelCase{1, 0.525f, 2},
                                           LevelCase{0, 0.15f, 3}),
                         [](const ::testing::TestParamInfo<LevelCase>& info) {
                             return "radio" + std::to_string(info.param.radio) + "_level" +
                                    std::to_string(static_cast<int>(std::lround(info.param.level * 10000))) + "_" +
                                    std::to_string(info.param.channels) + "channels";
                         });

// Two sources of noise: their powers add, and their peaks go beyond either one's.
TEST(Hiss, TwoRadiosAddUp) {
    const float a = 0.15f, b = 0.3f;
    const Moments m = moments(mixedSecond(a, b));
    const double expected = std::sqrt(a * a + b * b) * kFullScale / std::sqrt(3.0);
    EXPECT_NEAR(m.rms, expected, 0.05 * expected);
    EXPECT_LE(m.peak, (a + b) * kFullScale);
    EXPECT_GT(m.peak, 1.2 * b * kFullScale);
}

struct LimitCase {
    short signal;
    float shortRange, longRange;
    int channels;
};

void PrintTo(const LimitCase& c, std::ostream* out) {
    *out << c.signal << " with " << c.shortRange << " + " << c.longRange << ", " << c.channels << " channels";
}

class HissLimits : public ::testing::TestWithParam<LimitCase> {};

// On a signal at a limit, the half of the noise that points outwards stops at the limit; none
// of it wraps round to the other end.
TEST_P(HissLimits, SaturatesAtTheSampleLimits) {
    const LimitCase& c = GetParam();
    const std::vector<short> out = mixedSecond(c.shortRange, c.longRange, c.signal, c.channels);
    const double reach = (c.shortRange + c.longRange) * kFullScale;
    const long atLimit = std::count(out.begin(), out.end(), c.signal);
    EXPECT_GT(atLimit, static_cast<long>(out.size()) * 4 / 10);
    for (short s : out) {
        ASSERT_LE(std::fabs(static_cast<double>(s) - c.signal), reach + 1) << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, HissLimits,
                         ::testing::Values(LimitCase{32767, 0.525f, 0, 1}, LimitCase{-32768, 0, 0.525f, 1},
                                           LimitCase{32767, 1, 1, 1}, LimitCase{-32768, 1, 1, 1},
                                           LimitCase{32767, 1, 1, 2}, LimitCase{-32768, 1, 1, 2},
                                           LimitCase{32767, 1, 1, 3}, LimitCase{-32768, 0.525f, 0, 8},
                                           // levels above full scale count as full scale
                                           LimitCase{32767, 5, 5, 2}));

struct MaskCase {
    int channels;
    unsigned before;
    unsigned after;
};

void PrintTo(const MaskCase& c, std::ostream* out) {
    *out << c.channels << " channels, mask " << std::hex << c.before;
}

class HissFillMask : public ::testing::TestWithParam<MaskCase> {};

// Channels whose bit is clear hold leftovers, not sound: they get the hiss alone and their
// bit. Channels from 32 on have no bit and always hold sound.
TEST_P(HissFillMask, WritesEmptyChannelsAndMarksThem) {
    const MaskCase& c = GetParam();
    RadioMixer mixer;
    mixer.setConnection(kConnection);
    mixer.setNoise(0, 0.1f);
    const short leftover = 20000;
    const int frames = 480;
    GuardedBlock block(frames, c.channels);
    block.fill(std::vector<short>(block.size(), leftover));
    unsigned mask = c.before;
    mixer.processMix(kConnection, block.data(), frames, c.channels, nullptr, &mask);
    EXPECT_EQ(mask, c.after);
    EXPECT_TRUE(block.guardsIntact());
    const std::vector<short> out = block.contents();
    const double amplitude = 0.1 * kFullScale;
    for (int ch = 0; ch < c.channels; ++ch) {
        const bool heldData = ch >= 32 || (c.before >> ch & 1u) != 0;
        const double base = heldData ? leftover : 0;
        const Moments m = moments(channel(out, c.channels, ch));
        EXPECT_NEAR(m.mean, base, amplitude * 0.2) << "channel " << ch;
        EXPECT_GT(m.rms, heldData ? leftover : amplitude / 2) << "channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P(Masks, HissFillMask,
                         ::testing::Values(MaskCase{1, 0x0u, 0x1u}, MaskCase{1, 0x1u, 0x1u}, MaskCase{2, 0x1u, 0x3u},
                                           MaskCase{8, 0xA5u, 0xFFu},
                                           // bits of channels the block does not have are left alone
                                           MaskCase{3, 0xF0000000u, 0xF0000007u}, MaskCase{34, 0x0u, 0xFFFFFFFFu},
                                           MaskCase{34, 0x80000001u, 0xFFFFFFFFu}));

TEST(Hiss, WithoutAMaskEveryChannelHoldsData) {
    RadioMixer mixer;
    mixer.setConnection(kConnection);
    mixer.setNoise(1, 0.1f);
    std::vector<short> block(480 * 2, 20000);
    mixer.processMix(kConnection, block.data(), 480, 2, nullptr, nullptr);
    EXPECT_NEAR(moments(block).mean, 20000, 0.02 * kFullScale);
}

}  // namespace
