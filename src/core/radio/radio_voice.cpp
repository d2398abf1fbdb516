/*
 * Keeps a peer's radio effect with one owner at a time: a move empties the source, so its
 * destructor releases nothing.
 */
#include "radio/radio_voice.h"

#include <utility>

RadioVoice::~RadioVoice() {
    releaseEffect();
}

RadioVoice::RadioVoice(RadioVoice&& other) noexcept
    : audioChannel(std::exchange(other.audioChannel, nullptr)),
      distortion(std::exchange(other.distortion, nullptr)),
      volume(other.volume),
      audio(other.audio) {}

RadioVoice& RadioVoice::operator=(RadioVoice&& other) noexcept {
    if (this != &other) {
        // The old effect must go back through the audio it came with, before both are overwritten
        // below.
        releaseEffect();
        audioChannel = std::exchange(other.audioChannel, nullptr);
        distortion = std::exchange(other.distortion, nullptr);
        volume = other.volume;
        audio = other.audio;
    }
    return *this;
}

void RadioVoice::releaseEffect() {
    if (distortion != nullptr && audio != nullptr) {
        audio->releaseEffect(distortion);
    }
    distortion = nullptr;
}
