#include "qt_readers.h"

#include <QRegExp>

#include <cfloat>
#include <cmath>

namespace qt_readers {

namespace {

const char kRecordPattern[] =
    "\\[brix_ts3\\]\\((-?\\d+(?:\\.\\d+)?);(-?\\d+(?:\\.\\d+)?);(-?\\d+(?:\\.\\d+)?);(\\d+)\\)"
    "\\{(\\d+);(\\d+);(\\d+);(\\d+)\\}\\[/brix_ts3\\]";

QRegExp& recordPattern() {
    static QRegExp re(kRecordPattern);
    return re;
}

const char kPositionPattern[] =
    "KX::position\\{(-?\\d+(?:[\\.,]\\d+)?);(-?\\d+(?:[\\.,]\\d+)?);(-?\\d+(?:[\\.,]\\d+)?);(\\d)\\}";
const char kStartTransmitPattern[] = "KX::startTransmit\\{(\\d+),(\\d+)\\}";
const char kFrequencyPattern[] = "KX::freq\\{(\\d+),(\\d+)\\}";
const char kStopTransmitPattern[] = "KX::stopTransmit\\{\\}";

// Patterns are compiled once; the readers run on one thread only.
QRegExp& positionPattern() {
    static QRegExp re(kPositionPattern);
    return re;
}
QRegExp& startTransmitPattern() {
    static QRegExp re(kStartTransmitPattern);
    return re;
}
QRegExp& frequencyPattern() {
    static QRegExp re(kFrequencyPattern);
    return re;
}
QRegExp& stopTransmitPattern() {
    static QRegExp re(kStopTransmitPattern);
    return re;
}

// Finds the leftmost run of ASCII digits directly followed by ":" (the sender's id) and the
// position of that colon; false when there is none.
bool findSenderId(const QString& text, int* idStart, int* colon) {
    int runStart = -1;
    for (int i = 0; i < text.size(); ++i) {
        const ushort c = text.at(i).unicode();
        if (c >= '0' && c <= '9') {
            if (runStart < 0) {
                runStart = i;
            }
        } else if (c == ':' && runStart >= 0) {
            *idStart = runStart;
            *colon = i;
            return true;
        } else {
            runStart = -1;
        }
    }
    return false;
}

bool findAnnouncement(QRegExp& re, const QString& messagePart, RadioAnnouncement* found) {
    if (re.indexIn(messagePart) < 0) {
        return false;
    }
    found->frequency = readInt(re.cap(1));
    found->range = readInt(re.cap(2));
    return true;
}

}  // namespace

bool findGameRecord(const QString& text, GameRecord* record) {
    QRegExp& re = recordPattern();
    if (re.indexIn(text) < 0) {
        return false;
    }
    // The record's numbers follow the same rules as those of peer commands, without the ",".
    record->position = QVector3D(readCoordinate(re.cap(1)), readCoordinate(re.cap(2)), readCoordinate(re.cap(3)));
    record->heading = readInt(re.cap(4));
    record->shortFrequency = readInt(re.cap(5));
    record->longFrequency = readInt(re.cap(6));
    record->voiceLevel = readInt(re.cap(7));
    record->transmitState = readInt(re.cap(8));
    return true;
}

bool splitCommand(const QString& text, ClientId* sender, QString* payload) {
    // "ID:payload", the payload being all that follows the colon, line breaks included. A plain
    // scan: a pattern engine retries a long run of digits without a colon from each of its
    // digits, which is quadratic in a hostile text.
    int idStart = 0;
    int colon = 0;
    if (!findSenderId(text, &idStart, &colon)) {
        return false;
    }
    *sender = readClientId(text.mid(idStart, colon - idStart));
    *payload = text.mid(colon + 1);
    return true;
}

bool findPosition(const QString& messagePart, Position* found) {
    QRegExp& re = positionPattern();
    if (re.indexIn(messagePart) < 0) {
        return false;
    }
    found->position = QVector3D(readCoordinate(re.cap(1)), readCoordinate(re.cap(2)), readCoordinate(re.cap(3)));
    found->voiceLevel = readInt(re.cap(4));
    return true;
}

bool findStartTransmit(const QString& messagePart, RadioAnnouncement* found) {
    return findAnnouncement(startTransmitPattern(), messagePart, found);
}

bool findFrequency(const QString& messagePart, RadioAnnouncement* found) {
    return findAnnouncement(frequencyPattern(), messagePart, found);
}

bool hasStopTransmit(const QString& messagePart) {
    return stopTransmitPattern().indexIn(messagePart) >= 0;
}

float readCoordinate(const QString& text) {
    QString decimal = text;
    decimal.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = decimal.toDouble(&ok);  // C locale
    if (!ok || !std::isfinite(value) || std::fabs(value) > FLT_MAX) {
        return 0.0f;
    }
    return static_cast<float>(value);
}

int readInt(const QString& text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

ClientId readClientId(const QString& text) {
    bool ok = false;
    const ushort value = text.toUShort(&ok, 10);
    return ok ? value : 0;
}

}  // namespace qt_readers
