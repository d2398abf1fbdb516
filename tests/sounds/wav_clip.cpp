/*
 * Reads header fields and samples straight from the stored bytes at fixed offsets, with the
 * samples starting at byte 44. Reads outside the data give empty text, 0 or silence, so an empty
 * or shortened clip can still be queried.
 */
#include "wav_clip.h"

#include <algorithm>
#include <cmath>

WavClip::WavClip(const QByteArray& bytes) : bytes_(bytes) {}

std::string WavClip::tag(int offset) const {
    if (offset < 0 || offset + 4 > bytes_.size()) {
        return {};
    }
    return std::string(bytes_.constData() + offset, 4);
}

uint32_t WavClip::field32(int offset) const {
    return static_cast<uint32_t>(field16(offset)) | (static_cast<uint32_t>(field16(offset + 2)) << 16);
}

uint16_t WavClip::field16(int offset) const {
    if (offset < 0 || offset + 2 > bytes_.size()) {
        return 0;
    }
    const auto low = static_cast<uint8_t>(bytes_[offset]);
    const auto high = static_cast<uint8_t>(bytes_[offset + 1]);
    return static_cast<uint16_t>(low | (high << 8));
}

int WavClip::sampleCount() const {
    const int available = std::max(0, static_cast<int>(bytes_.size()) - kHeaderBytes);
    // The declared size is cut to the bytes present; halving drops an odd last byte.
    return std::min(dataBytes(), available) / 2;
}

double WavClip::level(int index) const {
    if (index < 0 || index >= sampleCount()) {
        return 0.0;
    }
    return static_cast<int16_t>(field16(kHeaderBytes + 2 * index)) / 32768.0;
}

int WavClip::indexAtMs(double ms) const {
    // At 44100 Hz, 9.0 ms is 396.9 and becomes 397.
    const long index = std::lround(ms * sampleRate() / 1000.0);
    return static_cast<int>(std::clamp<long>(index, 0, sampleCount()));
}
