#pragma once
// What the game knows of one player and writes onto the clipboard as its record.

#include "scenario/scenario.h"

#include <QString>

namespace sim {

struct GameState {
    Point position;
    int heading = 0;
    int shortFrequency = 0;
    int longFrequency = 0;
    int voiceLevel = 0;
    int key = 0;

    void apply(const GameUpdate& update);
    // "[brix_ts3](x;y;z;heading){short;long;voice;key}[/brix_ts3]", coordinates in plain
    // decimals as a game script writes them.
    QString recordText() const;
};

// A coordinate as the record carries it: up to three decimals, never an exponent.
QString recordCoordinate(double value);

}  // namespace sim
