#pragma once
// The voice client's audio as the interface-26 callbacks hand it over: signed 16-bit samples
// at 48 kHz, interleaved, a block of `frames` frames of `channels` samples each. Nothing
// announces these; they are what the client's decoder and mixer use, so the filters below
// are designed for 48 kHz and every sample is a short.

#include <cstddef>

constexpr double kSampleRate = 48000.0;
constexpr int kSampleMin = -32768;
constexpr int kSampleMax = 32767;
// Full scale of a sample in floating point: the hiss level and the soft clip are fractions of it.
constexpr float kFullScale = 32767.0f;

inline short clampToSample(int value) {
    return static_cast<short>(value < kSampleMin ? kSampleMin : (value > kSampleMax ? kSampleMax : value));
}

// The samples a block holds; no product of two ints overflows.
inline size_t samplesIn(int frames, int channels) {
    return static_cast<size_t>(frames) * static_cast<size_t>(channels);
}
