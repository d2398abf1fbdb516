#pragma once
// The receiving side of the peer command wire format on UTF-8 text: the sender's id and the
// messages a command carries, the first of each kind anywhere in the message part; numbers
// follow number_reader.h.

#include "host/voice_types.h"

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

// What a message part says: the first message of each kind that reads, wherever it stands,
// all found in one pass. Each opens with the prefix and its kind (messages/wire_tokens.h).
struct Messages {
    std::optional<PositionMessage> position;         // position{x;y;z;level}
    std::optional<RadioAnnouncement> startTransmit;  // startTransmit{f,range}
    std::optional<RadioAnnouncement> frequency;      // freq{f,range}
    bool stopTransmit = false;                       // stopTransmit{}
};
Messages readMessages(std::string_view messagePart);

}  // namespace readers
