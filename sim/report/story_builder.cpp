/*
 * Turns the notes of a finished session into stretches of time: talks, hearing bands, hiss levels
 * and marks. build sorts the notes by time, feeds them one by one to read, and closes what is
 * still open at the end. read hands hearing and talking notes to their own readers, which share
 * two maps of open stretches; a stretch enters the story only when a later note or the end of the
 * session closes it. The notes must come in time order, since a note's time becomes the end of an
 * earlier stretch.
 */
#include "report/story_builder.h"

#include <QRegExp>

#include <algorithm>

namespace sim {

namespace {

constexpr double kEarOffset = 0.01;

Hearing radioNamed(const QString& name) {
    if (name == "the short-range radio") {
        return Hearing::ShortRadio;
    }
    return name == "the long-range radio" ? Hearing::LongRadio : Hearing::Radio;
}

}  // namespace

SessionStory StoryBuilder::build(const Scenario& scenario, const std::vector<QJsonObject>& timeline,
                                 std::vector<std::vector<TrackPoint>> tracks) {
    SessionStory story;
    story.durationMs = scenario.durationMs;
    for (size_t i = 0; i < scenario.players.size(); ++i) {
        PlayerTrack track;
        track.name = scenario.players[i].name;
        // With fewer tracks than players, the remaining players keep an empty list of points.
        if (i < tracks.size()) {
            track.points = std::move(tracks[i]);
            std::stable_sort(track.points.begin(), track.points.end(),
                             [](const TrackPoint& a, const TrackPoint& b) { return a.atMs < b.atMs; });
        }
        story.players.push_back(std::move(track));
    }
    std::vector<QJsonObject> ordered = timeline;
    // The sort is stable, so notes of the same time keep the order they were given in; that order
    // decides which band closes and which one opens.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const QJsonObject& a, const QJsonObject& b) { return a["t"].toDouble() < b["t"].toDouble(); });
    StoryBuilder builder(scenario, story);
    for (const QJsonObject& note : ordered) {
        builder.read(note);
    }
    builder.closeEverything();
    return story;
}

void StoryBuilder::read(const QJsonObject& note) {
    static const QRegExp hissLevel("^hiss on (.+) (?:at|now) ([-0-9.e]+)(?: in the (left|right) ear)?$");
    static const QRegExp hissStops("^hiss on (.+) stops$");
    static const QRegExp moved("^moves from .* to .*$");
    const int player = scenario_.playerIndex(note["player"].toString());
    if (player < 0) {
        return;
    }
    const QString kind = note["kind"].toString();
    const QString text = note["text"].toString();
    // A note later than the session counts at its end: 10500 ms in a session of 10000 ms is read
    // as 10000, so no stretch runs past the session.
    const double atMs = std::min(note["t"].toDouble(), story_.durationMs);
    QRegExp matcher;
    if (kind == "hear") {
        readHearing(player, text, atMs);
    } else if (kind == "talk" || kind == "leave" || kind == "crash") {
        readTalk(player, text, atMs);
    } else if (kind == "hiss" && (matcher = hissLevel).exactMatch(text)) {
        const QString ear = matcher.cap(3).isEmpty() ? QString("both") : matcher.cap(3);
        story_.hiss.push_back({player, atMs, matcher.cap(1), matcher.cap(2).toDouble(), ear});
    } else if (kind == "hiss" && (matcher = hissStops).exactMatch(text)) {
        // The stop of a hiss is stored as an entry of level 0.
        story_.hiss.push_back({player, atMs, matcher.cap(1), 0});
    } else if (kind == "beep" && text.startsWith("beep: ")) {
        story_.marks.push_back({player, atMs, StoryMark::Kind::Beep, text.mid(6)});
    } else if (kind == "move" && moved.exactMatch(text)) {
        story_.marks.push_back({player, atMs, StoryMark::Kind::Move, text});
    }
}

// A hearing note ends what the listener heard of that speaker until then, and may start the
// next stretch.
void StoryBuilder::readHearing(int listener, const QString& text, double atMs) {
    static const QRegExp placed("^hears (.+) in 3D at \\(([^,]+), ([^,]+), ([^)]+)\\)$");
    static const QRegExp radio(
        "^hears (.+) over (the short-range radio|the long-range radio|a radio)"
        "(?: in the (left|right) ear)?(?:, signal ([-0-9.e]+))?(, not distorted)?$");
    static const QRegExp muted("^has (.+) muted while .+ talks$");
    static const QRegExp gone("^no longer hears (.+)$");
    HearingBand band;
    band.listener = listener;
    band.startMs = atMs;
    QRegExp matcher;
    if ((matcher = placed).exactMatch(text)) {
        band.how = Hearing::Heard3d;
        band.placed = {matcher.cap(2).toDouble(), matcher.cap(3).toDouble(), matcher.cap(4).toDouble()};
    } else if ((matcher = radio).exactMatch(text)) {
        band.how = radioNamed(matcher.cap(2));
        // The plugin places a voice heard over a set in one ear just beside that ear.
        band.placed.x = matcher.cap(3) == "left" ? -kEarOffset : matcher.cap(3) == "right" ? kEarOffset : 0;
        // A radio voice whose note tells no signal counts as full strength; a signal of 1.2 would
        // be cut to 1.
        band.signal = matcher.cap(4).isEmpty() ? 1 : std::clamp(matcher.cap(4).toDouble(), 0.0, 1.0);
        band.distorted = matcher.cap(5).isEmpty();
    } else if ((matcher = muted).exactMatch(text)) {
        band.how = Hearing::Muted;
    } else if ((matcher = gone).exactMatch(text)) {
        band.how = Hearing::Muted;
        band.speaker = scenario_.playerIndex(matcher.cap(1));
        // This note closes a band and opens none. For an unknown name no band is ever open, so
        // nothing happens.
        closeBand(listener, band.speaker, atMs);
        return;
    } else {
        return;
    }
    band.speaker = scenario_.playerIndex(matcher.cap(1));
    if (band.speaker < 0) {
        return;
    }
    // The old band must be closed before the new one takes its key, or its stretch would be
    // overwritten and lost: 3D from 1000 ms and a radio from 2500 ms give a finished band of 1000
    // to 2500 and an open one from 2500.
    closeBand(listener, band.speaker, atMs);
    // A listener may see the speaker muted only after the speaker fell silent, when its
    // voice's last packets arrive: nothing is heard of that.
    if (band.how != Hearing::Muted || openTalks_.count(band.speaker) != 0) {
        openBands_[{listener, band.speaker}] = band;
    }
}

void StoryBuilder::readTalk(int speaker, const QString& text, double atMs) {
    if (text == "talks") {
        // A repeated "talks" keeps the first start.
        if (openTalks_.count(speaker) == 0) {
            openTalks_[speaker] = Talk{speaker, atMs, atMs};
        }
        return;
    }
    // The listeners' clients keep such a speaker muted; the timeline tells no more of it once
    // the speaker is silent.
    std::vector<int> mutedBy;
    // The listeners are gathered first because closeBand erases from the map this loop walks over.
    // Bands heard in 3D or over a radio stay open until a hearing note or the end of the session.
    for (const auto& band : openBands_) {
        if (band.first.second == speaker && band.second.how == Hearing::Muted) {
            mutedBy.push_back(band.first.first);
        }
    }
    for (int listener : mutedBy) {
        closeBand(listener, speaker, atMs);
    }
    const auto open = openTalks_.find(speaker);
    if (open != openTalks_.end()) {
        open->second.endMs = atMs;
        // A talk is kept even when it has no length, unlike a band.
        story_.talks.push_back(open->second);
        openTalks_.erase(open);
    }
}

void StoryBuilder::closeBand(int listener, int speaker, double atMs) {
    const auto open = openBands_.find({listener, speaker});
    if (open == openBands_.end()) {
        return;
    }
    open->second.endMs = atMs;
    // A band opened and closed at the same time has no width and is dropped, so of several hearing
    // notes at one moment only the last can leave a band.
    if (open->second.endMs > open->second.startMs) {
        story_.bands.push_back(open->second);
    }
    openBands_.erase(open);
}

void StoryBuilder::closeEverything() {
    // What no note has ended runs to the end of the session.
    for (auto& open : openBands_) {
        open.second.endMs = story_.durationMs;
        if (open.second.endMs > open.second.startMs) {
            story_.bands.push_back(open.second);
        }
    }
    openBands_.clear();
    for (auto& open : openTalks_) {
        open.second.endMs = story_.durationMs;
        story_.talks.push_back(open.second);
    }
    openTalks_.clear();
}

}  // namespace sim
