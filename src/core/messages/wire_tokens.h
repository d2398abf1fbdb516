#pragma once
// The tokens of the peer commands, defined once for the writer (peer_messages.h) and the reader
// (readers/command_reader.h): "<sender>:<messages>", each message "KX::<kind>{<fields>}".

#include <string_view>

namespace messages {

constexpr std::string_view kSenderEnd = ":";  // after the sender's id
constexpr std::string_view kMessagePrefix = "KX::";
constexpr std::string_view kPositionOpening = "KX::position{";            // x;y;z;level}
constexpr std::string_view kStartTransmitOpening = "KX::startTransmit{";  // f,range}
constexpr std::string_view kFrequencyOpening = "KX::freq{";               // f,range}
constexpr std::string_view kStopTransmitText = "KX::stopTransmit{}";
constexpr std::string_view kStopTalkText = "KX::stopTalk{}";
constexpr std::string_view kPositionFieldEnd = ";";      // between a position's fields
constexpr std::string_view kAnnouncementFieldEnd = ",";  // between a frequency and its range
constexpr std::string_view kMessageEnd = "}";

constexpr bool hasMessagePrefix(std::string_view token) {
    return token.substr(0, kMessagePrefix.size()) == kMessagePrefix;
}
static_assert(hasMessagePrefix(kPositionOpening) && hasMessagePrefix(kStartTransmitOpening) &&
                  hasMessagePrefix(kFrequencyOpening) && hasMessagePrefix(kStopTransmitText) &&
                  hasMessagePrefix(kStopTalkText),
              "every message opens with the prefix");

}  // namespace messages
