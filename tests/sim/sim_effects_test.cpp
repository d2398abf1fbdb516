// The simulated audio system's sound of the distortion effect and the noise oscillator.

#include "player/client/sim_effects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using sim::SimEffects;

std::vector<float> tone(double hz, double amplitude) {
    std::vector<float> samples(SimEffects::kRate);
    for (size_t i = 0; i < samples.size(); ++i) {
        samples[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * hz * i / SimEffects::kRate));
    }
    return samples;
}

double rms(const std::vector<float>& samples, size_t from) {
    double power = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        power += samples[i] * samples[i];
    }
    return std::sqrt(power / (samples.size() - from));
}

double distortedGain(double hz, double amplitude) {
    std::vector<float> samples = tone(hz, amplitude);
    SimEffects::distort(samples);
    return rms(samples, 4800) / (amplitude / std::sqrt(2.0));
}

// The distorted voice keeps its middle band, driven three times (tanh(3x) near 0), and loses
// what lies well outside it; however loud, it stays within the clip's bound, and silence stays
// silence.
TEST(SimEffects, TheDistortionKeepsTheVoiceBandAndClipsSoftly) {
    const double inBand = distortedGain(1000, 0.01);
    EXPECT_NEAR(inBand, 3 / std::tanh(3.0), 0.3);
    for (double outside : {40.0, 60.0, 12000.0, 20000.0}) {
        EXPECT_LT(distortedGain(outside, 0.01), 0.15 * inBand) << outside << " Hz";
    }
    EXPECT_LT(distortedGain(1000, 1), 0.5 * inBand);  // a loud voice is clipped
    std::vector<float> loud = tone(1000, 4);
    SimEffects::distort(loud);
    for (float sample : loud) {
        ASSERT_LE(std::abs(sample), 1 / std::tanh(3.0) + 1e-6);
    }
    std::vector<float> silence(4800, 0.0f);
    SimEffects::distort(silence);
    EXPECT_EQ(rms(silence, 0), 0);
}

TEST(SimEffects, TheNoiseIsUniformWithinItsVolume) {
    SimEffects::Noise noise;
    std::vector<float> samples;
    float peak = 0;
    for (int i = 0; i < 48000; ++i) {
        samples.push_back(noise.next(0.3));
        peak = std::max(peak, std::abs(samples.back()));
    }
    EXPECT_LE(peak, 0.3f);
    EXPECT_GT(peak, 0.29f);
    EXPECT_NEAR(rms(samples, 0), 0.3 / std::sqrt(3.0), 0.005);
    EXPECT_EQ(noise.next(0), 0.0f);
}

}  // namespace
