/*
 * Walks the chunks of a WAVE file held in memory and copies out its 16-bit samples. readWavFormat
 * notes the format and data chunks in whatever order they come and judges them after the walk.
 * readWavSamples16 relies on the offset and size it has checked against the length.
 */
#include "player/client/wav_format.h"

#include <cstdint>
#include <cstring>

namespace sim {
namespace {

uint32_t little32(const unsigned char* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t little16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

struct PcmFormat {
    bool found = false;
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint32_t byteRate = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

PcmFormat readFmtChunk(const unsigned char* body, uint32_t size) {
    PcmFormat fmt;
    // A shorter chunk leaves found false, which makes isPlainPcm refuse the file; bytes after the
    // first 16 are ignored.
    if (size < 16) {
        return fmt;
    }
    fmt.found = true;
    fmt.tag = little16(body);
    fmt.channels = little16(body + 2);
    fmt.sampleRate = little32(body + 4);
    fmt.byteRate = little32(body + 8);
    fmt.blockAlign = little16(body + 12);
    fmt.bits = little16(body + 14);
    return fmt;
}

bool isPlainPcm(const PcmFormat& fmt) {
    bool knownDepth = fmt.bits == 8 || fmt.bits == 16 || fmt.bits == 24 || fmt.bits == 32;
    // Stereo 16-bit at 48000 Hz needs blockAlign 4 and byteRate 192000. Passing also means
    // blockAlign is not zero, so readWavFormat can divide by it.
    return fmt.found && fmt.tag == 1 && fmt.channels > 0 && fmt.sampleRate > 0 && knownDepth &&
           fmt.blockAlign == fmt.channels * fmt.bits / 8 && fmt.byteRate == fmt.sampleRate * fmt.blockAlign;
}

}  // namespace

bool readWavFormat(const unsigned char* bytes, size_t length, WavFormat* format) {
    if (bytes == nullptr || length < 12 || std::memcmp(bytes, "RIFF", 4) != 0 ||
        std::memcmp(bytes + 8, "WAVE", 4) != 0) {
        return false;
    }
    PcmFormat fmt;
    bool haveData = false;
    size_t dataBytes = 0;
    size_t dataOffset = 0;
    size_t at = 12;
    while (at + 8 <= length) {
        const unsigned char* chunk = bytes + at;
        uint32_t size = little32(chunk + 4);
        // The loop condition keeps this subtraction from wrapping below zero.
        if (size > length - at - 8) {
            return false;  // a chunk running past the end: truncated file
        }
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            // A repeated chunk replaces the earlier one, here and for data.
            fmt = readFmtChunk(chunk + 8, size);
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            haveData = true;
            dataBytes = size;
            dataOffset = at + 8;
        }
        // Chunks are padded to even length: size 5 advances 14 bytes. A missing last pad byte just
        // ends the loop.
        at += 8 + size + (size & 1);
    }
    if (!haveData || !isPlainPcm(fmt)) {
        return false;
    }
    format->channels = fmt.channels;
    format->sampleRate = static_cast<int>(fmt.sampleRate);
    format->bitsPerSample = fmt.bits;
    format->dataBytes = dataBytes;
    // The integer division drops a partial frame: 1923 bytes at blockAlign 4 are 480 frames, 10 ms
    // at 48000 Hz.
    format->durationMs = 1000.0 * static_cast<double>(dataBytes / fmt.blockAlign) / fmt.sampleRate;
    format->dataOffset = dataOffset;
    return true;
}

bool readWavSamples16(const unsigned char* bytes, size_t length, WavFormat* format, std::vector<short>* samples) {
    // At another valid depth this returns false with format already filled.
    if (!readWavFormat(bytes, length, format) || format->bitsPerSample != 16) {
        return false;
    }
    const unsigned char* data = bytes + format->dataOffset;
    // An odd last byte is dropped: 5 bytes give 2 samples.
    samples->resize(format->dataBytes / 2);
    for (size_t i = 0; i < samples->size(); ++i) {
        (*samples)[i] = static_cast<short>(little16(data + 2 * i));
    }
    return true;
}

}  // namespace sim
