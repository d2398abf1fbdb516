#pragma once
// What makes a voice sound as if it came out of a handheld radio: a band-pass of about 300 to
// 3000 Hz, a second-order high-pass and low-pass, then a soft clip that rounds off the loud
// parts. The filters remember the last samples, so each speaker keeps a State of its own from
// one block to the next; the effect itself holds only constants and is shared by all.
//
// A voice of several channels is mixed down to the average of its channels, which goes through
// the effect once and is written back to every channel: a radio has one loudspeaker, and one
// small state per speaker then serves any channel count.
//
// A filter's recurrence makes each output wait for the one before, which would bound the cost
// per sample however few the operations. So four samples are computed at once: each output
// of a block of four is a fixed linear combination of the four inputs and of the filters'
// memory before the block, worked out once from the coefficients. The recurrence then runs
// from block to block, a quarter as often, and the arithmetic inside a block is four lanes
// wide. Blocks shorter than four samples at the end
// of a call go through the same filters one sample at a time; both ways agree to within the
// rounding of a float.
//
// The four lanes need SSE2 for the fast path: every x86-64 processor has it, and the 32-bit
// Windows build is compiled with -msse2. The arithmetic on them is written with GCC's or
// Clang's vector extensions (+, *, lane [i]), which every target of those compilers has.
// Without SSE2, or with VALDRA_PORTABLE_AUDIO=1, the portable path of mixer/simd4.h does the
// same in plain C++, to the same bits.

#include "mixer/ear.h"
#include "mixer/sample_format.h"
#include "mixer/simd4.h"

class VoiceEffect {
public:
    // Four floats in one register (mixer/simd4.h); the compiler's vector arithmetic works on
    // them directly.
    using Float4 = simd4::Float4;

    // A speaker's filter memory: the last two inputs, high-pass and low-pass outputs, in sample units.
    struct State {
        float x1 = 0, x2 = 0;
        float h1 = 0, h2 = 0;
        float l1 = 0, l2 = 0;
    };

    static constexpr double kLowCut = 300.0;    // Hz, high-pass corner
    static constexpr double kHighCut = 3000.0;  // Hz, low-pass corner
    // The clip sees the band-limited voice at kDrive times its level and gives at most
    // kCeiling of full scale: quiet speech comes out 1.25 times louder, a peak at -6 dBFS
    // 3 dB below that, and nothing louder than half of full scale.
    static constexpr float kDrive = 2.5f;
    static constexpr float kCeiling = 0.5f;

    VoiceEffect();

    // tanh-like: odd, rising, within +-1 (up to rounding), +-1 with a flat slope from +-3 on.
    static float softClip(float x) {
        const float t = x < -3.0f ? -3.0f : (x > 3.0f ? 3.0f : x);
        const float t2 = t * t;
        return t * (27.0f + t2) / (27.0f + 9.0f * t2);
    }

    static Float4 softClip(Float4 x) {
        const Float4 low = {-3.0f, -3.0f, -3.0f, -3.0f};
        const Float4 high = {3.0f, 3.0f, 3.0f, 3.0f};
        const Float4 t = simd4::minimum(simd4::maximum(x, low), high);
        const Float4 t2 = t * t;
        return t * (27.0f + t2) / (27.0f + 9.0f * t2);
    }

    // Four samples through both filters and the clip.
    Float4 step4(State& s, Float4 x) const {
        const Block4& b = both;
        const Float4 fromX = x[0] * b.hIn[0] + x[1] * b.hIn[1] + (x[2] * b.hIn[2] + x[3] * b.hIn[3]);
        // The memory's newest values come last: only they wait for the block before.
        const Float4 h = fromX + (s.x1 * b.hX1 + s.x2 * b.hX2) + s.h2 * b.hH2 + s.h1 * b.hH1;
        const Float4 l = x[0] * b.lIn[0] + x[1] * b.lIn[1] + (x[2] * b.lIn[2] + x[3] * b.lIn[3]) +
                         (s.x1 * b.lX1 + s.x2 * b.lX2) + (s.h1 * b.lH1 + s.h2 * b.lH2) + s.l2 * b.lL2 + s.l1 * b.lL1;
        s.x2 = x[2], s.x1 = x[3];
        s.h2 = h[2], s.h1 = h[3];
        s.l2 = l[2], s.l1 = l[3];
        return softClip(l * kInputScale) * kOutputScale;
    }

    // One sample through both filters and the clip.
    float step(State& s, float x) const {
        const float h = hp.b0 * x + hp.b1 * s.x1 + hp.b2 * s.x2 - hp.a2 * s.h2 - hp.a1 * s.h1;
        const float l = lp.b0 * h + lp.b1 * s.h1 + lp.b2 * s.h2 - lp.a2 * s.l2 - lp.a1 * s.l1;
        s.x2 = s.x1, s.x1 = x;
        s.h2 = s.h1, s.h1 = h;
        s.l2 = s.l1, s.l1 = l;
        return softClip(l * kInputScale) * kOutputScale;
    }

    // The block in place: frames of interleaved channels, state carried on. The output is
    // scaled by the gain as keptGain keeps it, saturating at the sample limits (which the
    // ceiling, times at most 2, never quite reaches); at gain 1 it is the effect's own output.
    void process(State& state, short* samples, int frames, int channels, float gain = kNormalGain) const;

private:
    // y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], normalised so that a0 = 1.
    struct Section {
        float b0, b1, b2, a1, a2;
    };

    // Both sections over four samples: what each of the four outputs of the high-pass (h) and
    // of the low-pass (l) takes from each input of the block and from each value of the memory
    // before it. Working out l straight from the inputs, rather than from h, spares the
    // low-pass its wait for the high-pass and the shuffles of a second set of inputs.
    struct Block4 {
        Float4 hIn[4], hX1, hX2, hH1, hH2;
        Float4 lIn[4], lX1, lX2, lH1, lH2, lL1, lL2;
    };

    static constexpr float kInputScale = kDrive / 32768.0f;
    static constexpr float kOutputScale = kCeiling * kFullScale;

    static Section highPass(double corner);
    static Section lowPass(double corner);
    static Block4 overFour(const Section& highPass, const Section& lowPass);

    template <bool Scaled>
    State processMono(State s, short* samples, int frames, float gain) const;
    template <bool Scaled>
    State processMixedDown(State s, short* samples, int frames, int channels, float gain) const;
    static void flushDenormals(State& s);

    Section hp;
    Section lp;
    Block4 both;
};
