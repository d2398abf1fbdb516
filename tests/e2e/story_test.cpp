// The session's story read back from the timeline's notes, and the sound rendered from it.

#include "player/audio_capture.h"
#include "player/speech_signal.h"
#include "report/session_renderer.h"
#include "report/story_builder.h"

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace sim {
namespace {

Scenario threePlayers() {
    Scenario scenario;
    scenario.durationMs = 10000;
    for (const char* name : {"alpha", "bravo", "charlie"}) {
        PlayerSetup player;
        player.name = name;
        player.id = static_cast<ClientId>(scenario.players.size() + 2);
        scenario.players.push_back(player);
    }
    return scenario;
}

QJsonObject note(double atMs, const char* player, const char* kind, const QString& text) {
    return QJsonObject{{"t", atMs}, {"player", player}, {"kind", kind}, {"text", text}};
}

const HearingBand& bandOf(const SessionStory& story, int listener, Hearing how) {
    static const HearingBand none;
    for (const HearingBand& band : story.bands) {
        if (band.listener == listener && band.how == how) {
            return band;
        }
    }
    ADD_FAILURE() << "no such band";
    return none;
}

TEST(StoryBuilder, ReadsWhoHeardWhomHowAndWhenFromNotesInAnyOrder) {
    const Scenario scenario = threePlayers();
    const std::vector<QJsonObject> timeline = {
        note(3000, "bravo", "hear", "hears alpha over the short-range radio, signal 0.25"),
        note(1000, "alpha", "talk", "talks"),
        note(1040, "bravo", "hear", "hears alpha in 3D at (-2.5, 4, 0)"),
        note(1050, "charlie", "hear", "has alpha muted while alpha talks"),
        note(4000, "alpha", "talk", "stops talking"),
        note(4030, "bravo", "hear", "no longer hears alpha"),
        note(4060, "charlie", "hear", "has alpha muted while alpha talks"),  // the voice's tail, after the talk
        note(3000, "bravo", "hiss", "hiss on the short-range radio at 0.30625"),
        note(4030, "bravo", "hiss", "hiss on the short-range radio stops"),
        note(4100, "bravo", "beep", "beep: the end beep of the short-range radio"),
        note(4100, "charlie", "beep", "beep left paused: the end beep of the short-range radio"),
        note(500, "alpha", "move", "moves from Lobby to PvP_VYN/RT"),
        note(600, "alpha", "move", "move into PvP_VYN/RT refused: wrong password (error 781)"),
        note(700, "nobody", "hear", "hears alpha in 3D at (1, 1, 1)"),
        note(800, "bravo", "hear", "hears someone unknown in 3D at (1, 1, 1)"),
    };
    const SessionStory story = StoryBuilder::build(scenario, timeline, {});

    ASSERT_EQ(story.bands.size(), 3u);
    const HearingBand& placed = bandOf(story, 1, Hearing::Heard3d);
    EXPECT_EQ(placed.listener, 1);
    EXPECT_EQ(placed.speaker, 0);
    EXPECT_EQ(placed.how, Hearing::Heard3d);
    EXPECT_EQ(placed.startMs, 1040);
    EXPECT_EQ(placed.endMs, 3000);
    EXPECT_EQ(placed.placed.x, -2.5);
    EXPECT_EQ(placed.placed.y, 4);
    const HearingBand& radio = bandOf(story, 1, Hearing::ShortRadio);
    EXPECT_EQ(radio.how, Hearing::ShortRadio);
    EXPECT_EQ(radio.signal, 0.25);
    EXPECT_TRUE(radio.distorted);
    EXPECT_EQ(radio.startMs, 3000);
    EXPECT_EQ(radio.endMs, 4030);
    // A muted speaker is muted until it falls silent, and its late tail starts nothing.
    const HearingBand& muted = bandOf(story, 2, Hearing::Muted);
    EXPECT_EQ(muted.startMs, 1050);
    EXPECT_EQ(muted.endMs, 4000);

    ASSERT_EQ(story.talks.size(), 1u);
    EXPECT_EQ(story.talks[0].startMs, 1000);
    EXPECT_EQ(story.talks[0].endMs, 4000);
    ASSERT_EQ(story.hiss.size(), 2u);
    EXPECT_EQ(story.hiss[0].level, 0.30625);
    EXPECT_EQ(story.hiss[1].level, 0);
    ASSERT_EQ(story.marks.size(), 2u);  // the move, and the beep that played
    EXPECT_EQ(story.marks[0].kind, StoryMark::Kind::Move);
    EXPECT_EQ(story.marks[1].kind, StoryMark::Kind::Beep);
    EXPECT_EQ(story.marks[1].player, 1);
    EXPECT_EQ(story.marks[1].text, "the end beep of the short-range radio");
}

TEST(StoryBuilder, WhatIsStillGoingOnAtTheEndLastsUntilTheEnd) {
    const Scenario scenario = threePlayers();
    const SessionStory story = StoryBuilder::build(
        scenario,
        {note(2000, "alpha", "talk", "talks"), note(2050, "bravo", "hear", "hears alpha over a radio, not distorted"),
         note(12000, "charlie", "hear", "hears alpha in 3D at (1, 0, 0)")},
        {{}, {TrackPoint{5000, {1, 2, 3}}, TrackPoint{100, {4, 5, 6}}}});
    ASSERT_EQ(story.bands.size(), 1u);  // a note after the end starts nothing
    EXPECT_EQ(story.bands[0].how, Hearing::Radio);
    EXPECT_FALSE(story.bands[0].distorted);
    EXPECT_EQ(story.bands[0].signal, 1);
    EXPECT_EQ(story.bands[0].endMs, 10000);
    ASSERT_EQ(story.talks.size(), 1u);
    EXPECT_EQ(story.talks[0].endMs, 10000);
    ASSERT_EQ(story.players.size(), 3u);
    ASSERT_EQ(story.players[1].points.size(), 2u);
    EXPECT_EQ(story.players[1].points[0].atMs, 100);  // in time order
    EXPECT_TRUE(story.players[2].points.empty());
}

// A set in one ear tells it: its voices and hiss there, its beeps there at its volume.
TEST(StoryBuilder, ReadsTheEarAndLevelOfASetInOneEar) {
    const Scenario scenario = threePlayers();
    const SessionStory story = StoryBuilder::build(
        scenario,
        {note(1000, "alpha", "talk", "talks"),
         note(1040, "bravo", "hear", "hears alpha over the long-range radio in the left ear, signal 0.4"),
         note(1040, "bravo", "hiss", "hiss on the long-range radio at 0.1025 in the left ear"),
         note(2000, "charlie", "hear",
              "hears alpha over the short-range radio in the right ear, signal 0.5, not distorted"),
         note(3000, "bravo", "beep", "beep: the end beep of the long-range radio in the left ear at 50 %"),
         note(3000, "charlie", "beep", "beep: the end beep of the short-range radio at 150 %")},
        {});
    const HearingBand& left = bandOf(story, 1, Hearing::LongRadio);
    EXPECT_EQ(left.placed.x, -0.01);
    EXPECT_EQ(left.signal, 0.4);
    EXPECT_TRUE(left.distorted);
    const HearingBand& right = bandOf(story, 2, Hearing::ShortRadio);
    EXPECT_EQ(right.placed.x, 0.01);
    EXPECT_FALSE(right.distorted);
    ASSERT_EQ(story.hiss.size(), 1u);
    EXPECT_EQ(story.hiss[0].level, 0.1025);
    EXPECT_EQ(story.hiss[0].ear, "left");
    ASSERT_EQ(story.marks.size(), 2u);
    const StoryMark::Beep inLeft = story.marks[0].beep();
    EXPECT_EQ(story.marks[0].text, "the end beep of the long-range radio in the left ear at 50 %");
    EXPECT_EQ(inLeft.sound, "the end beep of the long-range radio");
    EXPECT_EQ(inLeft.ear, "left");
    EXPECT_EQ(inLeft.level, 0.5);
    const StoryMark::Beep louder = story.marks[1].beep();
    EXPECT_EQ(louder.sound, "the end beep of the short-range radio");
    EXPECT_EQ(louder.ear, "both");
    EXPECT_EQ(louder.level, 1.5);
}

double rms(const std::vector<float>& stereo, int channel, double fromMs, double toMs) {
    double power = 0;
    long long count = 0;
    for (long long frame = std::llround(fromMs * 48); frame < std::llround(toMs * 48); ++frame) {
        const double sample = stereo[static_cast<size_t>(2 * frame + channel)];
        power += sample * sample;
        ++count;
    }
    return std::sqrt(power / std::max(1LL, count));
}

class Rendering : public ::testing::Test {
protected:
    Rendering() : scenario(threePlayers()) {
        story.durationMs = scenario.durationMs;
        story.talks.push_back({0, 0, 10000});
    }
    HearingBand band(Hearing how, double startMs, double endMs) const {
        HearingBand band;
        band.listener = 1;
        band.speaker = 0;
        band.how = how;
        band.startMs = startMs;
        band.endMs = endMs;
        return band;
    }

    // A capture as a player's client keeps it, read back: alpha's voice at a quarter of full
    // scale all along, and the mix's added noise, 0 for the first 2 s and noise after that.
    static bool keep(AudioCapture* capture, short noise) {
        QTemporaryDir folder;  // each test runs in a process of its own, side by side
        const QString path = folder.filePath("capture.bin");
        std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
        if (file == nullptr) {
            return false;
        }
        AudioCapture::writeHead(file, 0);
        for (long long first = 0; first < 480000; first += 480) {
            AudioCapture::writeBlock(file, 2, 1, first, std::vector<short>(480, 8192));
            AudioCapture::writeBlock(file, AudioCapture::kMix, 2, first,
                                     std::vector<short>(960, first < 96000 ? 0 : noise));
        }
        std::fclose(file);
        return capture->read(path);
    }

    Scenario scenario;
    SessionStory story;
    SpeechSignal speech;  // the speech-like signal: never silent for long
};

// A voice to the right at 20 units is in the right channel, a quarter as loud as within
// talking distance; a muted one and a stretch with no band are silent.
TEST_F(Rendering, PlacesA3dVoiceByDirectionAndDistanceAndLeavesMutedOnesSilent) {
    HearingBand near = band(Hearing::Heard3d, 0, 2000);
    near.placed = {3, 0, 0};
    HearingBand far = band(Hearing::Heard3d, 2000, 4000);
    far.placed = {20, 0, 0};
    HearingBand behind = band(Hearing::Heard3d, 6000, 8000);
    behind.placed = {0, -1, 0};
    story.bands = {near, far, band(Hearing::Muted, 4000, 6000), behind};
    const std::vector<float> ears = SessionRenderer(scenario, story, speech).mix(1);
    ASSERT_EQ(ears.size(), 2u * 480000);
    EXPECT_GT(rms(ears, 1, 100, 1900), 0.02);
    EXPECT_LT(rms(ears, 0, 100, 1900), 1e-6);
    EXPECT_NEAR(rms(ears, 1, 2100, 3900) / rms(ears, 1, 100, 1900), 0.25, 0.03);
    EXPECT_EQ(rms(ears, 0, 4000, 6000) + rms(ears, 1, 4000, 6000), 0);
    EXPECT_NEAR(rms(ears, 0, 6100, 7900), rms(ears, 1, 6100, 7900), 1e-6);  // behind: centred
    EXPECT_EQ(rms(ears, 0, 8000, 10000), 0);
    const std::vector<float> nobody = SessionRenderer(scenario, story, speech).mix(2);
    EXPECT_EQ(rms(nobody, 0, 0, 10000), 0);
}

// Where the listener's client kept the plugin's own sound, the radio voice and the hiss are
// that sound; elsewhere they come from the model.
TEST_F(Rendering, TakesTheRadioVoiceAndHissFromWhatThePluginMadeWhereItWasKept) {
    HearingBand radio = band(Hearing::ShortRadio, 1000, 3000);
    radio.signal = 0.5;
    story.bands = {radio};
    story.hiss = {{1, 1000, "the short-range radio", 0.3}, {1, 3000, "the short-range radio", 0}};
    const std::vector<float> modelled = SessionRenderer(scenario, story, speech).mix(1);
    EXPECT_NEAR(rms(modelled, 0, 1000, 3000), 0.3 / std::sqrt(3.0), 0.02);  // the hiss dominates
    EXPECT_LT(rms(modelled, 0, 3100, 10000), 1e-5);

    AudioCapture capture;
    ASSERT_TRUE(keep(&capture, 100));
    SessionRenderer renderer(scenario, story, speech);
    renderer.setCapture(1, capture, 500);  // the capture's sample 0 at 0.5 s
    const std::vector<float> kept = renderer.mix(1);
    const float voice = static_cast<float>(0.25 * std::cos(M_PI / 4));
    const float noise = 100 / 32768.0f;
    const std::pair<double, float> samples[] = {
        {1500, voice},          // the kept voice as the client played it, whatever the signal, centred
        {2600, voice + noise},  // and the kept noise from 2.5 s of scenario time on
        {3500, noise},          // the noise the plugin added goes on after the voice
        {200, 0.0f},            // before the capture began
    };
    for (const auto& row : samples) {
        const size_t frame = static_cast<size_t>(row.first * 48);
        EXPECT_FLOAT_EQ(kept[2 * frame], row.second) << "at " << row.first << " ms";
        EXPECT_FLOAT_EQ(kept[2 * frame + 1], row.second) << "at " << row.first << " ms";
    }
}

// The signal sets the hiss and decides who hears a call, but neither the plugin nor the client
// scales the voice by it: a weak call plays as loud as a strong one, kept or modelled.
TEST_F(Rendering, PlaysARadioVoiceAtItsOwnLevelWhateverTheSignal) {
    for (const bool distorted : {true, false}) {
        SCOPED_TRACE(distorted ? "distorted" : "not distorted");
        HearingBand strong = band(Hearing::ShortRadio, 1000, 3000);
        strong.distorted = distorted;
        HearingBand weak = band(Hearing::ShortRadio, 5000, 7000);
        weak.signal = 0.05;
        weak.distorted = distorted;
        story.bands = {strong, weak};
        const std::vector<float> modelled = SessionRenderer(scenario, story, speech).mix(1);
        const double loud = rms(modelled, 0, 1000, 3000);
        EXPECT_GT(loud, 0.02);
        EXPECT_NEAR(rms(modelled, 0, 5000, 7000) / loud, 1.0, 0.25) << "the same words, said as loud";
    }

    HearingBand weak = band(Hearing::ShortRadio, 1000, 3000);
    weak.signal = 0.05;
    story.bands = {weak};
    AudioCapture capture;
    ASSERT_TRUE(keep(&capture, 0));
    SessionRenderer renderer(scenario, story, speech);
    renderer.setCapture(1, capture, 0);
    const std::vector<float> kept = renderer.mix(1);
    EXPECT_FLOAT_EQ(kept[2 * 2000 * 48], static_cast<float>(0.25 * std::cos(M_PI / 4)))
        << "what the plugin gave the client, not a twentieth of it";
}

// A set in one ear: its voice, kept or modelled, its hiss and its beeps come from that side only,
// the beeps at the set's volume; a set in both ears plays them centred.
TEST_F(Rendering, PlaysASetInOneEarOnThatSideOnly) {
    HearingBand left = band(Hearing::LongRadio, 500, 2500);
    left.placed = {-0.01, 0, 0};
    HearingBand right = band(Hearing::ShortRadio, 3000, 5000);
    right.placed = {0.01, 0, 0};
    right.distorted = false;
    story.bands = {left, right};
    story.hiss = {{1, 500, "the long-range radio", 0.3, "left"}, {1, 2500, "the long-range radio", 0, "left"}};
    story.marks = {{1, 6000, StoryMark::Kind::Beep, "the end beep of the short-range radio in the right ear at 50 %"},
                   {1, 8000, StoryMark::Kind::Beep, "the end beep of the short-range radio"}};
    const std::vector<float> ears = SessionRenderer(scenario, story, speech).mix(1);
    EXPECT_GT(rms(ears, 0, 600, 2400), 0.1);  // the voice under the hiss of 0.3
    EXPECT_EQ(rms(ears, 1, 500, 2500), 0);
    EXPECT_GT(rms(ears, 1, 3100, 4900), 0.02);
    EXPECT_EQ(rms(ears, 0, 3000, 5000), 0);
    const double inRight = rms(ears, 1, 6000, 6200);
    EXPECT_GT(inRight, 0.005);
    EXPECT_EQ(rms(ears, 0, 6000, 6200), 0);
    // Centred at full volume: cos(pi / 4) on each side where the right ear alone got a half.
    EXPECT_NEAR(rms(ears, 0, 8000, 8200), inRight / 0.5 * std::cos(M_PI / 4), 1e-4);
    EXPECT_NEAR(rms(ears, 1, 8000, 8200), rms(ears, 0, 8000, 8200), 1e-6);

    AudioCapture capture;
    ASSERT_TRUE(keep(&capture, 0));
    SessionRenderer renderer(scenario, story, speech);
    renderer.setCapture(1, capture, 0);
    const std::vector<float> kept = renderer.mix(1);
    const size_t frame = 1500 * 48;
    EXPECT_FLOAT_EQ(kept[2 * frame], 0.25f);  // the kept voice as the client played it, all on the left
    EXPECT_FLOAT_EQ(kept[2 * frame + 1], 0.0f);
}

// Player names come from scenario files: none may lead the file out of the report's folder.
TEST(SessionRenderer, NamesEveryPlayersFileInsideTheFolder) {
    const std::pair<const char*, const char*> cases[] = {
        {"alpha", "alpha.wav"},
        {"squad lead-2_b.3", "squad lead-2_b.3.wav"},
        {"../../etc/x", "_.._.._etc_x.wav"},
        {"/abs", "_abs.wav"},
        {".hidden", "_.hidden.wav"},
        {"", "_.wav"},
        {"a\\b:c", "a_b_c.wav"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(SessionRenderer::waveFileName(row.first), row.second) << row.first;
    }
}

}  // namespace
}  // namespace sim
