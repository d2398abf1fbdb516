#pragma once
// Reads the header of a RIFF WAVE file with PCM samples, as the simulated audio system's
// createSound does when it opens a sound from memory.

#include <cstddef>

namespace sim {

struct WavFormat {
    int channels;
    int sampleRate;
    int bitsPerSample;
    size_t dataBytes;
    double durationMs;
};

// False for anything but a well-formed PCM WAV whose chunks lie within the bytes.
bool readWavFormat(const unsigned char* bytes, size_t length, WavFormat* format);

}  // namespace sim
