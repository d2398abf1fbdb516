#pragma once
// Where a radio's sound goes and how loud: the player picks, per radio, an ear and a volume.
// Both ears at full volume (gain 1) is the sound as it always was, sample for sample.

#include <cmath>

enum class Ear { Both, Left, Right };

constexpr float kNormalGain = 1.0f;
constexpr float kMaxGain = 2.0f;

// A gain as the audio keeps it: within 0..kMaxGain. NaN is the normal gain: a setting read
// wrong should leave the radio as it sounds by default, not silence it or blare.
inline float keptGain(float gain) {
    if (std::isnan(gain)) {
        return kNormalGain;
    }
    return gain < 0.0f ? 0.0f : (gain > kMaxGain ? kMaxGain : gain);
}

// Any value outside the three, as a cast from a number might give, is both ears.
inline Ear keptEar(Ear ear) {
    return ear == Ear::Left || ear == Ear::Right ? ear : Ear::Both;
}
