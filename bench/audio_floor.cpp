#include "audio_floor.h"

namespace bench {

namespace {

float saturated(float value) {
    return value < -32768.0f ? -32768.0f : (value > 32767.0f ? 32767.0f : value);
}

}  // namespace

// Four samples at a time, as the effect runs on a block.
void floorVoice(const VoiceEffect& effect, VoiceEffect::State& state, float* samples, int frames) {
    VoiceEffect::State s = state;
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        _mm_storeu_ps(samples + i, effect.step4(s, _mm_loadu_ps(samples + i)));
    }
    for (; i < frames; ++i) {
        samples[i] = effect.step(s, samples[i]);
    }
    state = s;
}

void floorHiss(HissGenerator& generator, float amplitude, float* samples, int frames, int channels) {
    HissGenerator g = generator;
    for (int f = 0; f < frames; ++f) {
        const float value = amplitude * g.next();
        float* frame = samples + f * channels;
        for (int c = 0; c < channels; ++c) {
            frame[c] = saturated(frame[c] + value);
        }
    }
    generator = g;
}

void floorTwoHisses(HissGenerator& first, float firstAmplitude, HissGenerator& second, float secondAmplitude,
                    float* samples, int frames, int channels) {
    HissGenerator a = first;
    HissGenerator b = second;
    for (int f = 0; f < frames; ++f) {
        const float value = firstAmplitude * a.next() + secondAmplitude * b.next();
        float* frame = samples + f * channels;
        for (int c = 0; c < channels; ++c) {
            frame[c] = saturated(frame[c] + value);
        }
    }
    first = a;
    second = b;
}

}  // namespace bench
