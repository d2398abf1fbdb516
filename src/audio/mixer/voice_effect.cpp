#include "mixer/voice_effect.h"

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

VoiceEffect::VoiceEffect() : hp(highPass(kLowCut)), lp(lowPass(kHighCut)), both(overFour(hp, lp)) {}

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

// Each column by running both sections over four samples from one unit of that input or
// memory value, everything else zero.
VoiceEffect::Block4 VoiceEffect::overFour(const Section& hp, const Section& lp) {
    struct Run {
        Float4 h, l;
    };
    const auto run = [&](int unitIn, double x1, double x2, double h1, double h2, double l1, double l2) {
        Run out;
        for (int n = 0; n < 4; ++n) {
            const double x = n == unitIn ? 1.0 : 0.0;
            const double h = hp.b0 * x + hp.b1 * x1 + hp.b2 * x2 - hp.a1 * h1 - hp.a2 * h2;
            const double l = lp.b0 * h + lp.b1 * h1 + lp.b2 * h2 - lp.a1 * l1 - lp.a2 * l2;
            x2 = x1, x1 = x;
            h2 = h1, h1 = h;
            l2 = l1, l1 = l;
            out.h[n] = static_cast<float>(h);
            out.l[n] = static_cast<float>(l);
        }
        return out;
    };
    Block4 b;
    for (int k = 0; k < 4; ++k) {
        const Run r = run(k, 0, 0, 0, 0, 0, 0);
        b.hIn[k] = r.h, b.lIn[k] = r.l;
    }
    const Run x1 = run(-1, 1, 0, 0, 0, 0, 0), x2 = run(-1, 0, 1, 0, 0, 0, 0);
    const Run h1 = run(-1, 0, 0, 1, 0, 0, 0), h2 = run(-1, 0, 0, 0, 1, 0, 0);
    const Run l1 = run(-1, 0, 0, 0, 0, 1, 0), l2 = run(-1, 0, 0, 0, 0, 0, 1);
    b.hX1 = x1.h, b.hX2 = x2.h, b.hH1 = h1.h, b.hH2 = h2.h;
    b.lX1 = x1.l, b.lX2 = x2.l, b.lH1 = h1.l, b.lH2 = h2.l, b.lL1 = l1.l, b.lL2 = l2.l;
    return b;
}

void VoiceEffect::flushDenormals(State& s) {
    s.h1 = flushed(s.h1), s.h2 = flushed(s.h2);
    s.l1 = flushed(s.l1), s.l2 = flushed(s.l2);
}

void VoiceEffect::process(State& state, short* samples, int frames, int channels, float gain) const {
    if (samples == nullptr || frames <= 0 || channels <= 0) {
        return;
    }
    const float kept = keptGain(gain);
    if (kept == kNormalGain) {
        state = channels == 1 ? processMono<false>(state, samples, frames, kept)
                              : processMixedDown<false>(state, samples, frames, channels, kept);
    } else {
        state = channels == 1 ? processMono<true>(state, samples, frames, kept)
                              : processMixedDown<true>(state, samples, frames, channels, kept);
    }
    flushDenormals(state);
}

// The memory travels by value, so that it stays in registers through the loop. The clip keeps
// every result within half of full scale, and a gain of at most 2 within full scale: no
// conversion below can overflow. A gain of 1 takes the loops without the multiply: the
// samples are the same either way, but at the Windows builds' -O2 the multiply costs some 4 %
// of a block.
template <bool Scaled>
VoiceEffect::State VoiceEffect::processMono(State s, short* samples, int frames, float gain) const {
    const Float4 scale = simd4::broadcast(gain);
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        const Float4 y = step4(s, simd4::toFloats(simd4::loadFour(samples + i)));
        // Storing saturates at the sample limits.
        simd4::storeFour(samples + i, simd4::truncated(Scaled ? y * scale : y));
    }
    for (; i < frames; ++i) {
        const float y = step(s, samples[i]);
        samples[i] = clampToSample(static_cast<int>(Scaled ? y * gain : y));
    }
    return s;
}

template <bool Scaled>
VoiceEffect::State VoiceEffect::processMixedDown(State s, short* samples, int frames, int channels, float gain) const {
    const Float4 scale = simd4::broadcast(gain);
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
        const short sample = clampToSample(value);
        for (int c = 0; c < channels; ++c) {
            at[c] = sample;
        }
    };
    int f = 0;
    for (; f + 4 <= frames; f += 4) {
        const Float4 in = {average(f), average(f + 1), average(f + 2), average(f + 3)};
        alignas(16) int out[4];
        const Float4 y = step4(s, in);
        simd4::storeInts(out, simd4::truncated(Scaled ? y * scale : y));
        for (int k = 0; k < 4; ++k) {
            write(f + k, out[k]);
        }
    }
    for (; f < frames; ++f) {
        const float y = step(s, average(f));
        write(f, static_cast<int>(Scaled ? y * gain : y));
    }
    return s;
}
