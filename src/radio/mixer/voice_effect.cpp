#include "radio/mixer/voice_effect.h"

#include <cmath>
#include <cstring>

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

VoiceEffect::VoiceEffect()
    : hp(highPass(kLowCut)), lp(lowPass(kHighCut)), hp4(overFour(hp)), lp4(overFour(lp)) {}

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

// Each column by running the section's recurrence over four samples from one unit of that
// input or memory, everything else zero.
VoiceEffect::Section4 VoiceEffect::overFour(const Section& c) {
    const auto outputs = [&c](const double (&x)[4], double x1, double x2, double y1, double y2) {
        Float4 y;
        for (int n = 0; n < 4; ++n) {
            const double out = c.b0 * x[n] + c.b1 * x1 + c.b2 * x2 - c.a1 * y1 - c.a2 * y2;
            x2 = x1, x1 = x[n];
            y2 = y1, y1 = out;
            y[n] = static_cast<float>(out);
        }
        return y;
    };
    Section4 block;
    for (int k = 0; k < 4; ++k) {
        double unit[4] = {0, 0, 0, 0};
        unit[k] = 1;
        block.input[k] = outputs(unit, 0, 0, 0, 0);
    }
    const double none[4] = {0, 0, 0, 0};
    block.in1 = outputs(none, 1, 0, 0, 0);
    block.in2 = outputs(none, 0, 1, 0, 0);
    block.out1 = outputs(none, 0, 0, 1, 0);
    block.out2 = outputs(none, 0, 0, 0, 1);
    return block;
}

void VoiceEffect::flushDenormals(State& s) {
    s.h1 = flushed(s.h1), s.h2 = flushed(s.h2);
    s.l1 = flushed(s.l1), s.l2 = flushed(s.l2);
}

void VoiceEffect::process(State& state, short* samples, int frames, int channels) const {
    if (samples == nullptr || frames <= 0 || channels <= 0) {
        return;
    }
    state = channels == 1 ? processMono(state, samples, frames) : processMixedDown(state, samples, frames, channels);
    flushDenormals(state);
}

// The memory travels by value, so that it stays in registers through the loop. The clip keeps
// every result within half of full scale: no conversion below can overflow.
VoiceEffect::State VoiceEffect::processMono(State s, short* samples, int frames) const {
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        Short4 at;
        std::memcpy(&at, samples + i, sizeof at);
        const Float4 in = __builtin_convertvector(__builtin_convertvector(at, Int4), Float4);
        at = __builtin_convertvector(__builtin_convertvector(step4(s, in), Int4), Short4);
        std::memcpy(samples + i, &at, sizeof at);
    }
    for (; i < frames; ++i) {
        samples[i] = static_cast<short>(step(s, samples[i]));
    }
    return s;
}

VoiceEffect::State VoiceEffect::processMixedDown(State s, short* samples, int frames, int channels) const {
    const float share = 1.0f / static_cast<float>(channels);
    const auto average = [&](int frame) {
        const short* at = samples + samplesIn(frame, channels);
        long long sum = 0;
        for (int c = 0; c < channels; ++c) {
            sum += at[c];
        }
        return static_cast<float>(sum) * share;
    };
    const auto write = [&](int frame, int value) {
        short* at = samples + samplesIn(frame, channels);
        for (int c = 0; c < channels; ++c) {
            at[c] = static_cast<short>(value);
        }
    };
    int f = 0;
    for (; f + 4 <= frames; f += 4) {
        const Float4 in = {average(f), average(f + 1), average(f + 2), average(f + 3)};
        const Int4 out = __builtin_convertvector(step4(s, in), Int4);
        for (int k = 0; k < 4; ++k) {
            write(f + k, out[k]);
        }
    }
    for (; f < frames; ++f) {
        write(f, static_cast<int>(step(s, average(f))));
    }
    return s;
}
