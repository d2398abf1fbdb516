#pragma once
// The record the game writes onto the clipboard, read from UTF-8 text:
// [brix_ts3](x;y;z;heading){shortFrequency;longFrequency;voiceLevel;transmitState}[/brix_ts3]
// Numbers follow readers/number_reader.h.

#include "host/voice_types.h"

#include <optional>
#include <string_view>

namespace readers {

struct GameRecord {
    Vector3 position{0.0f, 0.0f, 0.0f};
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int transmitState = 0;  // 1: short-range radio keyed, 2: long-range radio keyed
};

// The leftmost record in the text, wherever it stands; a candidate that breaks the grammar is
// passed over.
std::optional<GameRecord> findGameRecord(std::string_view text);

}  // namespace readers
