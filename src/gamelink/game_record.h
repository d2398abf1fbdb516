#pragma once
// The record the game writes onto the clipboard:
// [brix_ts3](x;y;z;heading){shortFrequency;longFrequency;voiceLevel;transmitState}[/brix_ts3]

#include <QString>
#include <QVector3D>

struct GameRecord {
    QVector3D position;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int transmitState = 0;  // 1: short-range radio keyed, 2: long-range radio keyed
};

// Finds the leftmost record in the text and converts its fields; false when there is none.
bool findGameRecord(const QString& text, GameRecord* record);
