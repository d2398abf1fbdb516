#include "messages/peer_messages.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace messages {

namespace {

const char kStopTransmitText[] = "KX::stopTransmit{}";
const char kStopTalkText[] = "KX::stopTalk{}";

std::string announcement(const char* opening, int frequency, int range) {
    return opening + std::to_string(frequency) + "," + std::to_string(range) + "}";
}

}  // namespace

std::string command(ClientId sender, const std::string& messagePart) {
    std::string text = std::to_string(sender);
    text.reserve(text.size() + 1 + messagePart.size());
    text += ':';
    text += messagePart;
    return text;
}

std::string positionMessage(const Vector3& position, int voiceLevel) {
    std::string text = "KX::position{";
    text.reserve(64);
    appendCoordinate(&text, position.x);
    text += ';';
    appendCoordinate(&text, position.y);
    text += ';';
    appendCoordinate(&text, position.z);
    text += ';';
    text += std::to_string(sendableVoiceLevel(voiceLevel));
    text += '}';
    return text;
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
    std::string text;
    appendCoordinate(&text, value);
    return text;
}

void appendCoordinate(std::string* text, float value) {
    // to_chars writes exactly what "%g" writes in the C locale, whatever the process's locale.
    char general[64];
    const char* const begin = general;
    const char* const end =
        std::to_chars(general, general + sizeof general, static_cast<double>(value), std::chars_format::general, 6).ptr;
    const char* const e = std::find(begin, end, 'e');
    if (e == end) {
        text->append(begin, end);
        return;
    }
    // The exponent's sign and digits end the text ("e+06"); from_chars takes no "+".
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+' ? 1 : 0), end, exponent);
    if (exponent < 0) {
        *text += '0';
        return;
    }
    // The six significant digits "%g" kept, written out in full with zeros after them.
    if (general[0] == '-') {
        *text += '-';
    }
    size_t written = 0;
    for (const char* c = begin; c != e; ++c) {
        if (std::isdigit(static_cast<unsigned char>(*c))) {
            *text += *c;
            ++written;
        }
    }
    const size_t digits = static_cast<size_t>(exponent) + 1;  // at least 7: "%g" writes fewer in full
    text->append(digits > written ? digits - written : 0, '0');
}

int sendableVoiceLevel(int level) {
    return level > 9 ? 9 : level;
}

}  // namespace messages
