/*
 * Filters voices and adds hiss directly in the caller's float buffer, as the baseline the mixer is
 * timed against. Voices go through VoiceEffect four samples at a time; hiss is drawn four frames
 * at a time, scaled, added and clamped to the 16-bit limits. Each entry point works on a local
 * copy of the filter or generator state and writes it back at the end, so a caller must pass the
 * same object for consecutive blocks to continue one signal.
 */
#include "audio_floor.h"

#include <emmintrin.h>

namespace bench {

namespace {

float saturated(float value) {
    return value < -32768.0f ? -32768.0f : (value > 32767.0f ? 32767.0f : value);
}

// The same shapes as the mixer's: four mono frames or four stereo frames in vector registers,
// anything else one sample at a time.
void addToFourMono(float* at, __m128 noise) {
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    _mm_storeu_ps(at, _mm_min_ps(_mm_max_ps(_mm_add_ps(_mm_loadu_ps(at), noise), low), high));
}

void addToFourStereo(float* at, __m128 left, __m128 right) {
    const __m128 low = _mm_set1_ps(-32768.0f), high = _mm_set1_ps(32767.0f);
    // Interleaves the noise to match the frames: unpacklo gives L0 R0 L1 R1 for the first four
    // floats, unpackhi gives L2 R2 L3 R3 for the rest.
    const __m128 first = _mm_add_ps(_mm_loadu_ps(at), _mm_unpacklo_ps(left, right));
    const __m128 second = _mm_add_ps(_mm_loadu_ps(at + 4), _mm_unpackhi_ps(left, right));
    _mm_storeu_ps(at, _mm_min_ps(_mm_max_ps(first, low), high));
    _mm_storeu_ps(at + 4, _mm_min_ps(_mm_max_ps(second, low), high));
}

void addToFrames(float* at, int count, int channels, const float* values) {
    for (int k = 0; k < count; ++k) {
        float* frame = at + k * channels;
        for (int c = 0; c < channels; ++c) {
            frame[c] = saturated(frame[c] + values[k]);
        }
    }
}

// The mixer adds whole numbers of noise; here the floats themselves do.
void addNoise(float* at, int count, int channels, __m128 noise) {
    // The vector paths write a full 4 or 8 floats, so a shorter last group must take the scalar
    // path or it would run past the buffer.
    if (count == 4 && channels == 1) {
        addToFourMono(at, noise);
    } else if (count == 4 && channels == 2) {
        addToFourStereo(at, noise, noise);
    } else {
        alignas(16) float values[4];
        _mm_store_ps(values, noise);
        addToFrames(at, count, channels, values);
    }
}

}  // namespace

// Four samples at a time, as the effect runs on a block.
void floorVoice(const VoiceEffect& effect, VoiceEffect::State& state, float* samples, int frames) {
    VoiceEffect::State s = state;
    int i = 0;
    for (; i + 4 <= frames; i += 4) {
        _mm_storeu_ps(samples + i, effect.step4(s, _mm_loadu_ps(samples + i)));
    }
    // Takes the one to three samples left over: 480 frames leave none, 483 leave three.
    for (; i < frames; ++i) {
        samples[i] = effect.step(s, samples[i]);
    }
    state = s;
}

// Four frames' noise at a time, as the generator gives it.
void floorHiss(HissGenerator& generator, float amplitude, float* samples, int frames, int channels) {
    HissGenerator g = generator;
    const __m128 scale = _mm_set1_ps(amplitude);
    for (int f = 0; f < frames; f += 4) {
        // A short last group still draws four values: with 6 frames the second pass uses two and
        // drops two, so the generator advances in whole groups.
        addNoise(samples + f * channels, frames - f < 4 ? frames - f : 4, channels, _mm_mul_ps(scale, g.next4()));
    }
    generator = g;
}

void floorTwoHisses(HissGenerator& first, float firstAmplitude, HissGenerator& second, float secondAmplitude,
                    float* samples, int frames, int channels) {
    HissGenerator a = first;
    HissGenerator b = second;
    const __m128 firstScale = _mm_set1_ps(firstAmplitude);
    const __m128 secondScale = _mm_set1_ps(secondAmplitude);
    for (int f = 0; f < frames; f += 4) {
        // The hisses are summed before the clamp. A sample of 32000 with +1000 and -500 gives
        // 32500; clamping after each would give 32267.
        const __m128 noise = _mm_add_ps(_mm_mul_ps(firstScale, a.next4()), _mm_mul_ps(secondScale, b.next4()));
        addNoise(samples + f * channels, frames - f < 4 ? frames - f : 4, channels, noise);
    }
    first = a;
    second = b;
}

void floorHissInChannel(HissGenerator& generator, float amplitude, float* samples, int frames, int channels,
                        int channel) {
    HissGenerator g = generator;
    const __m128 scale = _mm_set1_ps(amplitude);
    const __m128 none = _mm_setzero_ps();
    for (int f = 0; f < frames; f += 4) {
        const __m128 noise = _mm_mul_ps(scale, g.next4());
        const int count = frames - f < 4 ? frames - f : 4;
        float* at = samples + f * channels;
        if (count == 4 && channels == 2) {
            addToFourStereo(at, channel == 0 ? noise : none, channel == 0 ? none : noise);
        } else {
            alignas(16) float values[4];
            _mm_store_ps(values, noise);
            for (int k = 0; k < count; ++k) {
                float& sample = at[k * channels + channel];
                sample = saturated(sample + values[k]);
            }
        }
    }
    generator = g;
}

}  // namespace bench
