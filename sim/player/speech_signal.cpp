/*
 * Computes a voice from the speaker and the sample number alone, so that callers asking for the
 * same stretch hear the same sound. A stored phrase is looped; without one the synthetic signal is
 * used.
 */
#include "player/speech_signal.h"

#include <algorithm>
#include <cmath>

namespace sim {

void SpeechSignal::setPhrase(ClientId speaker, std::vector<short> samples) {
    if (samples.empty()) {
        // A stored empty phrase would play as silence; without an entry the speaker falls back to
        // the synthetic signal.
        phrases_.erase(speaker);
    } else {
        phrases_[speaker] = std::move(samples);
    }
}

namespace {

short phraseAt(const std::vector<short>& phrase, long long sample) {
    const long long length = static_cast<long long>(phrase.size());
    const long long period = length + SpeechSignal::kPauseSamples;
    // The second modulo handles negative positions: a 48000-sample phrase has a period of 67200,
    // so sample -1 becomes 67199, inside the pause.
    const long long within = ((sample % period) + period) % period;
    return within < length ? phrase[static_cast<size_t>(within)] : 0;
}

}  // namespace

short SpeechSignal::at(ClientId speaker, long long sample) const {
    const auto phrase = phrases_.find(speaker);
    return phrase == phrases_.end() ? synthetic(speaker, sample) : phraseAt(phrase->second, sample);
}

std::vector<short> SpeechSignal::say(ClientId speaker, long long first, long long count) const {
    std::vector<short> samples(static_cast<size_t>(std::max(0LL, count)));
    const auto phrase = phrases_.find(speaker);
    for (size_t i = 0; i < samples.size(); ++i) {
        const long long sample = first + static_cast<long long>(i);
        samples[i] = phrase == phrases_.end() ? synthetic(speaker, sample) : phraseAt(phrase->second, sample);
    }
    return samples;
}

short SpeechSignal::synthetic(ClientId speaker, long long sample) {
    const double t = static_cast<double>(sample) / kRate;
    // Speaker 21 gets 95 + 777 % 120 = 152 Hz and 3.4 syllables a second.
    const double pitch = 95.0 + (speaker * 37) % 120;
    const double syllables = 3.0 + (speaker % 5) * 0.4;
    const double envelope = 0.3 + 0.7 * (0.5 - 0.5 * std::cos(2 * M_PI * syllables * t + speaker));
    double value = 0;
    for (int harmonic = 1; harmonic <= 4; ++harmonic) {
        value += std::sin(2 * M_PI * pitch * harmonic * t + speaker * harmonic) / harmonic;
    }
    // The harmonics sum to at most 1 + 1/2 + 1/3 + 1/4 = 2.08, so dividing by 2.1 stays within
    // kPeak.
    return static_cast<short>(std::lround(std::clamp(kPeak * envelope * value / 2.1, -32768.0, 32767.0)));
}

}  // namespace sim
