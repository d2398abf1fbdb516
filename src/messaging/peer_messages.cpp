/*
 * Writes the texts that players' plugins send each other. The message functions each return one
 * message, which callers may join with "|", and command puts the sender's id in front: 7 and
 * "KX::stopTalk{}" give "7:KX::stopTalk{}". Coordinates go through formatCoordinate, so they carry
 * no exponent and do not depend on the locale.
 */
#include "messaging/peer_messages.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

namespace messages {

namespace {

const char kStopTransmitText[] = "KX::stopTransmit{}";
const char kStopTalkText[] = "KX::stopTalk{}";

// The opening must bring its own brace, as only the closing one is added: "KX::freq{", 100 and 5
// give "KX::freq{100,5}".
std::string announcement(const char* opening, int frequency, int range) {
    return opening + std::to_string(frequency) + "," + std::to_string(range) + "}";
}

}  // namespace

std::string command(ClientId sender, const std::string& messagePart) {
    return std::to_string(sender) + ":" + messagePart;
}

std::string positionMessage(const Vector3& position, int voiceLevel) {
    return "KX::position{" + formatCoordinate(position.x) + ";" + formatCoordinate(position.y) + ";" +
           formatCoordinate(position.z) + ";" + std::to_string(sendableVoiceLevel(voiceLevel)) + "}";
}

std::string startTransmitMessage(int frequency, int range) {
    return announcement("KX::startTransmit{", frequency, range);
}

std::string frequencyMessage(int frequency, int range) {
    return announcement("KX::freq{", frequency, range);
}

std::string stopTransmitMessage() {
    return kStopTransmitText;
}

std::string stopTalkMessage() {
    return kStopTalkText;
}

std::string formatCoordinate(float value) {
    // to_chars writes exactly what "%g" writes in the C locale, whatever the process's locale.
    char general[64];
    const std::to_chars_result written =
        std::to_chars(general, general + sizeof general, static_cast<double>(value), std::chars_format::general, 6);
    // to_chars writes no terminating zero, so written.ptr marks the end.
    const std::string text(general, written.ptr);
    const size_t e = text.find('e');
    if (e == std::string::npos) {
        return text;
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    // An exponent below zero appears only for sizes under 0.0001, which go out as plain 0 without
    // a sign.
    if (exponent < 0) {
        return "0";
    }
    // The six significant digits "%g" kept, written out in full with zeros after them.
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits += text[i];
        }
    }
    // This form starts at exponent 6, so the resize only adds zeros and never cuts digits: 1234567
    // is written as 1.23457e+06, whose digits 123457 grow to seven places, 1234570.
    digits.resize(static_cast<size_t>(exponent) + 1, '0');
    return (text[0] == '-' ? "-" : "") + digits;
}

// Caps at the top only: 12 goes out as 9, while lower levels, negative ones included, pass
// unchanged.
int sendableVoiceLevel(int level) {
    return level > 9 ? 9 : level;
}

}  // namespace messages
