#pragma once
// The peer command wire format, as a sender writes it, from the tokens of wire_tokens.h, which
// readers/command_reader.h reads with.

#include "host/voice_types.h"

#include <string>

namespace messages {

std::string command(ClientId sender, const std::string& messagePart);  // "<sender>:<messages>"
std::string positionMessage(const Vector3& position, int voiceLevel);  // position{x;y;z;level}
std::string startTransmitMessage(int frequency, int range);            // startTransmit{f,range}
std::string frequencyMessage(int frequency, int range);                // freq{f,range}
std::string stopTransmitMessage();                                     // stopTransmit{}
std::string stopTalkMessage();                                         // stopTalk{}

// A coordinate as printf's "%g" writes it in the C locale, but never in exponent form, so
// that receivers read it: plain digits from one million on, 0 below 0.0001.
std::string formatCoordinate(float value);
void appendCoordinate(std::string* text, float value);

// The level receivers accept is one digit.
int sendableVoiceLevel(int level);

}  // namespace messages
