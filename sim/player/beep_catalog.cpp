#include "player/beep_catalog.h"

#include "player/client/wav_format.h"

#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace sim {

BeepCatalog::BeepCatalog() {
    const std::pair<const char*, const char*> files[] = {{"long-start", ":/simulator/beep_in_long.wav"},
                                                         {"long-end", ":/simulator/rbt_long.wav"},
                                                         {"short-end", ":/simulator/rbt_short.wav"}};
    for (const auto& file : files) {
        QFile resource(file.second);
        if (resource.open(QIODevice::ReadOnly)) {
            Entry entry{file.first, resource.readAll(), {}, 0};
            WavFormat format{};
            const auto* raw = reinterpret_cast<const unsigned char*>(entry.bytes.constData());
            if (readWavSamples16(raw, static_cast<size_t>(entry.bytes.size()), &format, &entry.samples) &&
                format.channels == 1) {
                entry.sampleRate = format.sampleRate;
            }
            entries_.push_back(entry);
        }
    }
}

QString BeepCatalog::identify(const std::vector<unsigned char>& bytes) const {
    for (const Entry& entry : entries_) {
        if (static_cast<size_t>(entry.bytes.size()) == bytes.size() &&
            std::memcmp(entry.bytes.constData(), bytes.data(), bytes.size()) == 0) {
            return entry.name;
        }
    }
    return "unknown";
}

BeepCatalog::Heard BeepCatalog::identifyPlaced(const std::vector<unsigned char>& bytes) const {
    Heard heard;
    heard.name = identify(bytes);
    if (heard.name != "unknown") {
        return heard;
    }
    WavFormat format{};
    std::vector<short> stereo;
    if (!readWavSamples16(bytes.data(), bytes.size(), &format, &stereo) || format.channels != 2) {
        return heard;
    }
    for (const Entry& entry : entries_) {
        if (entry.sampleRate == format.sampleRate && stereo.size() == 2 * entry.samples.size() &&
            placedCopyOf(entry, stereo, &heard)) {
            heard.name = entry.name;
            return heard;
        }
    }
    return Heard();
}

// The gain is read from the channel that carries the beep, as the best fit over its samples
// that did not clip (a beep turned up far enough saturates at full scale); every sample must
// then be the beep's times that gain, saturated, to within the rounding.
bool BeepCatalog::placedCopyOf(const Entry& entry, const std::vector<short>& stereo, Heard* heard) {
    const size_t frames = entry.samples.size();
    bool leftSounds = false;
    bool rightSounds = false;
    for (size_t f = 0; f < frames; ++f) {
        leftSounds = leftSounds || stereo[2 * f] != 0;
        rightSounds = rightSounds || stereo[2 * f + 1] != 0;
    }
    const size_t carrier = !leftSounds && rightSounds ? 1 : 0;
    double fit = 0;
    double power = 0;
    for (size_t f = 0; f < frames; ++f) {
        const short sample = stereo[2 * f + carrier];
        if (sample == std::numeric_limits<short>::max() || sample == std::numeric_limits<short>::min()) {
            continue;
        }
        fit += static_cast<double>(sample) * entry.samples[f];
        power += static_cast<double>(entry.samples[f]) * entry.samples[f];
    }
    const double gain = power > 0 ? fit / power : 0;
    for (size_t f = 0; f < frames; ++f) {
        const double wanted = std::clamp(std::round(entry.samples[f] * gain), -32768.0, 32767.0);
        const short other = stereo[2 * f + 1 - carrier];
        const bool otherFits = leftSounds && rightSounds ? other == stereo[2 * f + carrier] : other == 0;
        if (std::abs(stereo[2 * f + carrier] - wanted) > 1 || !otherFits) {
            return false;
        }
    }
    heard->level = gain;
    heard->ear = leftSounds && rightSounds ? "both" : leftSounds ? "left" : rightSounds ? "right" : "";
    return true;
}

}  // namespace sim
