#pragma once
// The record and command readers the plugin read with in its Qt days (QRegExp patterns and
// QString's number conversions), kept as the reference the plain readers are held to.

#include "host/voice_types.h"

#include <QString>
#include <QVector3D>

namespace qt_readers {

// [brix_ts3](x;y;z;heading){shortFrequency;longFrequency;voiceLevel;transmitState}[/brix_ts3]
struct GameRecord {
    QVector3D position;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int transmitState = 0;
};

// Finds the leftmost record in the text and converts its fields; false when there is none.
bool findGameRecord(const QString& text, GameRecord* record);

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

}  // namespace qt_readers
