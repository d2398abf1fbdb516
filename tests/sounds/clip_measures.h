#pragma once
// What a listener notices in a stretch of a clip, measured: levels, the tone's pitch and
// harmonics (by Goertzel's single-frequency DFT over a Hann window), and where a tone sounds.
// Spans are [fromMs, toMs).

#include "wav_clip.h"

struct Span {
    double fromMs;
    double toMs;
};

double peakLevel(const WavClip& clip, Span span);     // the largest magnitude
double highestLevel(const WavClip& clip, Span span);  // the most positive sample
double lowestLevel(const WavClip& clip, Span span);   // the most negative sample
double rmsDbfs(const WavClip& clip, Span span);       // -inf for digital silence

// The frequency between lowHz and highHz at which the span's spectrum peaks, to 0.05 Hz.
double strongestFrequency(const WavClip& clip, Span span, double lowHz, double highHz);

// How far the given harmonic of `fundamentalHz` lies below the fundamental, in dB.
double harmonicDbBelow(const WavClip& clip, Span span, double fundamentalHz, int harmonic);

// The time of the first sample in the span whose magnitude reaches `level`, and the end of
// the last one; -1 when none does.
double firstReachingMs(const WavClip& clip, Span span, double level);
double lastReachingEndMs(const WavClip& clip, Span span, double level);
