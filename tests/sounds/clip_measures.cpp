/*
 * Turns a stretch of a WavClip into single numbers: levels, spectral peaks and threshold times.
 * The Span's milliseconds are first mapped to sample indices, which the clip clamps to its own
 * length, and the half-open range between them is then walked. The spectral measures copy that
 * range through a Hann window and evaluate it one frequency at a time, so their cost is samples
 * times frequencies tried. Nothing is kept between calls, and an empty range yields a fallback
 * value instead of an error.
 */
#include "clip_measures.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Range {
    int first;
    int end;
};

Range indices(const WavClip& clip, Span span) {
    return {clip.indexAtMs(span.fromMs), clip.indexAtMs(span.toMs)};
}

std::vector<double> hannWindowed(const WavClip& clip, Span span) {
    const Range range = indices(clip, span);
    const int length = std::max(0, range.end - range.first);
    std::vector<double> windowed(length);
    for (int offset = 0; offset < length; ++offset) {
        // With a single sample, length - 1 would be a zero divisor, so that sample's weight is set
        // to 0.
        const double window = length < 2 ? 0.0 : 0.5 - 0.5 * std::cos(2.0 * kPi * offset / (length - 1));
        windowed[offset] = window * clip.level(range.first + offset);
    }
    return windowed;
}

// Goertzel's recurrence: the magnitude of the samples' spectrum at one frequency.
double spectrumMagnitude(const std::vector<double>& samples, int sampleRate, double frequency) {
    const double coefficient = 2.0 * std::cos(2.0 * kPi * frequency / sampleRate);
    double previous = 0.0;
    double beforePrevious = 0.0;
    for (double sample : samples) {
        const double current = sample + coefficient * previous - beforePrevious;
        beforePrevious = previous;
        previous = current;
    }
    // Rounding can push the squared magnitude slightly below zero, and the clamp keeps sqrt from
    // returning NaN.
    return std::sqrt(
        std::max(0.0, previous * previous + beforePrevious * beforePrevious - coefficient * previous * beforePrevious));
}

// The frequency of the largest magnitude, from `lowHz` in steps up to `highHz`.
double strongestOf(const std::vector<double>& samples, int sampleRate, double lowHz, double highHz, double step) {
    double strongest = lowHz;
    // Lies below any real magnitude, so lowHz is taken first; on a tie the lower frequency stays.
    double strongestMagnitude = -1.0;
    for (double frequency = lowHz; frequency <= highHz; frequency += step) {
        const double magnitude = spectrumMagnitude(samples, sampleRate, frequency);
        if (magnitude > strongestMagnitude) {
            strongestMagnitude = magnitude;
            strongest = frequency;
        }
    }
    return strongest;
}

}  // namespace

double peakLevel(const WavClip& clip, Span span) {
    return std::max(highestLevel(clip, span), -lowestLevel(clip, span));
}

double highestLevel(const WavClip& clip, Span span) {
    const Range range = indices(clip, span);
    // An empty span returns this -1, and with lowestLevel's 1 it makes peakLevel -1 as well.
    double highest = -1.0;
    for (int index = range.first; index < range.end; ++index) {
        highest = std::max(highest, clip.level(index));
    }
    return highest;
}

double lowestLevel(const WavClip& clip, Span span) {
    const Range range = indices(clip, span);
    double lowest = 1.0;
    for (int index = range.first; index < range.end; ++index) {
        lowest = std::min(lowest, clip.level(index));
    }
    return lowest;
}

double rmsDbfs(const WavClip& clip, Span span) {
    const Range range = indices(clip, span);
    double sum = 0.0;
    for (int index = range.first; index < range.end; ++index) {
        sum += clip.level(index) * clip.level(index);
    }
    // Covers 0/0 for an empty span and log10(0) for silence.
    if (range.end <= range.first || sum == 0.0) {
        return -std::numeric_limits<double>::infinity();
    }
    // The mean is of squares, hence 10 and not 20: a constant level of 0.5 gives 10 * log10(0.25),
    // about -6 dB.
    return 10.0 * std::log10(sum / (range.end - range.first));
}

double strongestFrequency(const WavClip& clip, Span span, double lowHz, double highHz) {
    const std::vector<double> samples = hannWindowed(clip, span);
    // For 519 to 639 Hz this takes 121 coarse steps and about 41 fine ones, instead of some 2400
    // at 0.05 Hz. The fine pass may end up to 1 Hz outside the asked range.
    const double coarse = strongestOf(samples, clip.sampleRate(), lowHz, highHz, 1.0);
    return strongestOf(samples, clip.sampleRate(), coarse - 1.0, coarse + 1.0, 0.05);
}

double harmonicDbBelow(const WavClip& clip, Span span, double fundamentalHz, int harmonic) {
    const std::vector<double> samples = hannWindowed(clip, span);
    const double fundamental = spectrumMagnitude(samples, clip.sampleRate(), fundamentalHz);
    const double overtone = spectrumMagnitude(samples, clip.sampleRate(), harmonic * fundamentalHz);
    // The floor avoids dividing by zero when the overtone is absent. A fundamental ten times the
    // overtone gives 20 dB.
    return 20.0 * std::log10(fundamental / std::max(overtone, 1e-12));
}

double firstReachingMs(const WavClip& clip, Span span, double level) {
    const Range range = indices(clip, span);
    for (int index = range.first; index < range.end; ++index) {
        if (std::fabs(clip.level(index)) >= level) {
            return clip.msAtIndex(index);
        }
    }
    return -1.0;
}

double lastReachingEndMs(const WavClip& clip, Span span, double level) {
    const Range range = indices(clip, span);
    for (int index = range.end - 1; index >= range.first; --index) {
        if (std::fabs(clip.level(index)) >= level) {
            return clip.msAtIndex(index + 1);
        }
    }
    return -1.0;
}
