/*
 * Gives a speaker's voice one sample at a time, from the phrase set for that speaker, looped with
 * a pause, or else from a tone computed from id and index alone.
 */
#include "speech_signal.h"

#include <algorithm>
#include <cmath>

namespace sim {

void SpeechSignal::setPhrase(ClientId speaker, std::vector<short> samples) {
    if (samples.empty()) {
        phrases_.erase(speaker);
    } else {
        phrases_[speaker] = std::move(samples);
    }
}

short SpeechSignal::at(ClientId speaker, long long sample) const {
    const auto phrase = phrases_.find(speaker);
    if (phrase == phrases_.end()) {
        return synthetic(speaker, sample);
    }
    const long long length = static_cast<long long>(phrase->second.size());
    // The second remainder keeps negative samples in range: with a period of 10, -3 becomes 7.
    const long long within = ((sample % (length + kPauseSamples)) + length + kPauseSamples) % (length + kPauseSamples);
    return within < length ? phrase->second[static_cast<size_t>(within)] : 0;
}

short SpeechSignal::synthetic(ClientId speaker, long long sample) {
    const double t = static_cast<double>(sample) / kRate;
    // Speaker 4 gets 95 + 148 % 120 = 123 Hz.
    const double pitch = 95.0 + (speaker * 37) % 120;
    const double syllables = 3.0 + (speaker % 5) * 0.4;
    const double envelope = 0.3 + 0.7 * (0.5 - 0.5 * std::cos(2 * M_PI * syllables * t + speaker));
    double value = 0;
    for (int harmonic = 1; harmonic <= 4; ++harmonic) {
        value += std::sin(2 * M_PI * pitch * harmonic * t + speaker * harmonic) / harmonic;
    }
    // The harmonics sum to at most 1 + 1/2 + 1/3 + 1/4, about 2.08, so dividing by 2.1 stays
    // within kPeak.
    return static_cast<short>(std::lround(std::clamp(kPeak * envelope * value / 2.1, -32768.0, 32767.0)));
}

}  // namespace sim
