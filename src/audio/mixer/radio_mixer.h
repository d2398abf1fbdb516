#pragma once
// The radios' sound for a voice client that hands the plugin its audio instead of an audio
// system: the distorted voices of the peers a radio hears, and each radio's hiss.
//
// Two threads meet here. The client's main thread publishes what the radios decided: per
// radio and client whether that client's voice gets the radio effect, per radio the hiss
// level, and the connection whose audio is ours. The client's audio thread runs the two
// callbacks' bodies, which read that state and nothing else: no allocation, no lock, no
// call out. Every published value is one atomic word of its own, so a callback sees each
// either before or after a change, never half of one. One thread writes, one reads: every
// setter below belongs to the main thread, both process calls to the audio thread.
//
// The connection is stored with release and read with acquire: a callback that sees a new
// connection sees every effect and level set before it. The effects and levels themselves
// are relaxed, since nothing else travels with them.
//
// Filter memory for all 65536 client ids is allocated once, here, and written only by the
// audio thread. A client whose effect turns on anew (from no radio to one) starts from clean
// memory: each effect word carries a count of those turns, and the audio thread clears a
// speaker's memory when the count it last saw differs.

#include "mixer/hiss_generator.h"
#include "mixer/voice_effect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class RadioMixer {
public:
    static constexpr int kRadios = 2;  // 0 the short-range set, 1 the long-range set
    static constexpr int kClients = 65536;

    RadioMixer();
    ~RadioMixer();
    RadioMixer(const RadioMixer&) = delete;
    RadioMixer& operator=(const RadioMixer&) = delete;

    // Main thread. A radio index outside 0..1 is ignored.
    void setVoiceEffect(int radio, uint16_t client, bool on);
    // The hiss as a fraction of full scale: the level the radio plays its noise at. Kept
    // within 0..1; anything not above 0, NaN included, is no hiss.
    void setNoise(int radio, float level);
    // Only callbacks for this connection do anything; 0 is none.
    void setConnection(uint64_t connection);
    // As constructed: no effect, no hiss, no connection.
    void reset();

    // Audio thread. A speaker's decoded voice, in place: left bit for bit as it came unless
    // one of the radios gives this client the effect, then given it once.
    void processVoice(uint64_t connection, uint16_t client, short* samples, int frames, int channels);
    // The final mix, in place: each radio's hiss added, saturating at the sample limits. A
    // channel whose bit in fillMask is clear holds no data: it is written rather than added
    // to, and its bit is set. Only channels 0..31 have bits; the others always hold data.
    // The speaker layout is not needed: the hiss, like a radio's loudspeaker, is one sound,
    // the same on every channel. Without hiss nothing is touched, the mask included.
    void processMix(uint64_t connection, short* samples, int frames, int channels, const unsigned* speakers,
                    unsigned* fillMask);

private:
    // An effect word: bit r set while radio r gives the effect, the count of turns on above.
    static constexpr uint32_t kRadioBits = (1u << kRadios) - 1;

    struct Speaker {
        VoiceEffect::State filter;
        uint32_t generation = 0;  // the count of turns on that filter belongs to
    };

    bool ours(uint64_t connection, const short* samples, int frames, int channels) const;
    static void silenceEmptyChannels(short* samples, int frames, int channels, unsigned* fillMask);
    // Adds the first generator's noise, and the second's when there is one.
    static void addHiss(short* samples, int frames, int channels, HissGenerator& first, float firstAmplitude,
                        HissGenerator* second, float secondAmplitude);
    static void addToFourMono(short* at, __m128i noise);
    static void addToFourStereo(short* at, __m128i noise);
    static void addToFrames(short* at, int count, int channels, __m128i noise);

    const VoiceEffect effect;
    std::unique_ptr<std::atomic<uint32_t>[]> effects;
    std::atomic<float> noise[kRadios];
    std::atomic<uint64_t> connection_{0};

    // The audio thread's own.
    std::unique_ptr<Speaker[]> speakers;
    HissGenerator hiss[kRadios];
};
