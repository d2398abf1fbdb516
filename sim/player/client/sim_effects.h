#pragma once
// How the simulated audio system sounds the effects the plugin creates in it: our own model
// of what an audio system's distortion effect and noise oscillator do, not the real library's.

#include <cstdint>
#include <vector>

namespace sim {

class SimEffects {
public:
    static constexpr int kRate = 48000;

    // The distortion effect at its default settings (the plugin sets none), on a mono voice at
    // kRate: a 300 Hz high-pass and a 3000 Hz low-pass, second-order each, then a soft clip
    // tanh(3x) / tanh(3). It keeps its filters' memory from one block to the next.
    class Distortion {
    public:
        Distortion();
        // The same filters, then tanh(drive · x) / divisor.
        Distortion(double drive, double divisor);
        float next(float sample);
        void run(short* samples, int frames);  // in place, 16-bit

    private:
        struct Section {
            double b0, b1, b2, a1, a2;
            double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
            double run(double x);
        };
        static Section section(bool highPass, double cornerHz);

        Section highPass_;
        Section lowPass_;
        double drive_;
        double divisor_;
    };

    // The interface-26 module's radio effect as that module describes it: the same band-pass,
    // then a tanh-like clip driven at 2.5 times the band-limited level with a ceiling of half
    // of full scale, so that quiet speech comes out 1.25 times louder. The simulator's
    // yardstick for how loud the module's radio voice is at 100 %.
    static Distortion interface26Effect();

    // A whole voice through a fresh distortion effect.
    static void distort(std::vector<float>& mono);

    // The oscillator set to its noise waveform: white noise, uniform within ±volume. Two
    // oscillators of different seeds sound independent of each other.
    class Noise {
    public:
        explicit Noise(uint32_t seed = 0x2545F491u) : state_(seed) {}
        float next(double volume);

    private:
        uint32_t state_;
    };
};

}  // namespace sim
