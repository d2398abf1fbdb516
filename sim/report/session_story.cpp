#include "report/session_story.h"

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

}  // namespace sim
