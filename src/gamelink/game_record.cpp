/*
 * Searches a text with one regular expression for the bracketed game record and converts its eight
 * captured numbers into the caller's GameRecord.
 */
#include "gamelink/game_record.h"

#include "messaging/peer_messages.h"

#include <QRegExp>

namespace {

// The three coordinates may carry a minus sign and a fraction, so "-12.5" matches but "12." does
// not; the other five fields are digits only.
const char kRecordPattern[] =
    "\\[brix_ts3\\]\\((-?\\d+(?:\\.\\d+)?);(-?\\d+(?:\\.\\d+)?);(-?\\d+(?:\\.\\d+)?);(\\d+)\\)"
    "\\{(\\d+);(\\d+);(\\d+);(\\d+)\\}\\[/brix_ts3\\]";

// The object keeps the captures of its last search, so they must be read before the next one.
QRegExp& recordPattern() {
    static QRegExp re(kRecordPattern);
    return re;
}

}  // namespace

// On false the caller's record is left untouched.
bool findGameRecord(const QString& text, GameRecord* record) {
    QRegExp& re = recordPattern();
    if (re.indexIn(text) < 0) {
        return false;
    }
    // The record's numbers follow the same rules as those of peer commands, without the ",".
    record->position = QVector3D(messages::readCoordinate(re.cap(1)), messages::readCoordinate(re.cap(2)),
                                 messages::readCoordinate(re.cap(3)));
    record->heading = messages::readInt(re.cap(4));
    record->shortFrequency = messages::readInt(re.cap(5));
    record->longFrequency = messages::readInt(re.cap(6));
    record->voiceLevel = messages::readInt(re.cap(7));
    record->transmitState = messages::readInt(re.cap(8));
    return true;
}
