#pragma once
// How the simulated audio system sounds the effects the plugin creates in it, for a rendered
// session: our own model of what an audio system's distortion effect and noise oscillator do,
// not the real library's.

#include <cstdint>
#include <vector>

namespace sim {

class SimEffects {
public:
    static constexpr int kRate = 48000;

    // The distortion effect (its default settings; the plugin sets none) on a mono voice at
    // kRate: a 300 Hz high-pass and a 3000 Hz low-pass, second-order each, then a soft clip
    // tanh(3x) / tanh(3).
    static void distort(std::vector<float>& mono);

    // The oscillator set to its noise waveform: white noise, uniform within ±volume.
    class Noise {
    public:
        float next(double volume);

    private:
        uint32_t state_ = 0x2545F491u;
    };
};

}  // namespace sim
