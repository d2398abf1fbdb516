#pragma once
// What the simulated audio system plays of the objects an interface-8 plugin created in it,
// for a rendered session: the distortion effect on every voice channel that carries one, and
// every noise oscillator playing, at its channel's volume. It stands in for the plugin's
// voice callbacks on a client audio thread, so that the sound is kept as for interface 26.
//
// The main thread tells it what the audio system holds after each event (set); the audio
// thread reads a copy under a lock of the simulator's own.

#include "host/voice_types.h"
#include "player/client/sim_effects.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace sim {

class FmodPlayback {
public:
    // Main thread: the speakers whose voice channel carries a distortion effect, and the
    // volume of each noise oscillator that plays unpaused.
    void set(const std::set<ClientId>& distorted, const std::vector<double>& noiseVolumes);

    // Audio thread, in the shape of the voice client's two voice callbacks.
    void voice(uint16_t speaker, short* samples, int frames, int channels);
    void mix(short* samples, int frames, int channels, unsigned int* fillMask);

private:
    std::mutex mutex_;
    std::set<ClientId> distorted_;
    std::vector<double> noiseVolumes_;

    // Audio thread only: each distorted voice's effect, kept from block to block and made
    // anew when the effect comes back to the voice; one noise per oscillator.
    std::map<ClientId, SimEffects::Distortion> effects_;
    std::vector<SimEffects::Noise> noises_;
};

}  // namespace sim
