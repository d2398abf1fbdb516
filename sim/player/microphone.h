#pragma once
// The voice client's microphone as the plugin leaves it: voice activation ("vad") and
// input deactivated (self variable 10, in force once flushed), together with whether the
// player speaks. In push-to-talk mode speaking means holding the client's own talk key.

#include "scenario/scenario.h"

#include <QString>

#include <string>

namespace sim {

class Microphone {
public:
    explicit Microphone(MicrophoneMode mode);

    // The settings the voice client starts with in this mode.
    std::string initialVad() const;
    int initialInputDeactivated() const;

    void setVad(const std::string& value) { vadOn_ = value == "true"; }
    void flushInputDeactivated(int value) { inputDeactivated_ = value != 0; }
    void setSpeaking(bool speaking) { speaking_ = speaking; }
    void setConnected(bool connected) { connected_ = connected; }

    // Whether the client sends this player's voice.
    bool talking() const;
    // "closed" (input deactivated), "voice" (voice activation decides) or "open" (sends
    // whatever the microphone picks up).
    QString state() const;

private:
    bool inputActive() const;

    MicrophoneMode mode_;
    bool vadOn_;
    bool inputDeactivated_;
    bool speaking_ = false;
    bool connected_ = false;
};

}  // namespace sim
