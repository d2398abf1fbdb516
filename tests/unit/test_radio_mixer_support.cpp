/*
 * Makes repeatable 16-bit test signals, measures them, and holds a block between two runs of guard
 * samples. sine, square and randomSamples return fresh vectors that rms, energy and channel then
 * measure or take apart. A GuardedBlock is filled first, its data() pointer is then written
 * through, and contents() and guardsIntact() afterwards show the result and whether the write
 * stayed inside the block.
 */
#include "test_radio_mixer_support.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace mixertest {

namespace {

constexpr short kGuardValue = 0x5A5A;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

std::vector<short> sine(double hz, double amplitude, int frames) {
    std::vector<short> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        // Full scale is 32767, so an amplitude of 1 peaks at plus and minus 32767; an amplitude
        // above 1 would not fit a short.
        out[static_cast<size_t>(i)] =
            static_cast<short>(std::lround(amplitude * 32767.0 * std::sin(2 * kPi * hz * i / kRate)));
    }
    return out;
}

std::vector<short> square(double hz, int frames) {
    std::vector<short> out(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        out[static_cast<size_t>(i)] = std::fmod(hz * i / kRate, 1.0) < 0.5 ? 32767 : -32768;
    }
    return out;
}

std::vector<short> randomSamples(int count, uint32_t seed) {
    std::vector<short> out(static_cast<size_t>(count));
    uint64_t state = seed;
    for (short& sample : out) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // Takes the top 16 of the 64 bits, because the low bits of such a generator repeat with
        // short periods.
        sample = static_cast<short>(state >> 48);
    }
    return out;
}

double energy(const std::vector<short>& samples, size_t from) {
    double sum = 0;
    for (size_t i = from; i < samples.size(); ++i) {
        sum += static_cast<double>(samples[i]) * samples[i];
    }
    return sum;
}

double rms(const std::vector<short>& samples, size_t from) {
    // An empty range gives 0; the size test also keeps the unsigned subtraction from wrapping when
    // from lies past the end.
    return samples.size() > from ? std::sqrt(energy(samples, from) / static_cast<double>(samples.size() - from)) : 0;
}

std::vector<short> channel(const std::vector<short>& interleaved, int channels, int which) {
    std::vector<short> out;
    for (size_t i = static_cast<size_t>(which); i < interleaved.size(); i += static_cast<size_t>(channels)) {
        out.push_back(interleaved[i]);
    }
    return out;
}

// samples is declared before storage, so it is already set when storage's size is worked out from
// it.
GuardedBlock::GuardedBlock(int frames, int channels)
    : samples(static_cast<size_t>(frames) * static_cast<size_t>(channels)),
      storage(samples + 2 * kGuard, kGuardValue) {}

void GuardedBlock::fill(const std::vector<short>& interleaved) {
    if (interleaved.size() != samples) {
        throw std::logic_error("block of the wrong size");
    }
    std::copy(interleaved.begin(), interleaved.end(), data());
}

std::vector<short> GuardedBlock::contents() const {
    return std::vector<short>(storage.begin() + kGuard,
                              storage.begin() + static_cast<std::ptrdiff_t>(kGuard + samples));
}

bool GuardedBlock::guardsIntact() const {
    for (size_t i = 0; i < kGuard; ++i) {
        if (storage[i] != kGuardValue || storage[kGuard + samples + i] != kGuardValue) {
            return false;
        }
    }
    return true;
}

}  // namespace mixertest
