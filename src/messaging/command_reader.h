#pragma once
// The receiving side of the peer command wire format on UTF-8 text: the sender's id and the
// messages a command carries. Each finder looks for the first message of its kind anywhere in
// the message part; numbers follow number_reader.h.

#include "voice_types.h"

#include <optional>
#include <string_view>

namespace readers {

struct Command {
    ClientId sender = 0;
    std::string_view payload;  // the message part: a view into the command's text
};

struct PositionMessage {
    Vector3 position{0.0f, 0.0f, 0.0f};
    int voiceLevel = 0;
};

struct RadioAnnouncement {
    int frequency = 0;
    int range = 0;
};

// Splits "<digits>:<payload>" at the leftmost run of ASCII digits directly followed by ":";
// the payload is all that follows that colon, line breaks included.
std::optional<Command> splitCommand(std::string_view text);

// What a message part says: the first message of each kind, as the finders below find them,
// read in one pass.
struct Messages {
    std::optional<PositionMessage> position;
    std::optional<RadioAnnouncement> startTransmit;
    std::optional<RadioAnnouncement> frequency;
    bool stopTransmit = false;
};
Messages readMessages(std::string_view messagePart);

std::optional<PositionMessage> findPosition(std::string_view messagePart);         // KX::position{x;y;z;level}
std::optional<RadioAnnouncement> findStartTransmit(std::string_view messagePart);  // KX::startTransmit{f,range}
std::optional<RadioAnnouncement> findFrequency(std::string_view messagePart);      // KX::freq{f,range}
bool hasStopTransmit(std::string_view messagePart);                                // KX::stopTransmit{}

}  // namespace readers
