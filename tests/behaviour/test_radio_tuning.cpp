// Tuning and keying the two radios through the game record: the microphone modes, the radio
// messages in the broadcast, retuning, and the microphone handed back when the game stops.
#include "interface_facts.h"
#include "plugin_world.h"

#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin_exports.h"
#include "radio/radio_inspector.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Calls = std::vector<std::string>;
using Texts = std::vector<std::string>;

// The message strings in the tables below spell out 45 and 77, so changing either constant means
// changing those texts too. The two values differ so that an expected text shows which radio was
// keyed: `startTransmit{45,2000}` is the short one, `startTransmit{77,10000}` the long one.
const int kShort = 45;
const int kLong = 77;
// Also written out as the leading `5:` of the peer commands and as client 5 in the expected host
// calls.
const ClientId kPeer = 5;

// Filters for `callsWith`. The setting reads made through `hostGetPreprocessorValue` are not among
// them, so expectations using these lists cover only calls that change something.
const Calls kMicrophoneSlots = {"hostSetPreprocessorValue(", "hostSetSelfInt(", "hostFlushSelf("};
const Calls kRadioHostSlots = {"hostSetPreprocessorValue(", "hostSetSelfInt(", "hostFlushSelf(", "hostMuteClients(",
                               "hostUnmuteClients("};

// The defaults keep both frequencies tuned and the voice level at 0, so a test names just what it
// varies. `game(0)` is a record with no radio keyed, 1 keys the short radio and 2 the long one.
RecordFields game(int transmitState, int shortFrequency = kShort, int longFrequency = kLong, int voiceLevel = 0) {
    RecordFields fields;
    fields.shortFrequency = shortFrequency;
    fields.longFrequency = longFrequency;
    fields.voiceLevel = voiceLevel;
    fields.transmitState = transmitState;
    return fields;
}

// Taking the calls also empties the recording, so a second look in the same test sees only what
// happened in between.
Calls microphoneCalls(PluginWorld& world) {
    return callsWith(world.takeCalls(), kMicrophoneSlots);
}

// Reads the live player inside the plugin, not a copy. The tests call this and `longRadio` only
// after a record has been delivered.
const Radio& shortRadio(const PluginWorld& world) {
    return world.plugin()->localPlayer()->shortRange();
}
const Radio& longRadio(const PluginWorld& world) {
    return world.plugin()->localPlayer()->longRange();
}

struct VadCase {
    const char* name;
    const char* vad;           // null: the client has no such value
    unsigned int readFailure;  // non-zero: the read fails with it
    // Both lists are compared whole and in order, so an extra call or a swapped pair fails the
    // test just as a missing one does.
    Calls whileKeyed;
    Calls afterRelease;
};

// Self value 10 set to 0 makes the input active and 1 deactivates it. Each change is followed by a
// flush.
const Calls kOpenWithoutVad = {"hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"};
const Calls kDeactivateInput = {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)"};

// Only the exact text `true` counts as voice activation. `True` and `true ` are handled like
// `false`: keying leaves the setting alone, and releasing deactivates the input. In the last row
// the stored value is `true`, but the read fails, so it too is handled as off.
const VadCase kVadCases[] = {
    {"exactly true",
     "true",
     0,
     {"hostSetPreprocessorValue(1, vad, false)", "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"},
     {"hostSetPreprocessorValue(1, vad, true)"}},
    {"capitalised True", "True", 0, kOpenWithoutVad, kDeactivateInput},
    {"false", "false", 0, kOpenWithoutVad, kDeactivateInput},
    {"true with a trailing space", "true ", 0, kOpenWithoutVad, kDeactivateInput},
    {"empty", "", 0, kOpenWithoutVad, kDeactivateInput},
    {"unset", nullptr, 0, kOpenWithoutVad, kDeactivateInput},
    {"read failed", "true", 1, kOpenWithoutVad, kDeactivateInput},
};

TEST(RadioMicrophone, KeyingAndReleasingFollowTheUsersVoiceActivationSetting) {
    for (const VadCase& c : kVadCases) {
        // Both radios must drive the microphone identically, so each row runs once per radio, in a
        // fresh world that carries no setting over.
        for (int transmitState : {1, 2}) {
            SCOPED_TRACE(std::string(c.name) + ", transmit state " + std::to_string(transmitState));
            PluginWorld world;
            if (c.vad != nullptr) {
                world.client.setPreprocessor("vad", c.vad);
            }
            if (c.readFailure != 0) {
                world.client.failSlot("hostGetPreprocessorValue", c.readFailure);
            }
            // The setting and the failure have to be in place before this first record, because it
            // is the one that makes the plugin read the setting.
            world.record(game(0));
            const bool readSucceeds = c.vad != nullptr && c.readFailure == 0;
            // The first record reads the setting twice. A successful read hands back text that
            // must be freed, hence a `hostFree` after each; a failed read returns nothing to free.
            const Calls reads = readSucceeds
                                    ? Calls{"hostGetPreprocessorValue(1, vad)", "hostFree(text)",
                                            "hostGetPreprocessorValue(1, vad)", "hostFree(text)"}
                                    : Calls{"hostGetPreprocessorValue(1, vad)", "hostGetPreprocessorValue(1, vad)"};
            EXPECT_EQ(callsWith(world.takeCalls(), {"hostGetPreprocessorValue(", "hostFree("}), reads);
            // A row with a forced failure expects that code in the log, and the unset row expects
            // the client's own "no such value" error. Each of the two failed reads logs one line,
            // and successful reads log none.
            const unsigned int code = c.readFailure != 0 ? c.readFailure : sim::kErrNoSuchValue;
            EXPECT_EQ(world.failureLines("radio", code), readSucceeds ? 0 : 2);

            world.record(game(transmitState));
            EXPECT_EQ(microphoneCalls(world), c.whileKeyed);
            EXPECT_TRUE(world.client.microphoneOpen());

            world.record(game(0));
            EXPECT_EQ(microphoneCalls(world), c.afterRelease);
            // The length of the expected list tells the two kinds of release apart: restoring
            // voice activation takes one call, deactivating the input takes two, the set and its
            // flush.
            const bool restoresVad = c.afterRelease.size() == 1;
            EXPECT_EQ(world.client.microphoneOpen(), restoresVad) << "voice activation gates an active input";
            if (restoresVad) {
                EXPECT_EQ(world.client.preprocessor("vad"), "true");
            }
        }
    }
}

// One step between two transmit states, with the text sent, the microphone calls and the resulting
// microphone state expected for it.
struct KeyChange {
    int from;
    int to;
    Calls sent;
    Calls microphone;
    bool openAfter;
};

// State 3 keys neither radio: going from 0 to 3 sends nothing and leaves the microphone alone,
// while going from 1 to 3 is an ordinary release.
const KeyChange kKeyChanges[] = {
    {0, 1, {"1:KX::position{0;0;0;0}|KX::startTransmit{45,2000}|KX::freq{45,2000}"}, kOpenWithoutVad, true},
    {0, 2, {"1:KX::position{0;0;0;0}|KX::startTransmit{77,10000}|KX::freq{77,10000}"}, kOpenWithoutVad, true},
    {0, 3, {}, {}, false},
    {1, 0, {"1:KX::position{0;0;0;0}|KX::stopTransmit{}"}, kDeactivateInput, false},
    {2, 0, {"1:KX::position{0;0;0;0}|KX::stopTransmit{}"}, kDeactivateInput, false},
    {1, 3, {"1:KX::position{0;0;0;0}|KX::stopTransmit{}"}, kDeactivateInput, false},
    // A direct switch releases the one radio before it keys the other: the microphone ends open.
    {1,
     2,
     {"1:KX::position{0;0;0;0}|KX::stopTransmit{}|KX::startTransmit{77,10000}|KX::freq{77,10000}"},
     {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"},
     true},
    {2,
     1,
     {"1:KX::position{0;0;0;0}|KX::stopTransmit{}|KX::startTransmit{45,2000}|KX::freq{45,2000}"},
     {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"},
     true},
};

TEST(RadioKeying, TransitionsOfTheTransmitStateAnnounceAndSetTheMicrophone) {
    for (const KeyChange& c : kKeyChanges) {
        SCOPED_TRACE("transmit state " + std::to_string(c.from) + " -> " + std::to_string(c.to));
        PluginWorld world;
        world.client.setSelfInt(10, 1);  // the user talks by push-to-talk: the input starts deactivated
        world.record(game(c.from));
        // Reaching the starting state may itself key a radio. Its calls and texts are dropped here
        // so that the comparisons below see the transition alone.
        world.takeCalls();
        world.client.clearSent();

        world.record(game(c.to));
        EXPECT_EQ(world.sentTexts(), c.sent);
        EXPECT_EQ(microphoneCalls(world), c.microphone);
        EXPECT_EQ(world.client.microphoneOpen(), c.openAfter);
        EXPECT_EQ(shortRadio(world).transmitting(), c.to == 1);
        EXPECT_EQ(longRadio(world).transmitting(), c.to == 2);
    }
}

// The release half of the switch turns activation back on and the keying half turns it off again.
// In the opposite order the setting would end as `true` while a radio is still keyed.
TEST(RadioKeying, SwitchingRadiosWithVoiceActivationEndsWithActivationOffAndTheInputActive) {
    for (const auto& change : {std::make_pair(1, 2), std::make_pair(2, 1)}) {
        SCOPED_TRACE(std::to_string(change.first) + " -> " + std::to_string(change.second));
        PluginWorld world;
        world.client.setPreprocessor("vad", "true");
        world.record(game(change.first));
        world.takeCalls();

        world.record(game(change.second));
        EXPECT_EQ(microphoneCalls(world),
                  (Calls{"hostSetPreprocessorValue(1, vad, true)", "hostSetPreprocessorValue(1, vad, false)",
                         "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"}));
        EXPECT_EQ(world.client.preprocessor("vad"), "false");
        EXPECT_TRUE(world.client.microphoneOpen());
    }
}

TEST(RadioKeying, FailedMicrophoneCallsAreLoggedAndTheKeyIsFollowedAnyway) {
    for (const char* slot : {"hostSetPreprocessorValue", "hostSetSelfInt", "hostFlushSelf"}) {
        SCOPED_TRACE(slot);
        PluginWorld world;
        world.client.setPreprocessor("vad", "true");
        world.record(game(0));
        // The failure is set after the first record, so the setting has already been read as
        // `true` and both the keying and the release take the voice activation path.
        world.client.failSlot(slot, 5);
        world.client.clearSent();
        world.client.clearLog();

        world.record(game(1));
        world.record(game(0));
        // With voice activation, the preprocessor value is written twice, off on keying and on
        // again on release. The self value and its flush are used on keying only, so they fail
        // once.
        const int failures = std::string(slot) == "hostSetPreprocessorValue" ? 2 : 1;
        EXPECT_EQ(world.failureLines("radio", 5), failures);
        EXPECT_EQ(world.sentTexts(), (Calls{"1:KX::position{0;0;0;0}|KX::startTransmit{45,2000}|KX::freq{45,2000}",
                                            "1:KX::position{0;0;0;0}|KX::stopTransmit{}"}));
        EXPECT_FALSE(shortRadio(world).transmitting());
    }
}

struct Step {
    const char* what;
    std::function<void(PluginWorld&)> act;
    Calls sent;
};

// The steps share one world and build on each other, so their order matters. The last number in
// `position` is the voice level of the record: level 1 gives `position{0;0;0;1}`. `freq` appears
// only in the two steps where the long radio is keyed and vanishes with the release, although the
// player goes on talking.
TEST(RadioKeying, OnlyAKeyedRadioReportsItsFrequency) {
    PluginWorld world;
    const Step steps[] = {
        {"first record, nothing keyed", [](PluginWorld& w) { w.record(game(0)); }, {"1:KX::stopTalk{}"}},
        {"talking, nothing keyed",
         [](PluginWorld& w) { w.talk(PluginWorld::kOwnId, true); },
         {"1:KX::position{0;0;0;0}"}},
        {"long radio keyed",
         [](PluginWorld& w) { w.record(game(2)); },
         {"1:KX::position{0;0;0;0}|KX::startTransmit{77,10000}|KX::freq{77,10000}"}},
        {"still keyed",
         [](PluginWorld& w) { w.record(game(2, kShort, kLong, 1)); },
         {"1:KX::position{0;0;0;1}|KX::freq{77,10000}"}},
        {"released",
         [](PluginWorld& w) { w.record(game(0, kShort, kLong, 1)); },
         {"1:KX::position{0;0;0;1}|KX::stopTransmit{}"}},
        {"released and still talking",
         [](PluginWorld& w) { w.record(game(0, kShort, kLong, 2)); },
         {"1:KX::position{0;0;0;2}"}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // Clearing before each step leaves only that step's own text to compare.
        world.client.clearSent();
        step.act(world);
        EXPECT_EQ(world.sentTexts(), step.sent);
    }
}

// The local player at the origin; peer 5 heard over the short-range radio at half its reach.
void hearPeerOnShortRadio(PluginWorld& world) {
    // The peer transmits on 45, the frequency this record gives the short radio, so that radio
    // picks it up. The function returns void because `ASSERT_EQ` leaves it with a plain return.
    world.record(game(0));
    world.addPeer(kPeer);
    world.peerCommand("5:KX::position{1000;0;0;0}|KX::startTransmit{45,2000}");
    ASSERT_EQ(hissingRadios(world), 1);
}

// The transmit state arrives in the same record as the new short frequency, so a row covers either
// retuning while letting go of the key or retuning while holding it.
struct Retune {
    int transmitState;
    Calls sent;
    Calls microphone;
    bool openAfter;
};

// Both rows start with the short radio keyed on 45. Retuning to 46 with the key let go gives two
// reasons to release, yet `stopTransmit` is sent once. With the key held, the release comes first
// and the radio is keyed again on 46, which leaves the microphone open.
TEST(RadioTuning, RetuningAKeyedRadioReleasesItOnceAndForgetsItsPeers) {
    const Retune cases[] = {
        {0, {"1:KX::position{0;0;0;0}|KX::stopTransmit{}"}, kDeactivateInput, false},
        {1,
         {"1:KX::position{0;0;0;0}|KX::stopTransmit{}|KX::startTransmit{46,2000}|KX::freq{46,2000}"},
         {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)"},
         true},
    };
    for (const Retune& c : cases) {
        SCOPED_TRACE("transmit state after retuning " + std::to_string(c.transmitState));
        PluginWorld world;
        hearPeerOnShortRadio(world);
        world.record(game(1));
        world.takeCalls();
        world.client.clearSent();

        world.record(game(c.transmitState, 46));
        EXPECT_EQ(world.sentTexts(), c.sent);
        EXPECT_EQ(microphoneCalls(world), c.microphone);
        EXPECT_EQ(world.client.microphoneOpen(), c.openAfter);
        // The peer still transmits on 45, so a radio now on 46 must not keep it.
        EXPECT_TRUE(RadioInspector(shortRadio(world)).heardPeers().empty());
        EXPECT_EQ(hissingRadios(world), 0);

        // No radio hears the peer any more: its position places it in 3D again.
        world.peerCommand("5:KX::position{1000;0;0;0}");
        EXPECT_EQ(callsWith(world.takeCalls(), kPlacement), Calls{"hostMuteClients(1, [5])"});
    }
}

TEST(RadioTuning, RetuningAnIdleRadioDropsItsPeersWithoutTouchingTheirMuteState) {
    VALDRA_INTERFACE_8_ONLY("the calls of interface 8's audio library");
    PluginWorld world;
    world.record(game(0));
    world.addPeer(kPeer);
    world.takeAudioCalls();
    // The peer is at 5000 of the 10000 it announces, on the long radio's frequency.
    world.peerCommand("5:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");
    FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);
    world.voiceChannelCreated(kPeer, voice);
    // Besides checking the setup, this pins down the numbering: DSP#3 is the effect added to the
    // peer's voice channel and Channel#2 plays a noise effect. The expectation after retuning
    // refers to both by number.
    ASSERT_EQ(
        world.takeAudioCalls(),
        (Calls{"System#1.playSound(-2, Sound#3, paused, null) -> Channel#1", "Channel#1.setVolume(0.7)",
               "Channel#1.setPaused(false)", "System#1.playDSP(-1, DSP#2, playing) -> Channel#2",
               "Channel#2.setVolume(0.15)", "System#1.createDSPByType(8) -> DSP#3", "Channel#3.addDSP(DSP#3, null)"}));
    world.takeCalls();
    world.client.clearSent();

    world.record(game(0, kShort, 78));
    // Only what belonged to hearing the peer is undone: its voice effect is released and the noise
    // channel stopped. Channel#1, started for the sound, is not touched.
    EXPECT_EQ(world.takeAudioCalls(), (Calls{"DSP#3.release()", "Channel#2.stop()"}));
    EXPECT_EQ(callsWith(world.takeCalls(), kRadioHostSlots), Calls{});
    EXPECT_FALSE(world.client.muted(kPeer)) << "stays as the last mix left it";
    EXPECT_EQ(world.sentTexts(), Texts{}) << "still silent, and nothing of the tuning";
    EXPECT_TRUE(RadioInspector(longRadio(world)).heardPeers().empty());
    EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), 2) << "only the two noise effects are left";
}

TEST(RadioTuning, TheSameFrequenciesAgainChangeNothing) {
    PluginWorld world;
    world.record(game(0));
    world.addPeer(kPeer);
    world.peerCommand("5:KX::position{5000;0;0;0}|KX::startTransmit{77,10000}");
    world.takeAudioCalls();
    world.takeCalls();
    world.client.clearSent();

    // Only the voice level differs from the first record, so neither radio may treat this as
    // retuning.
    world.record(game(0, kShort, kLong, 3));
    EXPECT_EQ(world.takeAudioCalls(), Calls{});
    // Kept in a variable because taking the calls empties the recording and two filters look at
    // the same set.
    const Calls calls = world.takeCalls();
    EXPECT_EQ(callsWith(calls, kRadioHostSlots), Calls{});
    // The peer stands at 5000, yet its voice is placed at (0, 0, 0), which is how a peer heard
    // over the radio differs from one placed in 3D.
    EXPECT_EQ(callsWith(calls, {"hostSet3DPosition("}), Calls{"hostSet3DPosition(1, 5, (0, 0, 0))"})
        << "still heard over the radio";
    EXPECT_EQ(world.sentTexts(), Texts{}) << "still silent, and nothing of the tuning";
    EXPECT_EQ(RadioInspector(longRadio(world)).heardPeers().count(kPeer), 1u);
    EXPECT_EQ(hissingRadios(world), 1);
}

// One way for the game or the connection to end, with the microphone setting and keyed radio at
// that moment.
struct Teardown {
    const char* name;
    const char* vad;
    int transmitState;
    std::function<void(PluginWorld&)> act;
    Calls calls;  // microphone, commands and moves, in order
};

const char kStopTalk[] = "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)";
const char kMoveBack[] = "hostMoveClient(1, 1, 1, \"\")";

void idleTimeout(PluginWorld& world) {
    world.fireIdleTimer();
}
// Ignores the world because the exported function takes no arguments; the parameter is there to
// fit `Teardown::act`.
void shutdown(PluginWorld&) {
    ts3plugin_shutdown();
}
void disconnect(PluginWorld& world) {
    world.connectStatus(0);
}

TEST(RadioTeardown, AKeyedRadioHandsTheMicrophoneBackBeforeTheStopTalkCommand) {
    // Which microphone calls are expected depends on the setting, not on the way things end: one
    // call restores voice activation, otherwise the input is deactivated and flushed. With nothing
    // keyed there is nothing to hand back, so no microphone call appears.
    const Teardown cases[] = {
        {"idle timeout, short radio keyed",
         nullptr,
         1,
         idleTimeout,
         {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", kStopTalk, kMoveBack}},
        {"idle timeout, long radio keyed, voice activation",
         "true",
         2,
         idleTimeout,
         {"hostSetPreprocessorValue(1, vad, true)", kStopTalk, kMoveBack}},
        {"shutdown, long radio keyed",
         "false",
         2,
         shutdown,
         {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", kStopTalk, kMoveBack}},
        {"shutdown, short radio keyed, voice activation",
         "true",
         1,
         shutdown,
         {"hostSetPreprocessorValue(1, vad, true)", kStopTalk, kMoveBack}},
        {"idle timeout, nothing keyed", nullptr, 0, idleTimeout, {kStopTalk, kMoveBack}},
        // The connection is gone: nothing is sent and no move is asked for, but the
        // microphone settings are the client's own and outlive the connection.
        {"connection lost, long radio keyed", nullptr, 2, disconnect, {"hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)"}},
        {"connection lost, short radio keyed, voice activation",
         "true",
         1,
         disconnect,
         {"hostSetPreprocessorValue(1, vad, true)"}},
        {"connection lost, nothing keyed", nullptr, 0, disconnect, {}},
    };
    for (const Teardown& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        if (c.vad != nullptr) {
            world.client.setPreprocessor("vad", c.vad);
        }
        world.record(game(c.transmitState));
        world.takeCalls();

        c.act(world);
        // All five slots go through one filter so that their order relative to each other is
        // compared too. Separate filters would not notice a stop-talk command sent ahead of the
        // microphone calls.
        EXPECT_EQ(callsWith(world.takeCalls(), {"hostSetPreprocessorValue(", "hostSetSelfInt(", "hostFlushSelf(",
                                                "hostSendCommand(", "hostMoveClient("}),
                  c.calls);
        // Teardown announces the end with `stopTalk` alone, even while a radio is keyed, and after
        // a lost connection with nothing.
        for (const std::string& text : world.sentTexts()) {
            EXPECT_EQ(text.find("stopTransmit"), std::string::npos) << text;
        }
        // Every way of ending must also leave no sound or effect alive in the audio system,
        // including a lost connection with nothing keyed.
        EXPECT_EQ(sim::audio().liveSounds(world.audioSystem), 0);
        EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), 0);
    }
}

}  // namespace
