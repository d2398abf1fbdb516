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
// The filters are Direct Form I sections, evaluated so that the only arithmetic from one
// output to the next is one multiply and one subtract: the recurrence, not the instruction
// count, bounds the cost per sample.

#include "radio/mixer/sample_format.h"

class VoiceEffect {
public:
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

    static constexpr float kInputScale = kDrive / 32768.0f;
    static constexpr float kOutputScale = kCeiling * kFullScale;

    static Section highPass(double corner);
    static Section lowPass(double corner);
    static void flushDenormals(State& s);

    Section hp;
    Section lp;
};
