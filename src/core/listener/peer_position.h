#pragma once

#include "host/voice_types.h"

// A talking peer's last world position and how far its voice carries.
struct PeerPosition {
    Vector3 position{0.0f, 0.0f, 0.0f};
    float voiceScale = 0.35f;  // level * 1.7 + 0.35
};
