#pragma once
// A 16-bit mono PCM WAV file held in memory: its header fields as stored, and its samples as
// levels of full scale, addressed by time.

#include <QByteArray>

#include <cstdint>
#include <string>

class WavClip {
public:
    explicit WavClip(const QByteArray& bytes);

    std::string tag(int offset) const;  // the four characters at that offset
    uint32_t field32(int offset) const;
    uint16_t field16(int offset) const;

    int fileBytes() const { return bytes_.size(); }
    int sampleRate() const { return static_cast<int>(field32(24)); }
    int dataBytes() const { return static_cast<int>(field32(40)); }
    int sampleCount() const;
    double durationMs() const { return 1000.0 * sampleCount() / sampleRate(); }

    double level(int index) const;   // -1 to just under +1
    int indexAtMs(double ms) const;  // rounded to the nearest sample, clamped to the clip
    double msAtIndex(int index) const { return 1000.0 * index / sampleRate(); }

    static constexpr int kHeaderBytes = 44;

private:
    QByteArray bytes_;
};
