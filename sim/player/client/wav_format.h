#pragma once
// Reads the header of a RIFF WAVE file with PCM samples, as the simulated audio system's
// createSound does when it opens a sound from memory.

#include <cstddef>
#include <vector>

namespace sim {

struct WavFormat {
    int channels;
    int sampleRate;
    int bitsPerSample;
    size_t dataBytes;
    double durationMs;
    size_t dataOffset;  // where the samples start in the bytes
};

// False for anything but a well-formed PCM WAV whose chunks lie within the bytes.
bool readWavFormat(const unsigned char* bytes, size_t length, WavFormat* format);
// The samples of a 16-bit one, its channels interleaved; false for anything else.
bool readWavSamples16(const unsigned char* bytes, size_t length, WavFormat* format, std::vector<short>* samples);

}  // namespace sim
