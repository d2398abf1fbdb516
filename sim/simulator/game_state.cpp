/*
 * Merges partial updates into the player's state, where an absent field keeps its old value, and
 * writes that state as one bracketed text record.
 */
#include "game_state.h"

namespace sim {

void GameState::apply(const GameUpdate& update) {
    position = update.position.value_or(position);
    heading = update.heading.value_or(heading);
    shortFrequency = update.shortFrequency.value_or(shortFrequency);
    longFrequency = update.longFrequency.value_or(longFrequency);
    voiceLevel = update.voiceLevel.value_or(voiceLevel);
    key = update.key.value_or(key);
}

QString GameState::recordText() const {
    return QString("[brix_ts3](%1;%2;%3;%4){%5;%6;%7;%8}[/brix_ts3]")
        .arg(recordCoordinate(position.x), recordCoordinate(position.y), recordCoordinate(position.z))
        .arg(heading)
        .arg(shortFrequency)
        .arg(longFrequency)
        .arg(voiceLevel)
        .arg(key);
}

// Trims the three decimals: 12.500 gives "12.5", and 100.000 gives "100", since the point stops
// the loop before the whole zeros. -0.0001 is rounded to "-0.000" and ends as "0".
QString recordCoordinate(double value) {
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith('0')) {
        text.chop(1);
    }
    if (text.endsWith('.')) {
        text.chop(1);
    }
    return text == "-0" ? "0" : text;
}

}  // namespace sim
