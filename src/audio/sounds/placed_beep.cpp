/*
 * Turns a stored WAV sound into a new one in memory, placed in one ear or both at a chosen gain.
 * placedBeep first settles the ear and gain; when they change nothing it returns the bytes as they
 * are, without parsing them. Otherwise readWav walks the chunks and fills a Wav, from which
 * stereoHeader gets its rate and length and the sample loop its frames. The Wav only points into
 * the sound's bytes, so these must stay in place until the loop ends, while the returned string
 * owns its copy.
 */
#include "sounds/placed_beep.h"

#include "mixer/sample_format.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr uint16_t kPcm = 1;
constexpr uint16_t kBits = 16;
constexpr uint16_t kStereo = 2;
constexpr size_t kChunkHeader = 8;

// The parts of a WAV file the copy needs, pointing into the sound's bytes.
struct Wav {
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    const unsigned char* data = nullptr;
    size_t frames = 0;
};

// Starts from the highest byte and shifts, so the result does not depend on the machine's byte
// order: bytes 34 12 (hex) give 0x12, then 0x1234. At most four bytes fit.
uint32_t readLittle(const unsigned char* at, int bytes) {
    uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) {
        value = value << 8 | at[i];
    }
    return value;
}

short sampleAt(const unsigned char* at) {
    return static_cast<short>(static_cast<uint16_t>(readLittle(at, 2)));
}

bool tagIs(const unsigned char* at, const char* tag) {
    return std::memcmp(at, tag, 4) == 0;
}

bool readFormat(const unsigned char* body, size_t size, Wav& wav) {
    // The size test comes first, because the bits per sample are read from offsets 14 and 15.
    if (size < 16 || readLittle(body, 2) != kPcm || readLittle(body + 14, 2) != kBits) {
        return false;
    }
    wav.channels = static_cast<uint16_t>(readLittle(body + 2, 2));
    wav.sampleRate = readLittle(body + 4, 4);
    return (wav.channels == 1 || wav.channels == 2) && wav.sampleRate != 0;
}

// The chunks in turn, each padded to an even size; a data chunk that claims more than the
// file holds is taken as far as it goes, any other such chunk ends the reading.
bool readWav(const SoundFile& sound, Wav& wav) {
    const unsigned char* bytes = sound.bytes;
    const size_t size = sound.size;
    if (bytes == nullptr || size < 12 || !tagIs(bytes, "RIFF") || !tagIs(bytes + 8, "WAVE")) {
        return false;
    }
    bool haveFormat = false;
    for (size_t at = 12; at + kChunkHeader <= size;) {
        const unsigned char* chunk = bytes + at;
        const size_t left = size - at - kChunkHeader;
        const size_t claimed = readLittle(chunk + 4, 4);
        const size_t length = claimed < left ? claimed : left;
        if (tagIs(chunk, "fmt ")) {
            haveFormat = readFormat(chunk + kChunkHeader, length, wav);
            if (!haveFormat) {
                return false;
            }
        } else if (tagIs(chunk, "data")) {
            wav.data = chunk + kChunkHeader;
            // The format must have come before the data: without it channels is still 0 and would
            // be a divisor of zero. A partial last frame is dropped, so 10 bytes of stereo give 2
            // frames.
            wav.frames = haveFormat ? length / (2u * wav.channels) : 0;
            return haveFormat;
        }
        const size_t padded = claimed + (claimed & 1u);
        // Where size_t has 32 bits, a claimed 0xFFFFFFFF pads to 0 and would pass the second test;
        // the first catches it.
        if (padded < claimed || padded > left) {
            return false;
        }
        at += kChunkHeader + padded;
    }
    return false;
}

void appendLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>(value >> (8 * i) & 0xFFu));
    }
}

// The plainest RIFF WAVE: a 44-byte header, a 16-byte "fmt " chunk and the data.
std::string stereoHeader(uint32_t sampleRate, size_t frames) {
    const uint32_t dataBytes = static_cast<uint32_t>(frames * 2u * kStereo);
    std::string out;
    out.reserve(44 + dataBytes);
    out += "RIFF";
    appendLittle(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    appendLittle(out, 16, 4);
    appendLittle(out, kPcm, 2);
    appendLittle(out, kStereo, 2);
    appendLittle(out, sampleRate, 4);
    appendLittle(out, sampleRate * 2u * kStereo, 4);
    appendLittle(out, 2u * kStereo, 2);
    appendLittle(out, kBits, 2);
    out += "data";
    appendLittle(out, dataBytes, 4);
    return out;
}

// A frame's sound: its one sample, or the mean of its two (towards zero).
int monoAt(const Wav& wav, size_t frame) {
    const unsigned char* at = wav.data + frame * 2u * wav.channels;
    // Both samples widen to int before the sum, so two of -32768 average to -32768 without
    // overflow.
    return wav.channels == 1 ? sampleAt(at) : (sampleAt(at) + sampleAt(at + 2)) / 2;
}

}  // namespace

std::string placedBeep(const SoundFile& sound, Ear ear, float gain) {
    const Ear side = keptEar(ear);
    const float kept = keptGain(gain);
    if (side == Ear::Both && kept == kNormalGain) {
        return std::string(reinterpret_cast<const char*>(sound.bytes), sound.size);
    }
    Wav wav;
    if (!readWav(sound, wav)) {
        return std::string();
    }
    std::string out = stereoHeader(wav.sampleRate, wav.frames);
    for (size_t f = 0; f < wav.frames; ++f) {
        // Halves round away from zero: 101 at gain 0.5 becomes 51.
        const short value = clampToSample(static_cast<int>(std::lround(monoAt(wav, f) * static_cast<double>(kept))));
        appendLittle(out, static_cast<uint16_t>(side != Ear::Right ? value : 0), 2);
        appendLittle(out, static_cast<uint16_t>(side != Ear::Left ? value : 0), 2);
    }
    return out;
}
