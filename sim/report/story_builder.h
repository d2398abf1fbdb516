#pragma once
// Builds the story of a finished session from the game records written for each player and
// the timeline's notes, whose texts it reads back (the listener observer and the session
// write them; the patterns here follow their wording).

#include "report/session_story.h"

#include <QJsonObject>

#include <map>
#include <vector>

namespace sim {

class StoryBuilder {
public:
    // tracks: per player, in the scenario's order, the records written for it.
    static SessionStory build(const Scenario& scenario, const std::vector<QJsonObject>& timeline,
                              std::vector<std::vector<TrackPoint>> tracks);

private:
    explicit StoryBuilder(const Scenario& scenario, SessionStory& story) : scenario_(scenario), story_(story) {}

    void read(const QJsonObject& note);
    void readHearing(int listener, const QString& text, double atMs);
    void readTalk(int speaker, const QString& text, double atMs);
    void closeBand(int listener, int speaker, double atMs);
    void closeEverything();

    const Scenario& scenario_;
    SessionStory& story_;
    std::map<std::pair<int, int>, HearingBand> openBands_;  // by listener and speaker
    std::map<int, Talk> openTalks_;                         // by speaker
};

}  // namespace sim
