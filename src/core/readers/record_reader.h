#pragma once
// The record the game writes onto the clipboard, read from UTF-8 text:
// [brix_ts3](x;y;z;heading){shortFrequency;longFrequency;voiceLevel;transmitState}[/brix_ts3]
// Numbers follow readers/number_reader.h.

#include "host/voice_types.h"

#include <optional>
#include <string_view>

namespace readers {

// Which radio the game keys, by the record's number: 1 keys the short-range set, 2 the
// long-range set, and any other number none (a record keeps the number as the game wrote it).
enum class TransmitState : int { None = 0, ShortRange = 1, LongRange = 2 };

struct GameRecord {
    Vector3 position{0.0f, 0.0f, 0.0f};
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    TransmitState transmitState = TransmitState::None;
};

// The leftmost record in the text, wherever it stands; a candidate that breaks the grammar is
// passed over.
std::optional<GameRecord> findGameRecord(std::string_view text);

}  // namespace readers
