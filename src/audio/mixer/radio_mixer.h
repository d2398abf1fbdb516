#pragma once
// The radios' sound for a voice client that hands the plugin its audio instead of an audio
// system: the distorted voices of the peers a radio hears, and each radio's hiss.
//
// Two threads meet here. The client's main thread publishes what the radios decided: per
// radio and client whether that client's voice gets the radio effect, per radio the hiss
// level and the player's ear and volume for it, and the connection whose audio is ours. The
// client's audio thread runs the two callbacks' bodies, which read that state and nothing
// else: no allocation, no lock, no call out. Every published value is one atomic word of its
// own, so a callback sees each either before or after a change, never half of one. One
// thread writes, one reads: every setter below belongs to the main thread, both process
// calls to the audio thread.
//
// The connection is stored with release and read with acquire: a callback that sees a new
// connection sees every effect and level set before it. The effects and levels themselves
// are relaxed, since nothing else travels with them. An ear and its gain are two words: a
// block may see one changed and not yet the other, which the next block puts right.
//
// Filter memory for all 65536 client ids is allocated once, here, and written only by the
// audio thread. A client whose effect turns on anew (from no radio to one) starts from clean
// memory: each effect word carries a count of those turns, and the audio thread clears a
// speaker's memory when the count it last saw differs.
//
// The samples are worked on four at a time: the fast path needs SSE2 (every x86-64 processor
// has it; the 32-bit Windows build is compiled with -msse2) and GCC's or Clang's vector
// extensions. The portable path, for processors without SSE2 or with VALDRA_PORTABLE_AUDIO=1,
// is in mixer/simd4.h and gives the same samples to the bit.

#include "mixer/ear.h"
#include "mixer/hiss_generator.h"
#include "mixer/simd4.h"
#include "mixer/voice_effect.h"

#include <atomic>
#include <cstdint>
#include <memory>

class RadioMixer {
public:
    // The two sets, by the index of each one's state here: the radio of every setter below.
    enum RadioIndex : int { kShortRangeRadio = 0, kLongRangeRadio = 1 };
    static constexpr int kRadios = 2;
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
    // Where everything radio `radio` makes goes, and how loud: the voices it gives the effect
    // and its hiss. The gain is kept within 0..2 (keptEar and keptGain: NaN is 1, an ear
    // outside the three is both). Both ears at gain 1, as constructed, is the sound as it
    // was without this, bit for bit.
    void setOutput(int radio, Ear ear, float gain);
    // Only callbacks for this connection do anything; 0 is none.
    void setConnection(uint64_t connection);
    // As constructed: no effect, no hiss, both ears at gain 1, no connection.
    void reset();

    // Audio thread. A speaker's decoded voice, in place: left bit for bit as it came unless
    // one of the radios gives this client the effect, then given it once and scaled by that
    // radio's gain, saturating. The voice comes here mono, before the client places it; its
    // ear is where the client places it. Given by both radios, it takes the short-range
    // radio's gain: it is heard once, from one set, and it is placed at that set's ear.
    void processVoice(uint64_t connection, uint16_t client, short* samples, int frames, int channels);
    // The final mix, in place: each radio's hiss, at its level times its gain, added to the
    // channels of its ear, saturating at the sample limits. A radio's hiss, like its
    // loudspeaker, is one sound, the same on every channel it reaches.
    //
    // speakers[c] names channel c's speaker by its bit in the Windows speaker layout (front
    // left 0x1, front right 0x2, and so on). The left ear's channels are the left speakers
    // (front, front of centre, side, back, top front and top back left), the right ear's
    // likewise; both ears are every channel. A one-ear radio plays into every channel when
    // its ear has no channel: a mono mix, no speaker array, or a layout without a speaker on
    // that side; else the player would hear nothing of it.
    //
    // A channel whose bit in fillMask is clear holds no data: if it gets hiss it is written
    // rather than added to, and its bit is set; if it gets none it is left alone. Only
    // channels 0..31 have bits; the others always hold data. Without hiss nothing is
    // touched, the mask included.
    void processMix(uint64_t connection, short* samples, int frames, int channels, const unsigned* speakers,
                    unsigned* fillMask);

private:
    // An effect word: bit r set while radio r gives the effect, the count of turns on above.
    static constexpr uint32_t kRadioBits = (1u << kRadios) - 1;

    struct Speaker {
        VoiceEffect::State filter;
        uint32_t generation = 0;  // the count of turns on that filter belongs to
    };

    // Where each radio's hiss goes in one mix: reach[r] holds the speaker bits of radio r's
    // ear, or 0 for every channel.
    struct Placement {
        const unsigned* speakers;
        float amplitude[kRadios];  // 0 for a radio without hiss
        unsigned reach[kRadios];

        // Bit r set when the channel gets radio r's hiss.
        int takes(int channel) const {
            int radios = 0;
            for (int r = 0; r < kRadios; ++r) {
                const bool reached = reach[r] == 0 || (speakers[channel] & reach[r]) != 0;
                radios |= amplitude[r] > 0.0f && reached ? 1 << r : 0;
            }
            return radios;
        }
    };

    bool ours(uint64_t connection, const short* samples, int frames, int channels) const;
    unsigned reachOf(int radio, int channels, const unsigned* speakers) const;
    static void silenceEmptyChannels(short* samples, int frames, int channels, unsigned* fillMask);
    static void silenceEmptyChannels(short* samples, int frames, int channels, const Placement& placement,
                                     unsigned* fillMask);
    static void silenceChannel(short* samples, int frames, int channels, int channel);
    // Adds the first generator's noise, and the second's when there is one, to every channel.
    static void addHiss(short* samples, int frames, int channels, HissGenerator& first, float firstAmplitude,
                        HissGenerator* second, float secondAmplitude);
    // Adds each radio's noise to the channels it reaches.
    void addPlacedHiss(short* samples, int frames, int channels, const Placement& placement);
    // The noise four frames at a time, one frame a lane (mixer/simd4.h).
    static void addToFourMono(short* at, simd4::Int4 noise);
    static void addToFourStereo(short* at, simd4::Int4 left, simd4::Int4 right);
    static void addToFrames(short* at, int count, int channels, simd4::Int4 noise);
    // choices[k]: the noise for the radios of bits k; each channel takes its own.
    static void addPlacedToFrames(short* at, int count, int channels, const simd4::Int4* choices,
                                  const Placement& placement);

    const VoiceEffect effect;
    std::unique_ptr<std::atomic<uint32_t>[]> effects;
    std::atomic<float> noise[kRadios];
    std::atomic<int> ears[kRadios];
    std::atomic<float> gains[kRadios];
    std::atomic<uint64_t> connection_{0};

    // The audio thread's own.
    std::unique_ptr<Speaker[]> speakers;
    HissGenerator hiss[kRadios];
};
