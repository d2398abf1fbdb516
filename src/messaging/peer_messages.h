#pragma once
// The peer command wire format, both directions: what a sender writes and exactly what a
// receiver accepts. Every template and pattern of the peer commands lives here.

#include "voice_types.h"

#include <QString>
#include <QVector3D>

namespace messages {

// Sending.
QString command(ClientId sender, const QString& messagePart);  // "%1:%2"
QString positionMessage(const QVector3D& position, int voiceLevel);
QString startTransmitMessage(int frequency, int range);
QString frequencyMessage(int frequency, int range);
QString stopTransmitMessage();
QString stopTalkMessage();

// A coordinate as printf's "%g" writes it in the C locale, but never in exponent form, so
// that receivers' patterns read it: plain digits from one million on, 0 below 0.0001.
QString formatCoordinate(float value);

// The level receivers accept is one digit.
int sendableVoiceLevel(int level);

// Receiving. Each finder looks for the first message of its kind anywhere in the part.
struct Position {
    QVector3D position;
    int voiceLevel = 0;
};
struct RadioAnnouncement {
    int frequency = 0;
    int range = 0;
};

// Splits "<digits>:<payload>" at the leftmost run of digits followed by a colon.
bool splitCommand(const QString& text, ClientId* sender, QString* payload);
bool findPosition(const QString& messagePart, Position* found);
bool findStartTransmit(const QString& messagePart, RadioAnnouncement* found);
bool findFrequency(const QString& messagePart, RadioAnnouncement* found);
bool hasStopTransmit(const QString& messagePart);

// Number texts as the patterns capture them; what does not fit its type reads as 0.
float readCoordinate(const QString& text);  // "," is read as a decimal point
int readInt(const QString& text);
ClientId readClientId(const QString& text);

}  // namespace messages
