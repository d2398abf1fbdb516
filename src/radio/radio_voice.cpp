/*
 * Gives each distortion effect a single owner: a move takes the pointer and leaves null behind, so
 * the emptied voice releases nothing.
 */
#include "radio/radio_voice.h"

#include <utility>

RadioVoice::~RadioVoice() {
    if (distortion != nullptr) {
        distortion->release();
    }
}

RadioVoice::RadioVoice(RadioVoice&& other) noexcept
    : audioChannel(std::exchange(other.audioChannel, nullptr)),
      distortion(std::exchange(other.distortion, nullptr)),
      volume(other.volume) {}

RadioVoice& RadioVoice::operator=(RadioVoice&& other) noexcept {
    // A self-move would otherwise release the effect and then keep the pointer to it.
    if (this != &other) {
        if (distortion != nullptr) {
            distortion->release();
        }
        audioChannel = std::exchange(other.audioChannel, nullptr);
        distortion = std::exchange(other.distortion, nullptr);
        volume = other.volume;
    }
    return *this;
}
