#pragma once
// A finished session as its pictures tell it: where every player went, and who heard whom,
// how and when. Built after the session from the records the game wrote and the timeline's
// notes; the map, the timeline picture and the sound files all read it.

#include "scenario/scenario.h"

#include <QString>

#include <vector>

namespace sim {

// The game's state of a player from atMs on, as its record was written then.
struct TrackPoint {
    double atMs = 0;
    Point position;
    int heading = 0;
    int voiceLevel = 0;
    int key = 0;  // 0 none, 1 short-range radio, 2 long-range radio
    int shortFrequency = 0;
    int longFrequency = 0;
};

struct PlayerTrack {
    QString name;
    std::vector<TrackPoint> points;  // in time order; empty: the game never wrote a record
};

enum class Hearing { Heard3d, ShortRadio, LongRadio, Radio, Muted };

// What one listener heard of one speaker over a stretch of time; where no band is, the
// speaker did not reach the listener (not talking, or not to them).
struct HearingBand {
    int listener = -1;  // player indexes
    int speaker = -1;
    double startMs = 0;
    double endMs = 0;
    Hearing how = Hearing::Heard3d;
    double signal = 1;      // a radio voice's signal, 0..1
    bool distorted = true;  // a radio voice: through the radio's distortion
    // Where the plugin placed it, in the listener's frame: a 3D voice where the speaker is, a
    // radio voice at the set, beside the listener's ear or at the centre.
    Point placed;
};

// A radio level the listener's plugin set for its hiss, from atMs until the next step.
struct HissStep {
    int listener = -1;
    double atMs = 0;
    QString radio;  // "the short-range radio", "the long-range radio"
    double level = 0;
    QString ear = "both";  // "left", "right", "both"
};

struct StoryMark {
    enum class Kind { Beep, Move };
    int player = -1;
    double atMs = 0;
    Kind kind = Kind::Beep;
    QString text;  // "the end beep of the short-range radio in the left ear at 50 %", "moves from A to B"

    // A beep's text read back: which beep ("the end beep of the short-range radio"), the ear
    // its set plays it in and at what level.
    struct Beep {
        QString sound;
        QString ear = "both";  // "left", "right", "both"
        double level = 1;
    };
    Beep beep() const;
};

// A stretch of time in which a player's voice went out: talking, with a radio keyed or not.
struct Talk {
    int speaker = -1;
    double startMs = 0;
    double endMs = 0;
};

struct SessionStory {
    double durationMs = 0;
    std::vector<PlayerTrack> players;  // in the scenario's order
    std::vector<HearingBand> bands;
    std::vector<HissStep> hiss;
    std::vector<StoryMark> marks;
    std::vector<Talk> talks;

    static constexpr double kShortRange = 2000;
    static constexpr double kLongRange = 10000;
    // How far a voice of this level carries: the plugin's earshot in world units.
    static double earshot(int voiceLevel) { return 80.0 * (voiceLevel * 1.7 + 0.35); }

    // The player's state at that time: the last record written by then, else the first one.
    // Null when the game never wrote one for that player.
    const TrackPoint* stateAt(int player, double atMs) const;
};

}  // namespace sim
