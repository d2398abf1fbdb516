/*
 * Works distortion into the marked voices and adds noise to the mix, both in place. What set
 * stores is read under the lock and applied after its release.
 */
#include "player/fmod_playback.h"

#include <algorithm>
#include <cmath>

namespace sim {

void FmodPlayback::set(const std::set<ClientId>& distorted, const std::vector<double>& noiseVolumes) {
    std::lock_guard<std::mutex> lock(mutex_);
    distorted_ = distorted;
    noiseVolumes_ = noiseVolumes;
}

void FmodPlayback::voice(uint16_t speaker, short* samples, int frames, int channels) {
    bool distorted = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        distorted = distorted_.count(speaker) != 0;
    }
    // A voice that is undistorted or not mono stays as it is and loses its effect state, so the
    // next distortion starts anew.
    if (!distorted || channels != 1) {
        effects_.erase(speaker);
        return;
    }
    effects_[speaker].run(samples, frames);
}

void FmodPlayback::mix(short* samples, int frames, int channels, unsigned int* fillMask) {
    std::vector<double> volumes;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        volumes = noiseVolumes_;
    }
    if (volumes.empty()) {
        return;
    }
    while (noises_.size() < volumes.size()) {
        // Each noise gets its own seed; equal seeds would add up in step.
        noises_.emplace_back(0x2545F491u + 0x9E3779B9u * static_cast<uint32_t>(noises_.size()));
    }
    for (int frame = 0; frame < frames; ++frame) {
        double added = 0;
        for (size_t k = 0; k < volumes.size(); ++k) {
            added += noises_[k].next(volumes[k]);
        }
        for (int channel = 0; channel < channels; ++channel) {
            short& sample = samples[frame * channels + channel];
            sample = static_cast<short>(std::lround(std::clamp(sample + added * 32767, -32768.0, 32767.0)));
        }
    }
    // With 2 channels this sets bits 0 and 1: (1 << 2) - 1 = 3.
    if (fillMask) {
        *fillMask |= (1u << std::min(channels, 31)) - 1;
    }
}

}  // namespace sim
