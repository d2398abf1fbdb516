#pragma once
// The least the radios' audio can cost: the filters, clip, noise and saturating add of the
// mixer, in plain loops over float buffers: no connection or published state to read, no
// speaker to look up, no conversion from or to 16-bit samples.
//
// The floors are written in SSE2 intrinsics: they measure the mixer's fast path (mixer/simd4.h),
// the one every x86 build takes. A build for a processor without SSE2 leaves the benchmarks out
// (VALDRA_BENCHMARKS=OFF).

#include "mixer/hiss_generator.h"
#include "mixer/voice_effect.h"

namespace bench {

// One speaker's mono voice, in place.
void floorVoice(const VoiceEffect& effect, VoiceEffect::State& state, float* samples, int frames);
// One radio's hiss, or two radios' at once, added to every channel and held within the sample limits.
void floorHiss(HissGenerator& generator, float amplitude, float* samples, int frames, int channels);
void floorTwoHisses(HissGenerator& first, float firstAmplitude, HissGenerator& second, float secondAmplitude,
                    float* samples, int frames, int channels);
// One radio's hiss in one channel of each frame alone: a radio put in one ear.
void floorHissInChannel(HissGenerator& generator, float amplitude, float* samples, int frames, int channels,
                        int channel);

}  // namespace bench
