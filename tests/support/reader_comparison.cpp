/*
 * Writes what two sets of readers find in one text as strings and reports each string that
 * differs. The compare functions at the end prepare a QString and UTF-8 bytes from their input and
 * hand both to compareReadings. That fills one Readings through qtReadings and one through
 * plainReadings, then matches them field by field. Both sides end in the same formatting helpers,
 * so a difference in the strings comes from the readers and not from the way a value is written.
 */
#include "reader_comparison.h"
#include "qt_readers.h"

#include "readers/command_reader.h"
#include "readers/number_reader.h"
#include "readers/record_reader.h"
#include "readers/text_encoding.h"

#include <QByteArray>

#include <cstdio>

namespace reader_comparison {

namespace {

// Counts characters of the escaped output, not of the input: a byte or unit written as an escape
// takes four or six of them.
const size_t kShownBytes = 160;

// Hexadecimal form writes the float's exact value, where a rounded decimal could make two
// neighbouring floats look equal. It also keeps the sign of zero. 10.5 becomes 0x1.5p+3 with the
// usual C libraries.
std::string hexFloat(float value) {
    char text[48];
    std::snprintf(text, sizeof text, "%a", static_cast<double>(value));
    return text;
}

std::string position(float x, float y, float z) {
    return "(" + hexFloat(x) + ", " + hexFloat(y) + ", " + hexFloat(z) + ")";
}

std::string fromUtf16(const QString& text) {
    std::string shown;
    for (const QChar c : text) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u < 0x7F && u != '\\') {
            shown += static_cast<char>(u);
        } else {
            // Six characters and the terminating null need seven bytes, as a UTF-16 unit has at
            // most four hexadecimal digits.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04X", u);
            shown += escape;
        }
        if (shown.size() > kShownBytes) {
            return shown + "... (" + std::to_string(text.size()) + " units)";
        }
    }
    return shown;
}

// The length is passed explicitly because a string_view need not end in a null, and the bytes may
// contain one.
QString decodedUtf8(std::string_view bytes) {
    return QString::fromUtf8(bytes.data(), static_cast<int>(bytes.size()));
}

// Both readers' findings are written out alike, the Qt readers' taken into the plain types
// first (floats as they are).
std::string messagesText(const readers::Messages& m) {
    // Each part is written whether found or not, so the result is never empty. A lone start
    // message gives "no position; start 45,2000; no freq; no stop".
    std::string read;
    read += m.position
                ? "position " + position(m.position->position.x, m.position->position.y, m.position->position.z) +
                      " level " + std::to_string(m.position->voiceLevel)
                : "no position";
    read += m.startTransmit
                ? "; start " + std::to_string(m.startTransmit->frequency) + "," + std::to_string(m.startTransmit->range)
                : "; no start";
    read += m.frequency ? "; freq " + std::to_string(m.frequency->frequency) + "," + std::to_string(m.frequency->range)
                        : "; no freq";
    read += m.stopTransmit ? "; stop" : "; no stop";
    return read;
}

Vector3 plainVector(const QVector3D& v) {
    return Vector3{v.x(), v.y(), v.z()};
}

// Takes the announcement by reference, which the callers rely on: they pass the find call and the
// variable it fills in one argument list, and the variable is read only in here, after the find
// has returned.
std::optional<readers::RadioAnnouncement> qtAnnouncement(bool found, const qt_readers::RadioAnnouncement& a) {
    return found ? std::optional<readers::RadioAnnouncement>(readers::RadioAnnouncement{a.frequency, a.range})
                 : std::nullopt;
}

std::string qtMessages(const QString& part) {
    readers::Messages m;
    qt_readers::Position p;
    if (qt_readers::findPosition(part, &p)) {
        m.position = readers::PositionMessage{plainVector(p.position), p.voiceLevel};
    }
    qt_readers::RadioAnnouncement a;
    m.startTransmit = qtAnnouncement(qt_readers::findStartTransmit(part, &a), a);
    // The variable still holds the start message's values here. They cannot leak into the
    // frequency, since a find that returns false yields nullopt whatever the variable contains.
    m.frequency = qtAnnouncement(qt_readers::findFrequency(part, &a), a);
    m.stopTransmit = qt_readers::hasStopTransmit(part);
    return messagesText(m);
}

std::string plainMessages(std::string_view part) {
    return messagesText(readers::readMessages(part));
}

std::string recordText(const std::optional<readers::GameRecord>& r) {
    if (!r) {
        return "none";
    }
    return position(r->position.x, r->position.y, r->position.z) + " heading " + std::to_string(r->heading) +
           " radios " + std::to_string(r->shortFrequency) + "," + std::to_string(r->longFrequency) + " level " +
           std::to_string(r->voiceLevel) + " key " + std::to_string(static_cast<int>(r->transmitState));
}

std::string qtRecord(const QString& text) {
    qt_readers::GameRecord q;
    if (!qt_readers::findGameRecord(text, &q)) {
        return recordText(std::nullopt);
    }
    // Goes through the plain record type so that recordText writes both sides. The transmit state
    // is printed as a number there, so it needs no table of names.
    return recordText(readers::GameRecord{plainVector(q.position), q.heading, q.shortFrequency, q.longFrequency,
                                          q.voiceLevel, static_cast<readers::TransmitState>(q.transmitState)});
}

std::string plainRecord(std::string_view text) {
    return recordText(readers::findGameRecord(text));
}

std::string qtNumbers(const QString& text) {
    return hexFloat(qt_readers::readCoordinate(text)) + " " + std::to_string(qt_readers::readInt(text)) + " " +
           std::to_string(qt_readers::readClientId(text));
}

std::string plainNumbers(std::string_view text) {
    return hexFloat(readers::readCoordinate(text)) + " " + std::to_string(readers::readInt(text)) + " " +
           std::to_string(readers::readClientId(text));
}

// Adds nothing when the strings match, so an empty list means agreement. Lines keep the order of
// the calls.
void compare(const char* reading, const std::string& qt, const std::string& plain, std::vector<std::string>* out) {
    if (qt != plain) {
        out->push_back(std::string(reading) + ": Qt reads " + qt + ", plain reads " + plain);
    }
}

// The Qt readers read qtText, except that the command's split is read from commandText.
std::vector<std::string> compareReadings(const QString& qtText, const QString& commandText, std::string_view utf8,
                                         bool withNumbers) {
    Readings qt = qtReadings(qtText);
    // Compares addresses, not contents: a caller that passes one QString twice is spared a second
    // reading. With two strings only the command is replaced, and the payload's messages still
    // come from qtText.
    if (&commandText != &qtText) {
        qt.command = qtReadings(commandText).command;
    }
    const Readings plain = plainReadings(utf8);
    std::vector<std::string> disagreements;
    compare("record", qt.record, plain.record, &disagreements);
    compare("command", qt.command, plain.command, &disagreements);
    compare("messages of the payload", qt.payloadMessages, plain.payloadMessages, &disagreements);
    compare("messages of the text", qt.messages, plain.messages, &disagreements);
    if (withNumbers) {
        compare("numbers", qt.numbers, plain.numbers, &disagreements);
    }
    return disagreements;
}

// With fewer than three bytes substr returns what there is, which cannot equal the mark, so empty
// input is fine.
bool opensWithByteOrderMark(std::string_view bytes) {
    return bytes.substr(0, 3) == "\xEF\xBB\xBF";
}

}  // namespace

Readings qtReadings(const QString& text) {
    Readings read;
    read.record = qtRecord(text);
    ClientId sender = 0;
    QString payload;
    if (qt_readers::splitCommand(text, &sender, &payload)) {
        read.command = "sender " + std::to_string(sender) + " payload " + fromUtf16(payload);
        read.payloadMessages = qtMessages(payload);
    } else {
        // payloadMessages stays empty here, as it does in plainReadings. If just one side finds a
        // command, both the command and its payload's messages are therefore reported.
        read.command = "none";
    }
    read.messages = qtMessages(text);
    read.numbers = qtNumbers(text);
    return read;
}

Readings plainReadings(std::string_view utf8) {
    Readings read;
    read.record = plainRecord(utf8);
    if (const std::optional<readers::Command> command = readers::splitCommand(utf8)) {
        const std::string_view payload = command->payload;
        // The payload is a view into utf8, so its place can be checked by pointers. In "12:abc" it
        // starts at offset 3 with length 3, which ends at the text's 6 bytes, and the byte before
        // it is the colon. The test for a start beyond the first byte must come before the [-1],
        // which would otherwise read ahead of the text.
        const bool endsTheText = payload.data() + payload.size() == utf8.data() + utf8.size();
        const bool afterAColon = payload.data() > utf8.data() && payload.data()[-1] == ':';
        if (endsTheText && afterAColon) {
            // Decoded together with its colon, as it stands in the text: a decoder drops a byte
            // order mark at the start of what it is given.
            const std::string_view withColon(payload.data() - 1, payload.size() + 1);
            read.command =
                "sender " + std::to_string(command->sender) + " payload " + fromUtf16(decodedUtf8(withColon).mid(1));
        } else {
            read.command = "sender " + std::to_string(command->sender) + " payload not the rest after a colon";
        }
        read.payloadMessages = plainMessages(payload);
    } else {
        read.command = "none";
    }
    read.messages = plainMessages(utf8);
    read.numbers = plainNumbers(utf8);
    return read;
}

std::vector<std::string> compareOnClipboard(const QString& text) {
    // Owns the bytes that the view and the payload found in it point to, so it has to live until
    // the comparison returns.
    const QByteArray utf8 = text.toUtf8();
    const std::string_view bytes(utf8.constData(), static_cast<size_t>(utf8.size()));
    // The payload is shown as UTF-8 holds it, a lone surrogate as "?": the split is read from
    // the text as its UTF-8 reads back, which splits where the text itself does.
    return compareReadings(text, decodedUtf8(bytes), bytes, true);
}

std::vector<std::string> compareOnUtf8(std::string_view bytes) {
    const QString text = decodedUtf8(bytes);
    return compareReadings(text, text, bytes, !opensWithByteOrderMark(bytes));
}

std::vector<std::string> compareOnLatin1(std::string_view bytes) {
    const QString text = QString::fromLatin1(bytes.data(), static_cast<int>(bytes.size()));
    // Declared outside the call so that whatever latin1AsUtf8 stores in it outlives the reading of
    // the result.
    std::string storage;
    return compareReadings(text, text, latin1AsUtf8(bytes, &storage), true);
}

std::string escaped(std::string_view bytes) {
    std::string shown;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // As a plain char, a byte from 0x80 up may be negative and would print as more than two
        // digits; unsigned, 0xE9 gives \xE9.
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        // Tested before the byte is added, so the cut is marked only when at least one byte is
        // left out.
        if (shown.size() > kShownBytes) {
            return shown + "... (" + std::to_string(bytes.size()) + " bytes)";
        }
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            shown += static_cast<char>(c);
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", c);
            shown += escape;
        }
    }
    return shown;
}

}  // namespace reader_comparison
