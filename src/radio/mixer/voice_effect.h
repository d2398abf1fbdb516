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
// of a block of four is a fixed linear combination of the four inputs and of the section's
// memory before the block (two inputs, two outputs), worked out once from the section's
// coefficients. The recurrence then runs from block to block, a quarter as often, and the
// arithmetic inside a block is four lanes wide. Blocks shorter than four samples at the end
// of a call go through the same filters one sample at a time; both ways agree to within the
// rounding of a float.

#include "radio/mixer/sample_format.h"

class VoiceEffect {
public:
    using Float4 = float __attribute__((vector_size(16)));

    // A speaker's filter memory: the last two inputs, high-pass and low-pass outputs, in sample units.
    struct State {
        float x1 = 0, x2 = 0;
        float h1 = 0, h2 = 0;
        float l1 = 0, l2 = 0;
    };

    static constexpr double kLowCut = 300.0;    // Hz, high-pass corner
    static constexpr double kHighCut = 3000.0;  // Hz, low-pass corner
    // The clip sees the band-limited voice at kDrive times its level and gives at most
    // kCeiling of full scale: quiet speech passes about 1.25 times louder, peaks above about
    // -12 dBFS are audibly rounded off, and nothing leaves louder than half of full scale.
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
        Float4 t = x < low ? low : x;
        t = t > high ? high : t;
        const Float4 t2 = t * t;
        return t * (27.0f + t2) / (27.0f + 9.0f * t2);
    }

    // Four samples through both filters and the clip.
    Float4 step4(State& s, Float4 x) const {
        const Float4 h = hp4.apply(x, s.x1, s.x2, s.h1, s.h2);
        const Float4 l = lp4.apply(h, s.h1, s.h2, s.l1, s.l2);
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

    // The block in place: frames of interleaved channels, state carried on.
    void process(State& state, short* samples, int frames, int channels) const;

private:
    // y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2], normalised so that a0 = 1.
    struct Section {
        float b0, b1, b2, a1, a2;
    };

    // A section over four samples: what each of the four outputs takes from each input of the
    // block and from the memory before it.
    struct Section4 {
        Float4 input[4];
        Float4 in1, in2, out1, out2;

        Float4 apply(Float4 x, float x1, float x2, float y1, float y2) const {
            // The previous outputs come last: only they wait for the block before.
            const Float4 fed = (x[0] * input[0] + x[1] * input[1]) + (x[2] * input[2] + x[3] * input[3]) +
                               (x1 * in1 + x2 * in2);
            return fed + y2 * out2 + y1 * out1;
        }
    };

    static constexpr float kInputScale = kDrive / 32768.0f;
    static constexpr float kOutputScale = kCeiling * kFullScale;

    static Section highPass(double corner);
    static Section lowPass(double corner);
    static Section4 overFour(const Section& section);
    using Int4 = int __attribute__((vector_size(16)));
    using Short4 = short __attribute__((vector_size(8)));

    State processMono(State s, short* samples, int frames) const;
    State processMixedDown(State s, short* samples, int frames, int channels) const;
    static void flushDenormals(State& s);

    Section hp;
    Section lp;
    Section4 hp4;
    Section4 lp4;
};
