#pragma once
// What every simulated speaker says while talking: its own phrase over and over, with a pause
// between, or, for a speaker without one, a speech-like signal of its own. Both the players'
// audio and the rendered session take their voices from here, so the two agree.
//
// Set up before anything reads it; afterwards only read, from any thread.

#include "host/voice_types.h"

#include <map>
#include <vector>

namespace sim {

class SpeechSignal {
public:
    static constexpr int kRate = 48000;
    static constexpr short kPeak = 6000;
    static constexpr int kPauseSamples = kRate * 2 / 5;  // 0.4 s between two sayings

    void setPhrase(ClientId speaker, std::vector<short> samples);
    bool hasPhrase(ClientId speaker) const { return phrases_.count(speaker) != 0; }

    // The sample of the speaker's voice that many samples after it began to talk.
    short at(ClientId speaker, long long sample) const;
    // count samples of it from there on.
    std::vector<short> say(ClientId speaker, long long first, long long count) const;

    // The speech-like signal: a few harmonics under a syllable envelope, peak about kPeak.
    static short synthetic(ClientId speaker, long long sample);

private:
    std::map<ClientId, std::vector<short>> phrases_;
};

}  // namespace sim
