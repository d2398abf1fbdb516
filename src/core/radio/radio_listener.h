#pragma once
// What a radio needs of the listener that holds it: how far a peer stands from it in its
// own frame, the peer's voice if the client created one, and where its messages go.

#include "host/voice_types.h"

#include <string>

class RadioListener {
public:
    // The distance of a peer who talks, in world units as single precision holds them;
    // false for a peer the listener does not know.
    virtual bool peerDistance(ClientId peer, float* distance) const = 0;
    // The latest voice channel the client created for a peer who talks; null when none.
    virtual VoiceChannelHandle voiceChannelOf(ClientId peer) const = 0;
    // Queues a message for the next state broadcast.
    virtual void queueMessage(const std::string& message) = 0;

protected:
    ~RadioListener() = default;
};
