/*
 * Reads a received text in two steps: splitCommand takes the sender's id off the front, and
 * readMessages searches the remainder for a position, a transmission's start, a frequency report
 * and a stop. Each kind is returned at most once, as the first one that reads in full, and the
 * kinds may come in any order. Text that fits no pattern is passed over.
 */
#include "readers/command_reader.h"

#include "messages/wire_tokens.h"
#include "readers/field_scanner.h"
#include "readers/number_reader.h"
#include "readers/unicode_classes.h"

namespace readers {

namespace {

using messages::kAnnouncementFieldEnd;
using messages::kFrequencyOpening;
using messages::kMessageEnd;
using messages::kMessagePrefix;
using messages::kPositionFieldEnd;
using messages::kPositionOpening;
using messages::kSenderEnd;
using messages::kStartTransmitOpening;
using messages::kStopTransmitText;

// Senders write ".", but a "," has always been read as a decimal point too.
const std::string_view kCommandDecimalMarks = ".,";

std::optional<PositionMessage> readPositionAt(std::string_view text, size_t at) {
    // The chain stops at the first part that does not fit, and numbers are converted only after
    // the closing mark was found, so a message cut short gives nothing, not a partial position.
    FieldScanner scan(text, at);
    std::string_view x, y, z, level;
    if (!(scan.literal(kPositionOpening) && scan.coordinate(kCommandDecimalMarks, &x) &&
          scan.literal(kPositionFieldEnd) && scan.coordinate(kCommandDecimalMarks, &y) &&
          scan.literal(kPositionFieldEnd) && scan.coordinate(kCommandDecimalMarks, &z) &&
          scan.literal(kPositionFieldEnd) && scan.digit(&level) && scan.literal(kMessageEnd))) {
        return std::nullopt;
    }
    PositionMessage found;
    found.position = Vector3{readCoordinate(x), readCoordinate(y), readCoordinate(z)};
    found.voiceLevel = readInt(level);
    return found;
}

// "<opening><digits>,<digits>}", the form of both radio announcements.
std::optional<RadioAnnouncement> readAnnouncementAt(std::string_view opening, std::string_view text, size_t at) {
    // After the opening, "100,2000}" gives frequency 100 and range 2000; without the closing brace
    // it gives nothing.
    FieldScanner scan(text, at);
    std::string_view frequency, range;
    if (!(scan.literal(opening) && scan.digits(&frequency) && scan.literal(kAnnouncementFieldEnd) &&
          scan.digits(&range) && scan.literal(kMessageEnd))) {
        return std::nullopt;
    }
    return RadioAnnouncement{readInt(frequency), readInt(range)};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    // substr shortens its length to what is there, so a text shorter than the prefix compares
    // unequal.
    return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<Command> splitCommand(std::string_view text) {
    // One pass: the digits run that reaches a colon first is the leftmost one followed by it.
    size_t runStart = std::string_view::npos;
    // In "ab12 34:rest" the space ends the run "12", then "34" reaches the colon: the id is 34 and
    // the remainder "rest". A colon with no digits right before it is skipped like any other
    // character.
    for (size_t i = 0; i < text.size(); ++i) {
        if (isAsciiDigit(text[i])) {
            if (runStart == std::string_view::npos) {
                runStart = i;
            }
        } else if (text[i] == kSenderEnd.front() && runStart != std::string_view::npos) {
            return Command{readClientId(text.substr(runStart, i - runStart)), text.substr(i + kSenderEnd.size())};
        } else {
            runStart = std::string_view::npos;
        }
    }
    return std::nullopt;
}

Messages readMessages(std::string_view messagePart) {
    // Each kind's openings are among the prefix's occurrences, in order: the first of a kind
    // that reads is the leftmost match of that kind's pattern.
    Messages found;
    // The search goes on one character after the last prefix, not after the message, so a broken
    // message cannot hide a good one that begins inside it.
    for (size_t at = findLiteral(messagePart, kMessagePrefix, 0); at != std::string_view::npos;
         at = findLiteral(messagePart, kMessagePrefix, at + 1)) {
        const std::string_view here = messagePart.substr(at);
        // A failed read leaves the field empty, so the next message of that kind is tried; once
        // one has read, later ones do not replace it.
        if (!found.position && startsWith(here, kPositionOpening)) {
            found.position = readPositionAt(messagePart, at);
        } else if (!found.startTransmit && startsWith(here, kStartTransmitOpening)) {
            found.startTransmit = readAnnouncementAt(kStartTransmitOpening, messagePart, at);
        } else if (!found.frequency && startsWith(here, kFrequencyOpening)) {
            found.frequency = readAnnouncementAt(kFrequencyOpening, messagePart, at);
        } else if (!found.stopTransmit && startsWith(here, kStopTransmitText)) {
            // This kind has no fields, so matching its text is the whole read.
            found.stopTransmit = true;
        }
        if (found.position && found.startTransmit && found.frequency && found.stopTransmit) {
            break;
        }
    }
    return found;
}

}  // namespace readers
