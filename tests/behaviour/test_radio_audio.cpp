// The radios' own audio objects: the beep sounds and noise effects they create, what they
// release on teardown, and how they carry on when the audio system gives them nothing.
#include "plugin_world.h"

#include "plugin_exports.h"

#include <QByteArray>
#include <QLocale>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Calls = std::vector<std::string>;

// The two frequencies match those in the peer commands below (77 long-range, 45 short-range), so
// announcements reach a tuned set. A transmitState of 1 keys the short-range set, 2 the long-range
// set, 0 neither.
RecordFields game(int transmitState = 0) {
    RecordFields fields;
    fields.shortFrequency = 45;
    fields.longFrequency = 77;
    fields.transmitState = transmitState;
    return fields;
}

// The short-range set comes first with one sound and its noise effect, then the long-range set
// with two sounds and its own. The byte counts tell the files apart: 9096 is rbt_short.wav, 10796
// rbt_long.wav and 3646 beep_in_long.wav. Other expectations rely on this order, because Sound#1
// to Sound#3 and DSP#1 to DSP#2 are numbered as they are made.
const Calls kConstruction = {
    "hostPlaybackSystem(1)",
    "System#1.createSound(9096 bytes, 0x909, exinfo{120, 9096}) -> Sound#1",
    "System#1.createDSPByType(2) -> DSP#1",
    "DSP#1.setParameter(0, 5)",
    "hostGetPreprocessorValue(1, vad)",
    "hostFree(text)",
    "hostPlaybackSystem(1)",
    "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> Sound#2",
    "System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> Sound#3",
    "System#1.createDSPByType(2) -> DSP#2",
    "DSP#2.setParameter(0, 5)",
    "hostGetPreprocessorValue(1, vad)",
    "hostFree(text)",
};

// The "#" pattern keeps the audio calls, since each names a numbered object. The three host
// patterns keep the calls that fetch the playback system, read the preprocessor setting and free
// its text.
Calls constructionView(PluginWorld& world) {
    return callsWith(world.takeTimeline(), {"hostPlaybackSystem(", "hostGetPreprocessorValue(", "hostFree(", "#"});
}

// German writes a decimal comma where C writes a point, so number formatting or parsing that
// followed the default locale could differ between the two passes. Both must give the identical
// call list.
TEST(RadioAudio, EachRadioLoadsItsOwnSoundsAndNoiseEffectInAnyLocale) {
    // The default locale is process-wide, so it is remembered here and put back after the loop;
    // otherwise later tests would run under the German one.
    const QLocale before;
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        SCOPED_TRACE(locale.name().toStdString());
        // The locale is set before the world exists, so the whole life of the plugin in this pass
        // runs under it.
        QLocale::setDefault(locale);
        PluginWorld world;
        world.client.setPreprocessor("vad", "false");
        world.startTimeline();

        // The first game record makes the radios, which is why the timeline starts just before it
        // and the view is read just after.
        world.record(game());
        EXPECT_EQ(constructionView(world), kConstruction);
    }
    QLocale::setDefault(before);
}

// Peer 5 starts and stops on the long-range set, peer 6 on the short-range set: every beep once.
void beepEverything(PluginWorld& world) {
    // Four commands give three beeps, because the short-range set has no start beep. In playing
    // order the sizes are 3646 (long start), 10796 (long end) and 9096 (short end). Each start
    // also sets off a hiss, which makes two effect plays.
    world.addPeer(5);
    world.addPeer(6);
    world.peerCommand("5:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");
    world.peerCommand("5:KX::position{5000;0;0;0}|KX::stopTransmit{}");
    world.peerCommand("6:KX::position{500;0;0;0}|KX::startTransmit{45,2000}");
    world.peerCommand("6:KX::position{500;0;0;0}|KX::stopTransmit{}");
}

// The sounds that played, by the size of their file.
std::vector<size_t> playedSounds() {
    // The play log also holds the hiss, whose records carry a dsp and no sound, so those are
    // skipped. Size is enough to name a beep because the three files differ in length.
    std::vector<size_t> sizes;
    for (const sim::PlayRecord& play : sim::audio().plays()) {
        if (play.sound != nullptr) {
            sizes.push_back(sim::audio().sound(play.sound)->bytes.size());
        }
    }
    return sizes;
}

// Counts how often a hiss was started, not how many are sounding now: a hiss that has since
// stopped still has its play record.
int playedEffects() {
    int count = 0;
    for (const sim::PlayRecord& play : sim::audio().plays()) {
        count += play.dsp != nullptr ? 1 : 0;
    }
    return count;
}

TEST(RadioAudio, TheBeepsAreTheCompiledInFilesHandedOverWhole) {
    PluginWorld world;
    world.record(game());
    beepEverything(world);

    // The rows stand in the order beepEverything plays them, because the loop below pairs them
    // with the play records by index.
    const struct {
        const char* path;
        int sampleRate;
    } expected[] = {
        {"beep_in_long.wav", 44100},
        {"rbt_long.wav", 32000},
        {"rbt_short.wav", 44100},
    };
    std::vector<const sim::SoundInfo*> played;
    for (const sim::PlayRecord& play : sim::audio().plays()) {
        if (play.sound != nullptr) {
            played.push_back(sim::audio().sound(play.sound));
        }
    }
    // This must stop the test on a mismatch: the loop runs over the played sounds and indexes the
    // three expected rows with the same counter.
    ASSERT_EQ(played.size(), 3u);
    for (size_t i = 0; i < played.size(); ++i) {
        SCOPED_TRACE(expected[i].path);
        const QByteArray file = committedSound(expected[i].path);
        // An empty array would mean that the reference file was not read, so the test ends here
        // instead of blaming the plugin's bytes.
        ASSERT_FALSE(file.isEmpty());
        // Comparing whole arrays checks length as well as content, so a truncated or padded
        // hand-over fails too.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(played[i]->bytes.data()),
                             static_cast<int>(played[i]->bytes.size())),
                  file);
        EXPECT_EQ(played[i]->sampleRate, expected[i].sampleRate);
        EXPECT_EQ(played[i]->mode, 0x909u);
    }
}

// One way of ending the radios. The act runs on a world that is already busy with beeps, hisses
// and distorted voices, and released is the exact list of audio calls it must cause.
struct Teardown {
    const char* name;
    std::function<void(PluginWorld&)> act;
    Calls released;  // the long-range set's objects first: the sets go in the reverse order of their making
};

// The long-range set: its two sounds, its beep and hiss channels, its noise and 5's distortion;
// then the short-range set: its sound, its beep and hiss channels, its noise and 6's distortion.
const Calls kEverythingReleased = {
    "Sound#2.release()", "Sound#3.release()", "Channel#1.stop()",  "Channel#2.stop()",
    "DSP#2.release()",   "DSP#3.release()",   "Sound#1.release()", "Channel#6.stop()",
    "Channel#4.stop()",  "DSP#1.release()",   "DSP#4.release()",
};
// Keying stopped the long-range set's hiss already.
const Calls kReleasedWhileLongKeyed = {
    "Sound#2.release()", "Sound#3.release()", "Channel#1.stop()", "DSP#2.release()", "DSP#3.release()",
    "Sound#1.release()", "Channel#6.stop()",  "Channel#4.stop()", "DSP#1.release()", "DSP#4.release()",
};

// Each case starts from the same busy state. Sounds 1 to 3 and DSPs 1 and 2 come with the radios;
// the peers then add the channels and effects numbered in the remarks below. The order of release
// is checked as well as its completeness.
TEST(RadioAudio, TeardownReleasesEverySoundAndEffectAndStopsEveryChannel) {
    const Teardown cases[] = {
        {"idle timeout", [](PluginWorld& w) { w.fireIdleTimer(); }, kEverythingReleased},
        {"shutdown", [](PluginWorld&) { ts3plugin_shutdown(); }, kEverythingReleased},
        {"connection lost", [](PluginWorld& w) { w.connectStatus(0); }, kEverythingReleased},
        {"connection lost with the long-range set keyed",
         [](PluginWorld& w) {
             // Keying stops the hiss by itself, and the call list is emptied afterwards, so that
             // stop is not counted as part of the teardown. That is why Channel#2.stop() is absent
             // here, and Channel#4.stop() in the short-range case.
             w.record(game(2));
             w.takeAudioCalls();
             w.connectStatus(0);
         },
         kReleasedWhileLongKeyed},
        {"idle timeout with the short-range set keyed",
         [](PluginWorld& w) {
             w.record(game(1));
             w.takeAudioCalls();
             w.fireIdleTimer();
         },
         {"Sound#2.release()", "Sound#3.release()", "Channel#1.stop()", "Channel#2.stop()", "DSP#2.release()",
          "DSP#3.release()", "Sound#1.release()", "Channel#6.stop()", "DSP#1.release()", "DSP#4.release()"}},
    };
    for (const Teardown& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        sim::SimAudio& audio = sim::audio();
        world.record(game());
        world.addPeer(5);
        world.addPeer(6);
        // Peer 7 is there to start and stop on the short-range set, which gives that set a beep
        // channel. Peer 6 keeps transmitting, so the set's hiss goes on.
        world.addPeer(7);
        world.peerCommand("5:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");  // beep #1, hiss #2
        world.voiceChannelCreated(5, audio.createVoiceChannel(world.audioSystem));    // #3, DSP#3
        world.peerCommand("6:KX::position{500;0;0;0}|KX::startTransmit{45,2000}");    // hiss #4
        world.voiceChannelCreated(6, audio.createVoiceChannel(world.audioSystem));    // #5, DSP#4
        world.peerCommand("7:KX::position{1000;0;0;0}|KX::startTransmit{45,2000}");
        world.peerCommand("7:KX::position{1000;0;0;0}|KX::stopTransmit{}");  // beep #6
        // The four are beeps #1 and #6 and hisses #2 and #4. The voice channels #3 and #5 are not
        // among them, and teardown is not expected to stop them either.
        ASSERT_EQ(audio.playingChannels(world.audioSystem).size(), 4u);
        world.takeAudioCalls();

        c.act(world);
        EXPECT_EQ(world.takeAudioCalls(), c.released);
        EXPECT_EQ(audio.liveSounds(world.audioSystem), 0);
        EXPECT_EQ(audio.liveDsps(world.audioSystem), 0);
        EXPECT_TRUE(audio.playingChannels(world.audioSystem).empty());
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(audio.faults().empty()) << audio.faults().front();
    }
}

// The first so many sound creations give null. They fail in the order of making: the short end
// beep first, then the long end beep, then the long start beep. Numbers go only to sounds that
// exist, so with one failure the 10796-byte file becomes Sound#1.
struct MissingSounds {
    int failures;
    Calls created;
    std::vector<size_t> played;
};

// A null sound must cost only its own beep. With two failures just the 3646-byte start beep is
// left, while hiss, muting and the log stay as they are with no failure.
TEST(RadioAudio, ARadioWithoutASoundPlaysNoSuchBeepAndOtherwiseWorks) {
    const MissingSounds cases[] = {
        {0,
         {"System#1.createSound(9096 bytes, 0x909, exinfo{120, 9096}) -> Sound#1",
          "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> Sound#2",
          "System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> Sound#3"},
         {3646, 10796, 9096}},
        {1,
         {"System#1.createSound(9096 bytes, 0x909, exinfo{120, 9096}) -> null",
          "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> Sound#1",
          "System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> Sound#2"},
         {3646, 10796}},
        {2,
         {"System#1.createSound(9096 bytes, 0x909, exinfo{120, 9096}) -> null",
          "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> null",
          "System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> Sound#1"},
         {3646}},
        {3,
         {"System#1.createSound(9096 bytes, 0x909, exinfo{120, 9096}) -> null",
          "System#1.createSound(10796 bytes, 0x909, exinfo{120, 10796}) -> null",
          "System#1.createSound(3646 bytes, 0x909, exinfo{120, 3646}) -> null"},
         {}},
    };
    for (const MissingSounds& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " sounds fail");
        PluginWorld world;
        world.client.setPreprocessor("vad", "false");
        // The failures are armed before the first record, since that is when the radios create
        // their sounds.
        sim::audio().failCreateSound(c.failures);
        world.record(game());
        EXPECT_EQ(callsWith(world.takeAudioCalls(), {".createSound("}), c.created);
        // Empties the host calls made while the radios were set up, so the mute lists checked
        // below come from the peers alone.
        world.takeCalls();

        beepEverything(world);
        EXPECT_EQ(playedSounds(), c.played);
        EXPECT_EQ(playedEffects(), 2) << "both radios hissed";
        // Each start brings one mute, from placing the distant peer, and one unmute, from the
        // radio that hears it. The stops add no request.
        EXPECT_EQ(callsWith(world.takeCalls(), {"hostMuteClients(", "hostUnmuteClients("}),
                  (Calls{"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])",
                         "hostUnmuteClients(1, [6])"}));
        EXPECT_EQ(world.logMessages(), Calls{}) << "a missing sound is no failure of the client";
    }
}

// Creation failures strike the short-range set's noise first, so one failure leaves one hiss, on
// the long-range set, whose effect then becomes DSP#1. A null effect gets no setParameter call.
struct MissingNoise {
    int failures;
    Calls created;
    int hisses;
};

TEST(RadioAudio, ARadioWithoutItsNoiseEffectStaysSilentButStillMutesAndUnmutes) {
    const MissingNoise cases[] = {
        {1,
         {"System#1.createDSPByType(2) -> null", "System#1.createDSPByType(2) -> DSP#1", "DSP#1.setParameter(0, 5)"},
         1},
        {2, {"System#1.createDSPByType(2) -> null", "System#1.createDSPByType(2) -> null"}, 0},
    };
    for (const MissingNoise& c : cases) {
        SCOPED_TRACE(std::to_string(c.failures) + " effects fail");
        PluginWorld world;
        sim::audio().failCreateDsp(c.failures);
        world.record(game());
        EXPECT_EQ(callsWith(world.takeAudioCalls(), {"DSP"}), c.created);
        world.takeCalls();

        beepEverything(world);
        EXPECT_EQ(playedEffects(), c.hisses);
        // The beeps do not depend on the noise effect: all three play even when both effects are
        // missing.
        EXPECT_EQ(playedSounds(), (std::vector<size_t>{3646, 10796, 9096}));
        EXPECT_EQ(callsWith(world.takeCalls(), {"hostMuteClients(", "hostUnmuteClients("}),
                  (Calls{"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])",
                         "hostUnmuteClients(1, [6])"}));
    }
}

// Type 8 is the distortion, made when a voice channel appears for a heard peer. If it comes back
// null, nothing may be attached, and the later stop has nothing to release.
TEST(RadioAudio, AVoiceWhoseDistortionFailedIsLeftAsItIs) {
    PluginWorld world;
    world.record(game());
    world.addPeer(5);
    world.peerCommand("5:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");
    FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);
    world.takeAudioCalls();

    // Armed only now, when the radios already have their noise effects, so the single failure hits
    // the distortion.
    sim::audio().failCreateDsp(1);
    world.voiceChannelCreated(5, voice);
    EXPECT_EQ(world.takeAudioCalls(), Calls{"System#1.createDSPByType(8) -> null"});
    EXPECT_TRUE(sim::audio().channel(voice)->effects.empty());

    world.peerCommand("5:KX::position{5000;0;0;0}|KX::stopTransmit{}");
    // The stop still makes other audio calls, such as the end beep, so only releases and
    // attachments are looked for.
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {".release()", ".addDSP("}), Calls{});
}

TEST(RadioAudio, WithoutAPlaybackSystemTheRadiosStillMuteUnmuteAndKey) {
    PluginWorld world;
    // The client must lose its playback system before the first record, because each radio asks
    // for it while being made.
    world.client.playbackSystem = nullptr;
    world.record(game());
    EXPECT_EQ(world.failureLines("radio", 1), 2) << "no playback system for either set";
    world.takeCalls();

    beepEverything(world);
    world.addPeer(7);
    world.peerCommand("7:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");
    // The voice channel comes from the simulated system, so a real channel does reach the plugin;
    // still, no distortion may be created for it.
    world.voiceChannelCreated(7, sim::audio().createVoiceChannel(world.audioSystem));
    world.record(game(2));
    world.fireIdleTimer();
    EXPECT_EQ(world.takeAudioCalls(), Calls{}) << "nothing to play on and nothing to release";
    const Calls calls = world.takeCalls();
    // Peer 7 adds the third mute and unmute pair. Keying and the idle timer account for the last
    // three entries, which end with one unmute of the client itself and the peers together.
    EXPECT_EQ(callsWith(calls, {"hostMuteClients(", "hostUnmuteClients(", "hostSetSelfInt("}),
              (Calls{"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])",
                     "hostUnmuteClients(1, [6])", "hostMuteClients(1, [7])", "hostUnmuteClients(1, [7])",
                     "hostSetSelfInt(1, 10, 0)", "hostSetSelfInt(1, 10, 1)", "hostUnmuteClients(1, [1, 5, 6, 7])"}));
}

}  // namespace
