/*
 * Bends a mono voice buffer in place through two filter sections and a soft clip, and draws noise
 * samples one at a time. The filters start from silence on each distort call, while a Noise object
 * carries its state from sample to sample.
 */
#include "sim_effects.h"

#include <cmath>

namespace sim {

namespace {

// A second-order filter section (the common cookbook forms), run along a buffer.
struct Biquad {
    double b0, b1, b2, a1, a2;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    static Biquad make(bool highPass, double cornerHz) {
        const double w = 2 * M_PI * cornerHz / SimEffects::kRate;
        const double alpha = std::sin(w) / (2 * M_SQRT1_2);
        const double c = std::cos(w);
        const double a0 = 1 + alpha;
        const double side = highPass ? (1 + c) / 2 : (1 - c) / 2;
        const double middle = highPass ? -(1 + c) : 1 - c;
        return Biquad{side / a0, middle / a0, side / a0, -2 * c / a0, (1 - alpha) / a0};
    }
    double run(double x) {
        const double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
        x2 = x1;
        x1 = x;
        y2 = y1;
        y1 = y;
        return y;
    }
};

}  // namespace

void SimEffects::distort(std::vector<float>& mono) {
    Biquad low = Biquad::make(true, 300);
    Biquad high = Biquad::make(false, 3000);
    const double drive = 3;
    for (float& sample : mono) {
        sample = static_cast<float>(std::tanh(drive * high.run(low.run(sample))) / std::tanh(drive));
    }
}

float SimEffects::Noise::next(double volume) {
    // The unsigned state wraps at 2^32 by definition; dividing by 2^31 and subtracting 1 turns 0
    // into -1 and 2^31 into 0, which keeps samples within ±volume.
    state_ = state_ * 1664525u + 1013904223u;
    return static_cast<float>(volume * (state_ / 2147483648.0 - 1));
}

}  // namespace sim
