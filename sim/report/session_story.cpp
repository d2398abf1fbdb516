#include "report/session_story.h"

#include <QRegularExpression>

#include <algorithm>

namespace sim {

const TrackPoint* SessionStory::stateAt(int player, double atMs) const {
    if (player < 0 || player >= static_cast<int>(players.size())) {
        return nullptr;
    }
    const std::vector<TrackPoint>& points = players[player].points;
    if (points.empty()) {
        return nullptr;
    }
    const auto after = std::upper_bound(points.begin(), points.end(), atMs,
                                        [](double t, const TrackPoint& point) { return t < point.atMs; });
    return after == points.begin() ? &points.front() : &*(after - 1);
}

// "the end beep of the long-range radio in the left ear at 50 %", as the listener observer
// tells a beep a set in one ear or at another volume plays.
StoryMark::Beep StoryMark::beep() const {
    static const QRegularExpression kPlaced("^(.+?)(?: in the (left|right) ear)?(?: at ([0-9]+) %)?$");
    const QRegularExpressionMatch match = kPlaced.match(text);
    Beep beep;
    beep.sound = text;
    if (match.hasMatch()) {
        beep.sound = match.captured(1);
        beep.ear = match.captured(2).isEmpty() ? QString("both") : match.captured(2);
        beep.level = match.captured(3).isEmpty() ? 1.0 : match.captured(3).toDouble() / 100;
    }
    return beep;
}

}  // namespace sim
