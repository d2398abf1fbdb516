/*
 * Finds a player by name and maps a microphone word to its mode; both compare exactly, case
 * included, and the first of equal names wins.
 */
#include "scenario/scenario.h"

namespace sim {

int Scenario::playerIndex(const QString& name) const {
    for (size_t i = 0; i < players.size(); ++i) {
        if (players[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

MicrophoneMode microphoneModeNamed(const QString& name) {
    return name == "ptt"    ? MicrophoneMode::PushToTalk
           : name == "open" ? MicrophoneMode::Open
                            : MicrophoneMode::VoiceActivation;
}

}  // namespace sim
