/*
 * Writes the text of the commands that clients send each other. command() puts the sender's id
 * before messages built by the other functions, and each message closes with its own brace, so
 * that several can follow one another in one payload. Two kinds of number are adapted on the way:
 * coordinates lose their exponent form, and voice levels above 9 go out as 9.
 */
#include "messages/peer_messages.h"

#include "messages/wire_tokens.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace messages {

namespace {

std::string announcement(std::string_view opening, int frequency, int range) {
    std::string text(opening);
    text += std::to_string(frequency);
    text += kAnnouncementFieldEnd;
    text += std::to_string(range);
    text += kMessageEnd;
    return text;
}

}  // namespace

std::string command(ClientId sender, const std::string& messagePart) {
    std::string text = std::to_string(sender);
    // The final size is known here, so the two appends need no further allocation.
    text.reserve(text.size() + kSenderEnd.size() + messagePart.size());
    text += kSenderEnd;
    text += messagePart;
    return text;
}

std::string positionMessage(const Vector3& position, int voiceLevel) {
    std::string text(kPositionOpening);
    text.reserve(64);
    appendCoordinate(&text, position.x);
    text += kPositionFieldEnd;
    appendCoordinate(&text, position.y);
    text += kPositionFieldEnd;
    appendCoordinate(&text, position.z);
    text += kPositionFieldEnd;
    text += std::to_string(sendableVoiceLevel(voiceLevel));
    text += kMessageEnd;
    return text;
}

std::string startTransmitMessage(int frequency, int range) {
    return announcement(kStartTransmitOpening, frequency, range);
}

std::string frequencyMessage(int frequency, int range) {
    return announcement(kFrequencyOpening, frequency, range);
}

std::string stopTransmitMessage() {
    return std::string(kStopTransmitText);
}

std::string stopTalkMessage() {
    return std::string(kStopTalkText);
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
    // to_chars writes no terminator, so begin and end bound the text from here on.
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
    // A negative exponent means a magnitude below 0.0001: 5e-05 and -5e-05 both become a plain 0.
    if (exponent < 0) {
        *text += '0';
        return;
    }
    // The six significant digits "%g" kept, written out in full with zeros after them.
    if (general[0] == '-') {
        *text += '-';
    }
    // Counts digits only, as the minus sign and the point take no place in the whole number's
    // length.
    size_t written = 0;
    for (const char* c = begin; c != e; ++c) {
        if (std::isdigit(static_cast<unsigned char>(*c))) {
            *text += *c;
            ++written;
        }
    }
    // For 1234567 the general form is 1.23457e+06: six digits are copied, the exponent asks for
    // seven, so one zero follows and the text is 1234570.
    const size_t digits = static_cast<size_t>(exponent) + 1;  // at least 7: "%g" writes fewer in full
    text->append(digits > written ? digits - written : 0, '0');
}

int sendableVoiceLevel(int level) {
    return level > 9 ? 9 : level;
}

}  // namespace messages
