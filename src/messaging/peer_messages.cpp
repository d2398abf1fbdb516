#include "messaging/peer_messages.h"

#include <QRegExp>

#include <cctype>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace messages {

namespace {

const char kCommandTemplate[] = "%1:%2";
const char kPositionTemplate[] = "KX::position{%1;%2;%3;%4}";
const char kStartTransmitTemplate[] = "KX::startTransmit{%1,%2}";
const char kFrequencyTemplate[] = "KX::freq{%1,%2}";
const char kStopTransmitText[] = "KX::stopTransmit{}";
const char kStopTalkText[] = "KX::stopTalk{}";

const char kPositionPattern[] =
    "KX::position\\{(-?\\d+(?:[\\.,]\\d+)?);(-?\\d+(?:[\\.,]\\d+)?);(-?\\d+(?:[\\.,]\\d+)?);(\\d)\\}";
const char kStartTransmitPattern[] = "KX::startTransmit\\{(\\d+),(\\d+)\\}";
const char kFrequencyPattern[] = "KX::freq\\{(\\d+),(\\d+)\\}";
const char kStopTransmitPattern[] = "KX::stopTransmit\\{\\}";

// Patterns are compiled once; the plugin runs on one thread only.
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

QString command(ClientId sender, const QString& messagePart) {
    return QString(kCommandTemplate).arg(QString::number(sender), messagePart);
}

QString positionMessage(const QVector3D& position, int voiceLevel) {
    return QString(kPositionTemplate)
        .arg(formatCoordinate(position.x()), formatCoordinate(position.y()), formatCoordinate(position.z()),
             QString::number(sendableVoiceLevel(voiceLevel)));
}

QString startTransmitMessage(int frequency, int range) {
    return QString(kStartTransmitTemplate).arg(QString::number(frequency), QString::number(range));
}

QString frequencyMessage(int frequency, int range) {
    return QString(kFrequencyTemplate).arg(QString::number(frequency), QString::number(range));
}

QString stopTransmitMessage() {
    return QString(kStopTransmitText);
}

QString stopTalkMessage() {
    return QString(kStopTalkText);
}

QString formatCoordinate(float value) {
    // to_chars writes exactly what "%g" writes in the C locale, whatever the process's locale.
    char general[64];
    const std::to_chars_result written =
        std::to_chars(general, general + sizeof general, static_cast<double>(value), std::chars_format::general, 6);
    const std::string text(general, written.ptr);
    const size_t e = text.find('e');
    if (e == std::string::npos) {
        return QString::fromStdString(text);
    }
    const int exponent = std::atoi(text.c_str() + e + 1);
    if (exponent < 0) {
        return QStringLiteral("0");
    }
    // The six significant digits "%g" kept, written out in full with zeros after them.
    std::string digits;
    for (size_t i = 0; i < e; ++i) {
        if (std::isdigit(static_cast<unsigned char>(text[i]))) {
            digits += text[i];
        }
    }
    digits.resize(static_cast<size_t>(exponent) + 1, '0');
    return QString::fromStdString((text[0] == '-' ? "-" : "") + digits);
}

int sendableVoiceLevel(int level) {
    return level > 9 ? 9 : level;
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

}  // namespace messages
