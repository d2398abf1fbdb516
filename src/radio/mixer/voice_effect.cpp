#include "radio/mixer/voice_effect.h"

#include <cmath>

namespace {

// Butterworth: the flattest pass band a second-order section can have.
constexpr double kQuality = 0.70710678118654752;
constexpr double kPi = 3.14159265358979323846;

// Below this a filter's memory is inaudible; left alone, it would decay through the
// denormal range, where every multiply costs a hundred times more.
constexpr float kDenormalGuard = 1e-15f;

float flushed(float value) {
    return std::fabs(value) < kDenormalGuard ? 0.0f : value;
}

}  // namespace

VoiceEffect::VoiceEffect() : hp(highPass(kLowCut)), lp(lowPass(kHighCut)) {}

// The usual bilinear-transform designs of a second-order high-pass and low-pass.
VoiceEffect::Section VoiceEffect::highPass(double corner) {
    const double w = 2.0 * kPi * corner / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * kQuality);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {static_cast<float>((1.0 + c) / 2.0 / a0), static_cast<float>(-(1.0 + c) / a0),
            static_cast<float>((1.0 + c) / 2.0 / a0), static_cast<float>(-2.0 * c / a0),
            static_cast<float>((1.0 - alpha) / a0)};
}

VoiceEffect::Section VoiceEffect::lowPass(double corner) {
    const double w = 2.0 * kPi * corner / kSampleRate;
    const double alpha = std::sin(w) / (2.0 * kQuality);
    const double c = std::cos(w);
    const double a0 = 1.0 + alpha;
    return {static_cast<float>((1.0 - c) / 2.0 / a0), static_cast<float>((1.0 - c) / a0),
            static_cast<float>((1.0 - c) / 2.0 / a0), static_cast<float>(-2.0 * c / a0),
            static_cast<float>((1.0 - alpha) / a0)};
}

void VoiceEffect::flushDenormals(State& s) {
    s.h1 = flushed(s.h1), s.h2 = flushed(s.h2);
    s.l1 = flushed(s.l1), s.l2 = flushed(s.l2);
}

void VoiceEffect::process(State& state, short* samples, int frames, int channels) const {
    if (samples == nullptr || frames <= 0 || channels <= 0) {
        return;
    }
    // A local copy keeps the memory in registers through the loop.
    State s = state;
    if (channels == 1) {
        for (int i = 0; i < frames; ++i) {
            // The clip keeps the result within half of full scale: the conversion cannot overflow.
            samples[i] = static_cast<short>(step(s, samples[i]));
        }
    } else {
        const float share = 1.0f / static_cast<float>(channels);
        for (int f = 0; f < frames; ++f) {
            short* frame = samples + samplesIn(f, channels);
            long long sum = 0;
            for (int c = 0; c < channels; ++c) {
                sum += frame[c];
            }
            const short out = static_cast<short>(step(s, static_cast<float>(sum) * share));
            for (int c = 0; c < channels; ++c) {
                frame[c] = out;
            }
        }
    }
    flushDenormals(s);
    state = s;
}
