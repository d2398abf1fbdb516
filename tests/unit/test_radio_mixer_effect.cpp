// The radio voice effect on its own: what it lets through, how loud it can get, and that a
// speaker's filter memory carries from block to block.

#include "mixer/voice_effect.h"
#include "test_radio_mixer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ostream>

using namespace mixertest;

namespace {

// The effect on a whole signal from clean memory, in one block.
std::vector<short> affected(std::vector<short> samples, int channels = 1) {
    VoiceEffect effect;
    VoiceEffect::State state;
    effect.process(state, samples.data(), static_cast<int>(samples.size()) / channels, channels);
    return samples;
}

int peak(const std::vector<short>& samples) {
    int most = 0;
    for (short s : samples) {
        most = std::max(most, std::abs(static_cast<int>(s)));
    }
    return most;
}

// Energy after the effect relative to the energy before, past the filters' settling.
double gain(double hz, double amplitude) {
    const std::vector<short> in = sine(hz, amplitude, kRate);
    const size_t settled = kRate / 10;
    return energy(affected(in), settled) / energy(in, settled);
}

struct BandCase {
    double hz;
    double leastVs1kHz;  // energy after the effect against a 1 kHz sine's, bounds
    double mostVs1kHz;
};

void PrintTo(const BandCase& c, std::ostream* out) {
    *out << c.hz << " Hz";
}

class VoiceEffectBand : public ::testing::TestWithParam<BandCase> {};

// Quiet sines (-20 dBFS, where the clip is nearly linear) of equal level at each frequency.
TEST_P(VoiceEffectBand, KeepsTheVoiceBandAndCutsWhatLiesOutside) {
    const BandCase& c = GetParam();
    const double reference = gain(1000, 0.1);
    const double relative = gain(c.hz, 0.1) / reference;
    EXPECT_GE(relative, c.leastVs1kHz) << c.hz << " Hz";
    EXPECT_LE(relative, c.mostVs1kHz) << c.hz << " Hz";
}

INSTANTIATE_TEST_SUITE_P(Frequencies, VoiceEffectBand,
                         ::testing::Values(BandCase{50, 0, 0.002},      // mains hum: gone
                                           BandCase{100, 0, 0.02},      // below the band: at least 17 dB down
                                           BandCase{500, 0.6, 1.1},     // inside: kept
                                           BandCase{2000, 0.6, 1.1},    //
                                           BandCase{8000, 0, 0.02},     // above the band: at least 17 dB down
                                           BandCase{16000, 0, 0.001}),  // hiss of the microphone: gone
                         [](const ::testing::TestParamInfo<BandCase>& info) {
                             return std::to_string(static_cast<int>(info.param.hz)) + "Hz";
                         });

TEST(VoiceEffect, QuietSpeechInTheBandComesOutAsLoudAsTheDriveAndCeilingMakeIt) {
    const double expected = VoiceEffect::kDrive * VoiceEffect::kCeiling;
    EXPECT_NEAR(std::sqrt(gain(1000, 0.01)), expected, 0.05 * expected);
}

TEST(VoiceEffect, SoftClipIsOddRisingAndBounded) {
    // Up to the rounding of the last division, near +-3.
    const float rounding = 1e-6f;
    float last = VoiceEffect::softClip(-10.0f);
    for (float x = -10.0f; x <= 10.0f; x += 0.001f) {
        const float y = VoiceEffect::softClip(x);
        ASSERT_LE(std::fabs(y), 1.0f + rounding) << x;
        ASSERT_GE(y, last - rounding) << x;
        ASSERT_EQ(VoiceEffect::softClip(-x), -y) << x;
        last = y;
    }
    EXPECT_EQ(VoiceEffect::softClip(3.0f), 1.0f);
    EXPECT_EQ(VoiceEffect::softClip(1e30f), 1.0f);
    EXPECT_EQ(VoiceEffect::softClip(-1e30f), -1.0f);
    EXPECT_NEAR(VoiceEffect::softClip(0.05f), 0.05f, 0.0005f);  // linear for quiet signals
    EXPECT_LT(VoiceEffect::softClip(1.0f), 0.8f);               // rounded off for loud ones
}

// Four samples clipped at once, as the blocks of four are, come out as each alone would, to the
// bit: within the clip's range and beyond it on either side.
TEST(VoiceEffect, SoftClipOfFourIsTheSoftClipOfEach) {
    for (float x = -10.0f; x <= 10.0f; x += 0.0137f) {
        const VoiceEffect::Float4 four = {x, -x, 0.25f * x, 4.0f * x};
        const VoiceEffect::Float4 clipped = VoiceEffect::softClip(four);
        for (int i = 0; i < 4; ++i) {
            ASSERT_EQ(clipped[i], VoiceEffect::softClip(four[i])) << x << ", lane " << i;
        }
    }
}

struct LoudCase {
    const char* name;
    std::vector<short> samples;
};

void PrintTo(const LoudCase& c, std::ostream* out) {
    *out << c.name;
}

class VoiceEffectLoud : public ::testing::TestWithParam<LoudCase> {};

// The hardest inputs there are: they drive the clip to its ceiling and never past it.
TEST_P(VoiceEffectLoud, StaysWithinTheCeiling) {
    const std::vector<short> out = affected(GetParam().samples);
    const int ceiling = static_cast<int>(VoiceEffect::kCeiling * kFullScale);
    EXPECT_LE(peak(out), ceiling);
    EXPECT_GE(peak(out), ceiling * 95 / 100);
}

INSTANTIATE_TEST_SUITE_P(Signals, VoiceEffectLoud,
                         ::testing::Values(LoudCase{"square_1kHz", square(1000, kRate)},
                                           LoudCase{"square_7Hz", square(7, kRate)},
                                           LoudCase{"full_range_noise", randomSamples(kRate, 7)},
                                           LoudCase{"sine_1kHz", sine(1000, 1.0, kRate)}),
                         [](const ::testing::TestParamInfo<LoudCase>& info) { return std::string(info.param.name); });

int largestDifference(const std::vector<short>& a, const std::vector<short>& b) {
    int most = a.size() == b.size() ? 0 : 65536;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) {
        most = std::max(most, std::abs(a[i] - b[i]));
    }
    return most;
}

// A voice arrives in blocks of any size; cut anywhere, it sounds the same as in one piece.
// Cuts that are not a multiple of four change which samples are computed four at a time,
// and so the rounding, which the high-pass's long memory carries on: by a few steps of a
// sample at most (-78 dBFS), where memory lost at a cut would show as hundreds.
TEST(VoiceEffect, CarriesItsMemoryFromBlockToBlock) {
    const std::vector<short> in = randomSamples(4800, 3);
    const std::vector<short> whole = affected(in);
    for (const std::vector<int>& cuts :
         {std::vector<int>(10, 480), std::vector<int>{1, 479, 480, 3840}, std::vector<int>{4799, 1},
          std::vector<int>{0, 2400, 0, 2400}, std::vector<int>{3, 5, 7, 4785}}) {
        VoiceEffect effect;
        VoiceEffect::State state;
        std::vector<short> pieces = in;
        int at = 0;
        for (int length : cuts) {
            effect.process(state, pieces.data() + at, length, 1);
            at += length;
        }
        ASSERT_EQ(at, 4800);
        EXPECT_LE(largestDifference(pieces, whole), 4) << "cut into " << cuts.size() << " pieces";
    }
}

class VoiceEffectChannels : public ::testing::TestWithParam<int> {};

// Channels that differ around a common voice: every channel comes out as that voice alone.
TEST_P(VoiceEffectChannels, WritesTheEffectOfTheChannelAverageToEveryChannel) {
    const int channels = GetParam();
    const std::vector<short> voice = sine(700, 0.3, 4800);
    const std::vector<short> spread = randomSamples(4800, 11);
    std::vector<short> block(voice.size() * static_cast<size_t>(channels));
    for (size_t f = 0; f < voice.size(); ++f) {
        for (int c = 0; c < channels; ++c) {
            // Pairs of channels get +d and -d; an odd last channel gets the voice itself.
            const int d = c + 1 == channels && channels % 2 == 1 ? 0 : (c % 2 == 0 ? spread[f] / 4 : -(spread[f] / 4));
            block[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = static_cast<short>(voice[f] + d);
        }
    }
    const std::vector<short> out = affected(block, channels);
    const std::vector<short> mono = affected(voice);
    for (int c = 0; c < channels; ++c) {
        EXPECT_EQ(channel(out, channels, c), mono) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(Counts, VoiceEffectChannels, ::testing::Values(1, 2, 3, 8));

// A speaker falling silent leaves memory that decays towards zero; it must reach zero rather
// than linger among the slow denormal numbers.
TEST(VoiceEffect, MemoryOfASilencedVoiceEndsAtZero) {
    VoiceEffect effect;
    VoiceEffect::State state;
    std::vector<short> block = randomSamples(480, 5);
    effect.process(state, block.data(), 480, 1);
    // Six blocks take the memory below 1e-30: still a normal float, were it not cut off.
    for (int i = 0; i < 6; ++i) {
        std::vector<short> silence(480, 0);
        effect.process(state, silence.data(), 480, 1);
    }
    for (float value : {state.x1, state.x2, state.h1, state.h2, state.l1, state.l2}) {
        EXPECT_EQ(value, 0.0f);
    }
}

}  // namespace
