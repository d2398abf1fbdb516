#pragma once
// The radio's hiss as the plugin makes it: (1 - c)^2 / 2 over a floor of 0.025 for the
// strongest signal c it receives. The observer reads the signal back from a hiss, the checker
// compares hisses; both with this one model.

#include <algorithm>
#include <cmath>
#include <optional>

namespace sim {

constexpr double kHissFloor = 0.025;

inline double hissOfSignal(double signal) {
    const double c = std::min(signal, 1.0);
    return (1 - c) * (1 - c) / 2 + kHissFloor;
}

// Nothing for no hiss.
inline std::optional<double> signalFromHiss(double hiss) {
    if (hiss <= 0) {
        return std::nullopt;
    }
    return 1.0 - std::sqrt(std::max(0.0, 2.0 * (hiss - kHissFloor)));
}

}  // namespace sim
