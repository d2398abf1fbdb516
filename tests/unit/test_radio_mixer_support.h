#pragma once
// Blocks of samples for the mixer's tests: sines, noise, measures, and a block with guard
// samples on both sides that must come back as they went in.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace mixertest {

constexpr int kRate = 48000;

// frames of a sine at hz, amplitude a fraction of full scale.
std::vector<short> sine(double hz, double amplitude, int frames);
// frames of a square wave at hz, at full scale.
std::vector<short> square(double hz, int frames);
// Uniform random samples over the whole 16-bit range, from a fixed seed.
std::vector<short> randomSamples(int count, uint32_t seed);

// Sum of squares of samples[from..].
double energy(const std::vector<short>& samples, size_t from = 0);
double rms(const std::vector<short>& samples, size_t from = 0);
// Every channel of every frame of an interleaved block, one channel picked out.
std::vector<short> channel(const std::vector<short>& interleaved, int channels, int which);

// Blocks handed out by operator new so far, in the whole program.
uint64_t heapBlocks();

// frames x channels samples with kGuard guard samples before and after.
class GuardedBlock {
public:
    static constexpr size_t kGuard = 64;

    GuardedBlock(int frames, int channels);
    short* data() { return storage.data() + kGuard; }
    size_t size() const { return samples; }
    void fill(const std::vector<short>& interleaved);  // exactly size() samples
    std::vector<short> contents() const;
    bool guardsIntact() const;

private:
    size_t samples;
    std::vector<short> storage;
};

}  // namespace mixertest
