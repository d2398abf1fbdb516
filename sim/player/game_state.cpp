/*
 * Keeps a player's current values and writes them out as the record; an update changes just the
 * fields it carries.
 */
#include "player/game_state.h"

#include "common/number_text.h"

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
    // Each single arg fills the lowest-numbered marker still left, so the order of these calls
    // must follow the order of the fields.
    return QString("[brix_ts3](%1;%2;%3;%4){%5;%6;%7;%8}[/brix_ts3]")
        .arg(recordCoordinate(position.x), recordCoordinate(position.y), recordCoordinate(position.z))
        .arg(heading)
        .arg(shortFrequency)
        .arg(longFrequency)
        .arg(voiceLevel)
        .arg(key);
}

QString recordCoordinate(double value) {
    return numberText(value, 3);
}

}  // namespace sim
