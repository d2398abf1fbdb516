/*
 * Works out whether voice is sent from the mode, the plugin's settings, speech and connection,
 * afresh on each call.
 */
#include "player/microphone.h"

namespace sim {

// mode_ must stay declared first, because both initial calls read it.
Microphone::Microphone(MicrophoneMode mode)
    : mode_(mode), vadOn_(initialVad() == "true"), inputDeactivated_(initialInputDeactivated() != 0) {}

std::string Microphone::initialVad() const {
    return mode_ == MicrophoneMode::VoiceActivation ? "true" : "false";
}

int Microphone::initialInputDeactivated() const {
    return mode_ == MicrophoneMode::PushToTalk ? 1 : 0;
}

bool Microphone::inputActive() const {
    // Speaking in push-to-talk mode overrides deactivated input.
    return !inputDeactivated_ || (mode_ == MicrophoneMode::PushToTalk && speaking_);
}

bool Microphone::talking() const {
    // With vad off, active input sends even silence.
    return connected_ && inputActive() && (vadOn_ ? speaking_ : true);
}

QString Microphone::state() const {
    if (!inputActive()) {
        return "closed";
    }
    return vadOn_ ? "voice" : "open";
}

}  // namespace sim
