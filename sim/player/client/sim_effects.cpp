/*
 * Filters and soft-clips voice samples one at a time, and makes noise from an integer generator.
 * Each sample goes through the high-pass, then the low-pass, then tanh and a division. Both
 * sections and the noise state carry over between calls, so a Distortion must serve a single
 * voice, fed in order.
 */
#include "player/client/sim_effects.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

constexpr double kDrive = 3;
constexpr double kModuleDrive = 2.5;
constexpr double kModuleCeiling = 0.5;  // of full scale

}  // namespace

// The common cookbook forms of a second-order section.
SimEffects::Distortion::Section SimEffects::Distortion::section(bool highPass, double cornerHz) {
    const double w = 2 * M_PI * cornerHz / kRate;
    const double alpha = std::sin(w) / (2 * M_SQRT1_2);
    const double c = std::cos(w);
    const double a0 = 1 + alpha;
    const double side = highPass ? (1 + c) / 2 : (1 - c) / 2;
    const double middle = highPass ? -(1 + c) : 1 - c;
    // Dividing by a0 here lets run() work without it. The high-pass numerators sum to zero, so a
    // constant input dies out.
    return Section{side / a0, middle / a0, side / a0, -2 * c / a0, (1 - alpha) / a0};
}

double SimEffects::Distortion::Section::run(double x) {
    const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    // The older value must move on before the newer one overwrites it.
    x2 = x1;
    x1 = x;
    y2 = y1;
    y1 = y;
    return y;
}

SimEffects::Distortion::Distortion() : Distortion(kDrive, std::tanh(kDrive)) {}

SimEffects::Distortion::Distortion(double drive, double divisor)
    : highPass_(section(true, 300)), lowPass_(section(false, 3000)), drive_(drive), divisor_(divisor) {}

float SimEffects::Distortion::next(float sample) {
    return static_cast<float>(std::tanh(drive_ * lowPass_.run(highPass_.run(sample))) / divisor_);
}

SimEffects::Distortion SimEffects::interface26Effect() {
    // Passes the ceiling's inverse: tanh(2.5x) / 2 stays within 0.5.
    return Distortion(kModuleDrive, 1 / kModuleCeiling);
}

void SimEffects::Distortion::run(short* samples, int frames) {
    for (int i = 0; i < frames; ++i) {
        const double out = next(samples[i] / 32768.0f) * 32768.0;
        // Full scale would give 32768, one more than a short holds, so it becomes 32767.
        samples[i] = static_cast<short>(std::lround(std::clamp(out, -32768.0, 32767.0)));
    }
}

void SimEffects::distort(std::vector<float>& mono) {
    Distortion effect;
    for (float& sample : mono) {
        sample = effect.next(sample);
    }
}

float SimEffects::Noise::next(double volume) {
    // Unsigned overflow wraps modulo 2^32, which keeps the sequence defined; state 0 gives
    // -volume.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(volume * (state_ / 2147483648.0 - 1));
}

}  // namespace sim
