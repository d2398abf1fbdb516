// Peers heard over the radios: signal volumes, the mute and unmute lists, the hiss, the start
// and end beeps, the distortion on the voice channels, and reception while keyed.
#include "plugin_world.h"

#include "listener/self.h"
#include "plugin/plugin.h"
#include "radio/radio_inspector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

using Calls = std::vector<std::string>;

// Two different frequencies, so that an announcement on one reaches one set alone. The start with
// an unreadable range in ARangeOfZeroPutsThePeerOutOfReach spells kLong out as 77 in its text and
// has to change with it.
const int kShort = 45;
const int kLong = 77;

// The listener stands at (100, 200, 0) facing east; peers stand east of it at a distance.
const float kListenerX = 100;
const float kListenerY = 200;

// A transmit state of 0 leaves both sets released, 1 keys the short-range set and 2 the long-range
// one. The defaults give each set its own frequency; a test that wants both on one passes it
// twice.
RecordFields game(int transmitState = 0, int shortFrequency = kShort, int longFrequency = kLong) {
    RecordFields fields;
    fields.x = kListenerX;
    fields.y = kListenerY;
    fields.heading = 90;
    fields.shortFrequency = shortFrequency;
    fields.longFrequency = longFrequency;
    fields.transmitState = transmitState;
    return fields;
}

// "5:KX::position{5100;200;0;0}" plus the given messages, for a peer that far from the listener.
std::string from(ClientId peer, double distance, const std::string& messages = "") {
    // The peer is put on the listener's own y, so the distance asked for is the exact distance
    // between them. %g keeps six significant digits, enough for the whole-numbered positions used
    // here; snprintf would cut a text longer than the buffer without failing the test.
    char text[256];
    std::snprintf(text, sizeof text, "%u:KX::position{%g;%g;0;0}%s", peer, kListenerX + distance,
                  static_cast<double>(kListenerY), messages.c_str());
    return text;
}

// The leading bar joins this to the position that from() writes: from(5, 5000, start(77, 10000))
// gives "5:KX::position{5100;200;0;0}|KX::startTransmit{77,10000}". The range is the
// transmitter's, and the signal is measured against it.
std::string start(int frequency, int range) {
    return "|KX::startTransmit{" + std::to_string(frequency) + "," + std::to_string(range) + "}";
}
std::string report(int frequency, int range) {
    return "|KX::freq{" + std::to_string(frequency) + "," + std::to_string(range) + "}";
}
// A plain character array, so kStop + start(...) works only because start() returns a std::string;
// two such literals could not be added.
const char kStop[] = "|KX::stopTransmit{}";

// What the radios decide, in the order it happened: mute requests and audio calls.
Calls radioView(PluginWorld& world) {
    // Audio calls are recognised by the # in their object names, as in "Channel#1.stop()".
    // Placements in 3D fall through the filter; placements() shows those. Taking the timeline
    // empties it, so each call shows only what happened since the one before.
    return callsWith(world.takeTimeline(), {"hostMuteClients(", "hostUnmuteClients(", "#"});
}

// Where the client was told to place the peers' voices, and who was muted.
Calls placements(PluginWorld& world) {
    return callsWith(world.takeCalls(), kPlacement);
}

// Game data flowing with both radios tuned, the given peers in the channel, and the timeline started.
void tuneIn(PluginWorld& world, std::initializer_list<ClientId> peers, const RecordFields& fields = game()) {
    // The record comes first, so both sets are tuned before a peer can announce anything. The
    // timeline starts and the two call lists are emptied last, which keeps the set-up's own calls
    // out of what a test expects.
    world.record(fields);
    for (ClientId peer : peers) {
        world.addPeer(peer);
    }
    world.startTimeline();
    world.takeCalls();
    world.takeAudioCalls();
}

// The entry points reach some radio operations only together with others; these tests
// call them on the radio itself.
Radio& shortSet(PluginWorld& world) {
    // The player hands its sets out as const; the cast lets a test call operations that change
    // them. Such a call skips the command parsing and the listener's own placement, so the
    // timeline then shows the radio's calls alone.
    return const_cast<Radio&>(world.plugin()->localPlayer()->shortRange());
}
Radio& longSet(PluginWorld& world) {
    return const_cast<Radio&>(world.plugin()->localPlayer()->longRange());
}

// The volume is the expected signal, not a loudness set on a channel: it reaches 0 at the edge and
// goes below 0 beyond it. The view is the full list of calls in their order.
struct SignalCase {
    const char* name;
    double distance;
    float volume;
    Calls view;
};

// The beep is started paused, given its volume and only then released, so it cannot sound at the
// wrong level. The null is the channel handed in for reuse: a set has none before its first beep.
// Object numbers follow the order of creation, so an extra channel or effect anywhere earlier
// shifts the ones expected.
const char kStartBeep[] = "System#1.playSound(-2, Sound#3, paused, null) -> Channel#1";
// The same 0.7 at any audible distance: the signal decides whether a beep plays, not how loud it
// is.
const char kBeepVolume[] = "Channel#1.setVolume(0.7)";
const char kBeepStarts[] = "Channel#1.setPaused(false)";
// Channel#2 holds only where a beep took the first channel; in the tests where a peer is met by a
// frequency report, with no beep, the hiss gets Channel#1.
const char kNoiseStarts[] = "System#1.playDSP(-1, DSP#2, playing) -> Channel#2";

// The signal is 1 - distance / range, and the hiss is (1 - signal)² / 2 + 0.025. At 2500 of 10000
// the signal is 0.75 and the hiss 0.0625 / 2 + 0.025 = 0.05625. At exactly 10000 the signal is 0,
// which already counts as unheard: no beep, no hiss, and a mute.
TEST(RadioReception, TheSignalFallsWithDistanceOverTheTransmittersReach) {
    // The first mute request of a view is the listener's, which places the peer before the radio
    // knows of it; the later one is the radio's answer to the announcement. An audible start runs
    // beep, unmute, hiss, in that order.
    const SignalCase cases[] = {
        {"at the transmitter",
         0,
         1.0f,
         // The peer stands within earshot: the listener's own placement unmutes it first.
         {"hostUnmuteClients(1, [5])", kStartBeep, kBeepVolume, kBeepStarts, "hostUnmuteClients(1, [5])", kNoiseStarts,
          "Channel#2.setVolume(0.025)"}},
        {"a quarter of the reach",
         2500,
         0.75f,
         {"hostMuteClients(1, [5])", kStartBeep, kBeepVolume, kBeepStarts, "hostUnmuteClients(1, [5])", kNoiseStarts,
          "Channel#2.setVolume(0.05625)"}},
        {"half the reach",
         5000,
         0.5f,
         {"hostMuteClients(1, [5])", kStartBeep, kBeepVolume, kBeepStarts, "hostUnmuteClients(1, [5])", kNoiseStarts,
          "Channel#2.setVolume(0.15)"}},
        {"three quarters of the reach",
         7500,
         0.25f,
         {"hostMuteClients(1, [5])", kStartBeep, kBeepVolume, kBeepStarts, "hostUnmuteClients(1, [5])", kNoiseStarts,
          "Channel#2.setVolume(0.30625)"}},
        {"at the edge", 10000, 0.0f, {"hostMuteClients(1, [5])", "hostMuteClients(1, [5])"}},
        {"half as far again as the reach", 15000, -0.5f, {"hostMuteClients(1, [5])", "hostMuteClients(1, [5])"}},
    };
    for (const SignalCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so that channel numbers begin at 1 again and no peer or hiss
        // is left over from the case before.
        PluginWorld world;
        tuneIn(world, {5});

        world.peerCommand(from(5, c.distance, start(kLong, 10000)));
        EXPECT_EQ(radioView(world), c.view);
        // A peer out of reach still has its entry, muted and with a signal of 0 or less. The count
        // is asserted first because at() throws for a missing peer.
        ASSERT_EQ(RadioInspector(longSet(world)).heardPeers().count(5), 1u);
        EXPECT_FLOAT_EQ(RadioInspector(longSet(world)).heardPeers().at(5).volume, c.volume);
        EXPECT_EQ(world.client.muted(5), c.volume <= 0);

        // Heard, whatever the signal: its voice comes from the listener's own set.
        world.takeCalls();
        world.peerCommand(from(5, c.distance));
        EXPECT_EQ(placements(world), Calls{"hostSet3DPosition(1, 5, (0, 0, 0))"});
    }
}

struct ReachCase {
    const char* name;
    int frequency;
    int peerRange;
    double distance;
    float noise;
};

// Each signal is measured against the range in the announcement: 5000 of 10000 gives 0.5 and a
// hiss of 0.15, 1500 of 2000 gives 0.25 and 0.30625. Measured against 10000, the second would be
// 0.85 and hiss at only 0.03625.
TEST(RadioReception, TheReachIsTheTransmittersNotTheReceivers) {
    const ReachCase cases[] = {
        {"short-range set hearing a long-range transmitter", kShort, 10000, 5000, 0.15f},
        {"long-range set hearing a short-range transmitter", kLong, 2000, 1500, 0.30625f},
    };
    for (const ReachCase& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        tuneIn(world, {5});

        world.peerCommand(from(5, c.distance, start(c.frequency, c.peerRange)));
        EXPECT_FALSE(world.client.muted(5));
        const auto noise = sim::audio().noiseChannels(world.audioSystem);
        ASSERT_EQ(noise.size(), 1u);
        EXPECT_FLOAT_EQ(noise[0]->volume, c.noise);
    }
}

// What the view holds depends on the test: the whole radio view in some, the beeps alone in
// others. The command is a peer command except in the keying test of RadioDistortion, where a
// single digit stands for a transmit state.
struct MixStep {
    const char* what;
    std::string command;
    Calls view;
};

// The steps run in one world and build on each other, so their order matters. After each report
// the set sends its whole lists again, the audible peers unmuted and then the others muted, and
// the hiss follows the strongest signal: with 5 at 0.5 and 6 at 0.75 it is 0.05625.
TEST(RadioReception, TheStrongestSignalSetsTheHissAndSilentPeersAreMuted) {
    PluginWorld world;
    tuneIn(world, {5, 6, 7});
    // The listener's own mute opens a view only at a peer's first report; once the set has an
    // entry for the peer, its placement asks for no mute. When 5 falls to -0.1 nobody is audible
    // and the hiss channel is stopped, so 7's return at 0.25 has to play the hiss anew, on
    // Channel#2.
    const MixStep steps[] = {
        {"5 reports at half the reach",
         from(5, 5000, report(kLong, 10000)),
         {"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])", "System#1.playDSP(-1, DSP#2, playing) -> Channel#1",
          "Channel#1.setVolume(0.15)"}},
        {"6 reports closer",
         from(6, 2500, report(kLong, 10000)),
         {"hostMuteClients(1, [6])", "hostUnmuteClients(1, [5, 6])", "Channel#1.setVolume(0.05625)"}},
        {"7 reports beyond reach",
         from(7, 12500, report(kLong, 10000)),
         {"hostMuteClients(1, [7])", "hostUnmuteClients(1, [5, 6])", "hostMuteClients(1, [7])",
          "Channel#1.setVolume(0.05625)"}},
        {"6 moves to the edge",
         from(6, 10000, report(kLong, 10000)),
         {"hostUnmuteClients(1, [5])", "hostMuteClients(1, [6, 7])", "Channel#1.setVolume(0.15)"}},
        {"5 moves beyond reach",
         from(5, 11000, report(kLong, 10000)),
         {"hostMuteClients(1, [5, 6, 7])", "Channel#1.stop()"}},
        {"7 comes back",
         from(7, 7500, report(kLong, 10000)),
         {"hostUnmuteClients(1, [7])", "hostMuteClients(1, [5, 6])",
          "System#1.playDSP(-1, DSP#2, playing) -> Channel#2", "Channel#2.setVolume(0.30625)"}},
    };
    for (const MixStep& step : steps) {
        SCOPED_TRACE(step.what);
        world.peerCommand(step.command);
        EXPECT_EQ(radioView(world), step.view);
    }
    EXPECT_EQ(sim::audio().noiseChannels(world.audioSystem).size(), 1u);
}

struct BeepCase {
    const char* name;
    int transmitState;
    std::string command;
    Calls beeps;
};

// Audible means a signal above 0, so the peer at the edge starts without a beep. Only the set that
// hears the peer has to be unkeyed: keying the short-range set leaves the long-range set's beep
// alone. The short-range set has no start beep at all, though it does have one at the end.
TEST(RadioBeeps, TheStartBeepPlaysOnlyOnTheLongRangeSetForAnAudiblePeerWhileNotKeyed) {
    const BeepCase cases[] = {
        {"long-range set, audible", 0, from(5, 5000, start(kLong, 10000)), {kStartBeep}},
        {"long-range set, at the edge", 0, from(5, 10000, start(kLong, 10000)), {}},
        {"long-range set, beyond reach", 0, from(5, 15000, start(kLong, 10000)), {}},
        {"long-range set keyed", 2, from(5, 5000, start(kLong, 10000)), {}},
        {"short-range set keyed, long-range set hears", 1, from(5, 5000, start(kLong, 10000)), {kStartBeep}},
        {"short-range set, audible", 0, from(5, 500, start(kShort, 2000)), {}},
        {"frequency report from a peer not yet heard", 0, from(5, 5000, report(kLong, 10000)), {}},
    };
    for (const BeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        tuneIn(world, {5}, game(c.transmitState));

        world.peerCommand(c.command);
        // Hiss and volume calls are filtered out here, so an empty list means no beep, not
        // silence.
        EXPECT_EQ(callsWith(world.takeAudioCalls(), {".playSound("}), c.beeps);
    }
}

// The step between runs after the start and before the stop. Whatever it plays is thrown away with
// the start's own calls, so only the stop is judged.
struct EndBeepCase {
    const char* name;
    std::string start;
    std::function<void(PluginWorld&)> between;
    std::string stop;
    Calls beeps;  // those of the stop alone
};

// Stands in for an empty std::function, which would throw when called.
void nothing(PluginWorld&) {}

// The end beep plays if the signal from the last start or report is above 0 and the set is not
// keyed. In the last case that signal is 0.5 from 5000 of 10000; the stop arrives with a position
// at 15000, which would give -0.5, and the beep still plays.
TEST(RadioBeeps, TheEndBeepIsJudgedOnTheLastSignalBeforeThePeerLeaves) {
    const EndBeepCase cases[] = {
        {"long-range set, audible",
         from(5, 5000, start(kLong, 10000)),
         nothing,
         from(5, 5000, kStop),
         {"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1"}},
        // The hiss took the first channel; the short-range set's first beep gets a channel of its own.
        {"short-range set, audible",
         from(5, 500, start(kShort, 2000)),
         nothing,
         from(5, 500, kStop),
         {"System#1.playSound(-2, Sound#1, paused, null) -> Channel#2"}},
        {"moved beyond reach before the stop",
         from(5, 5000, start(kLong, 10000)),
         [](PluginWorld& w) { w.peerCommand(from(5, 15000, report(kLong, 10000))); },
         from(5, 15000, kStop),
         {}},
        {"moved to the edge before the stop",
         from(5, 5000, start(kLong, 10000)),
         [](PluginWorld& w) { w.peerCommand(from(5, 10000, report(kLong, 10000))); },
         from(5, 10000, kStop),
         {}},
        {"beyond reach from the start", from(5, 15000, start(kLong, 10000)), nothing, from(5, 15000, kStop), {}},
        {"the radio keyed meanwhile",
         from(5, 5000, start(kLong, 10000)),
         [](PluginWorld& w) { w.record(game(2)); },
         from(5, 5000, kStop),
         {}},
        // A position alone does not change the signal: the last report still counts.
        {"stop sent from beyond reach",
         from(5, 5000, start(kLong, 10000)),
         nothing,
         from(5, 15000, kStop),
         {"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1"}},
    };
    for (const EndBeepCase& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        tuneIn(world, {5});
        world.peerCommand(c.start);
        c.between(world);
        world.takeAudioCalls();

        world.peerCommand(c.stop);
        EXPECT_EQ(callsWith(world.takeAudioCalls(), {".playSound("}), c.beeps);
        // The entry goes with the stop whether or not a beep was played.
        EXPECT_TRUE(RadioInspector(longSet(world)).heardPeers().empty());
        EXPECT_TRUE(RadioInspector(shortSet(world)).heardPeers().empty());
    }
}

// Each set hands its previous beep channel back for the next beep. Channel#1 is the long-range
// set's beep and #2 its hiss; 7's start gives the short-range set a hiss on #3, so its first beep
// gets #4. When 6 stops and starts in one command, the stop is handled first and ends its
// transmission on the long-range set.
TEST(RadioBeeps, EachRadioPlaysItsBeepsOnOneChannelOfItsOwn) {
    PluginWorld world;
    tuneIn(world, {5, 6, 7});
    const MixStep steps[] = {
        {"5 starts on the long-range set",
         from(5, 5000, start(kLong, 10000)),
         {"System#1.playSound(-2, Sound#3, paused, null) -> Channel#1"}},
        {"6 starts on the long-range set",
         from(6, 5000, start(kLong, 10000)),
         {"System#1.playSound(-2, Sound#3, paused, Channel#1) -> Channel#1"}},
        {"7 starts on the short-range set", from(7, 500, start(kShort, 2000)), {}},
        {"7 stops", from(7, 500, kStop), {"System#1.playSound(-2, Sound#1, paused, null) -> Channel#4"}},
        {"5 stops", from(5, 5000, kStop), {"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1"}},
        {"6 starts again on the short-range set",
         from(6, 500, kStop + start(kShort, 2000)),
         {"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1"}},
        {"6 stops on the short-range set",
         from(6, 500, kStop),
         {"System#1.playSound(-2, Sound#1, paused, Channel#4) -> Channel#4"}},
    };
    for (const MixStep& step : steps) {
        SCOPED_TRACE(step.what);
        world.peerCommand(step.command);
        EXPECT_EQ(callsWith(world.takeAudioCalls(), {".playSound("}), step.view);
    }
    for (const sim::PlayRecord& play : sim::audio().plays()) {
        // The hiss is a play record without a sound and is skipped. The beeps are checked by the
        // state their channels ended in: none may be left paused.
        if (play.sound != nullptr) {
            const auto* channel = sim::audio().channel(play.channel);
            EXPECT_EQ(channel->volume, 0.7f);
            EXPECT_FALSE(channel->paused);
        }
    }
}

// The report makes an entry as a start would, but with no beep, so the hiss takes Channel#1. Peer
// 6 at -0.5 is entered and muted without touching the hiss. The last view lacks the opening mute
// because 5 already has its entry.
TEST(RadioReception, AFrequencyReportFromAPeerNotYetHeardAddsItWithoutABeep) {
    PluginWorld world;
    tuneIn(world, {5, 6});
    const MixStep steps[] = {
        {"5 reports within reach",
         from(5, 5000, report(kLong, 10000)),
         {"hostMuteClients(1, [5])", "hostUnmuteClients(1, [5])", "System#1.playDSP(-1, DSP#2, playing) -> Channel#1",
          "Channel#1.setVolume(0.15)"}},
        {"6 reports beyond reach",
         from(6, 15000, report(kLong, 10000)),
         {"hostMuteClients(1, [6])", "hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])",
          "Channel#1.setVolume(0.15)"}},
        {"5 reports again, closer: only its signal changes",
         from(5, 2500, report(kLong, 10000)),
         {"hostUnmuteClients(1, [5])", "hostMuteClients(1, [6])", "Channel#1.setVolume(0.05625)"}},
    };
    for (const MixStep& step : steps) {
        SCOPED_TRACE(step.what);
        world.peerCommand(step.command);
        EXPECT_EQ(radioView(world), step.view);
    }
}

// A set that has no entry for the peer must not beep, send its lists or set the hiss again. Peer 6
// is heard throughout, so such a mistaken update would show in the view.
TEST(RadioReception, AStopFromAPeerNotHeardChangesNothing) {
    const MixStep cases[] = {
        {"with a position", from(5, 5000, kStop), {"hostMuteClients(1, [5])"}},
        {"without a position", "5:KX::stopTransmit{}", {"hostMuteClients(1, [5])"}},
    };
    for (const MixStep& c : cases) {
        SCOPED_TRACE(c.what);
        PluginWorld world;
        tuneIn(world, {5, 6});
        world.peerCommand(from(6, 5000, report(kLong, 10000)));
        world.takeTimeline();

        world.peerCommand(c.command);
        EXPECT_EQ(radioView(world), c.view) << "the listener's own placement or drop, nothing from the radios";
        EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().count(6), 1u);
    }
}

// Keying stops the hiss but sends no mute requests: peer 5, unmuted by the radio, stays so until
// its next command places it. The hiss is on Channel#2 because the start beep took the first.
TEST(RadioReception, KeyingSilencesTheHissAtOnceAndLeavesTheMuteStates) {
    const struct {
        int transmitState;
        Calls view;
        size_t noiseLeft;
    } cases[] = {
        {2, {"Channel#2.stop()"}, 0u}, {1, {}, 1u},  // the other set keyed: the long-range set still hears
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("transmit state " + std::to_string(c.transmitState));
        PluginWorld world;
        tuneIn(world, {5});
        world.peerCommand(from(5, 5000, start(kLong, 10000)));
        world.takeTimeline();

        world.record(game(c.transmitState));
        EXPECT_EQ(radioView(world), c.view);
        EXPECT_EQ(sim::audio().noiseChannels(world.audioSystem).size(), c.noiseLeft);
    }
}

// A keyed set goes on entering peers and updating their signals, but plays nothing and sends no
// lists. The mutes seen meanwhile are the listener's, which places the peers by distance.
TEST(RadioReception, WhileKeyedTheTableFollowsTheAnnouncementsAndTheMixWaitsForTheRelease) {
    PluginWorld world;
    tuneIn(world, {5, 6}, game(2));
    // Made before anything plays, so it is Channel#1, but the plugin is told of it only after the
    // steps.
    FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);
    const MixStep steps[] = {
        {"5 starts", from(5, 5000, start(kLong, 10000)), {"hostMuteClients(1, [5])"}},
        {"5 moves closer: placed by distance as the radio hears nothing", from(5, 4000), {"hostMuteClients(1, [5])"}},
        {"6 reports", from(6, 2500, report(kLong, 10000)), {"hostMuteClients(1, [6])"}},
    };
    for (const MixStep& step : steps) {
        SCOPED_TRACE(step.what);
        world.peerCommand(step.command);
        EXPECT_EQ(radioView(world), step.view);
    }
    world.voiceChannelCreated(5, voice);
    EXPECT_EQ(radioView(world), Calls{}) << "no distortion for a voice the keyed radio does not hear";
    EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().size(), 2u);

    // The release catches up from the table: 5 is still at 0.5 from its start, as the move to 4000
    // was a position alone, and 6 at 0.75 sets the hiss to 0.05625. The start beep missed while
    // keyed is not made up for, so the set's first beep, at 5's stop, has no channel to reuse and
    // gets Channel#3.
    world.record(game(0));
    EXPECT_EQ(
        radioView(world),
        (Calls{"System#1.createDSPByType(8) -> DSP#3", "Channel#1.addDSP(DSP#3, null)", "hostUnmuteClients(1, [5, 6])",
               "System#1.playDSP(-1, DSP#2, playing) -> Channel#2", "Channel#2.setVolume(0.05625)"}))
        << "the effect on the voice the client made meanwhile, the lists again, and no start beep afterwards";

    world.peerCommand(from(5, 4000, kStop));
    EXPECT_EQ(radioView(world), (Calls{"System#1.playSound(-2, Sound#2, paused, null) -> Channel#3",
                                       "Channel#3.setVolume(0.7)", "Channel#3.setPaused(false)", "DSP#3.release()",
                                       "hostUnmuteClients(1, [6])", "Channel#2.setVolume(0.05625)"}));
}

// The effect belongs to the peer's entry, not to a voice: it is made when the entry first has a
// voice and is then added to each later one. A voice that came before the announcement is
// remembered and used as soon as the entry exists.
TEST(RadioDistortion, EachHeardPeerGetsOneEffectForAllItsVoiceChannels) {
    PluginWorld world;
    tuneIn(world, {5, 6, 7});
    sim::SimAudio& audio = sim::audio();
    FMOD::Channel* early = audio.createVoiceChannel(world.audioSystem);  // Channel#1
    world.voiceChannelCreated(5, early);
    EXPECT_EQ(world.takeAudioCalls(), Calls{}) << "created before the start announcement";

    world.peerCommand(from(5, 5000, start(kLong, 10000)));  // beep Channel#2, hiss Channel#3
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {"createDSPByType(8)", ".addDSP("}),
              (Calls{"System#1.createDSPByType(8) -> DSP#3", "Channel#1.addDSP(DSP#3, null)"}))
        << "the voice that came before its announcement gets the effect with it";
    // Peer 6 has a signal of -0.5, yet its entry gives its voice an effect below: having an entry
    // is what counts, not being audible.
    world.peerCommand(from(6, 15000, start(kLong, 10000)));
    world.takeAudioCalls();
    const struct {
        const char* what;
        ClientId peer;
        Calls audioCalls;
    } steps[] = {
        {"5's second channel", 5, {"Channel#4.addDSP(DSP#3, null)"}},
        {"5's third channel", 5, {"Channel#5.addDSP(DSP#3, null)"}},
        {"6, heard beyond reach", 6, {"System#1.createDSPByType(8) -> DSP#4", "Channel#6.addDSP(DSP#4, null)"}},
        {"7, not transmitting", 7, {}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        FMOD::Channel* voice = audio.createVoiceChannel(world.audioSystem);
        world.voiceChannelCreated(step.peer, voice);
        EXPECT_EQ(world.takeAudioCalls(), step.audioCalls);
        EXPECT_EQ(audio.channel(voice)->effects.size(), step.audioCalls.empty() ? 0u : 1u);
        EXPECT_EQ(audio.channel(voice)->volume, 1.0f) << "the voice's volume is not touched";
    }
    EXPECT_EQ(audio.channel(early)->effects.size(), 1u);

    // Peer 6 is out of reach, so with 5 gone nobody is audible and the hiss stops too. That is why
    // the next start plays it on a new channel, #8, after the voices took #4 to #7, and why the
    // voice after that is #9.
    world.peerCommand(from(5, 5000, kStop));
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {".release()"}), Calls{"DSP#3.release()"});
    world.peerCommand(from(5, 5000, start(kLong, 10000)));  // the hiss again, on Channel#8
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {"createDSPByType(8)", ".addDSP("}),
              (Calls{"System#1.createDSPByType(8) -> DSP#5", "Channel#5.addDSP(DSP#5, null)"}))
        << "a new transmission is a new entry with an effect of its own, on the latest voice";
    world.voiceChannelCreated(5, audio.createVoiceChannel(world.audioSystem));
    EXPECT_EQ(world.takeAudioCalls(), Calls{"Channel#9.addDSP(DSP#5, null)"});
}

// A caller heard over a set and standing in earshot goes to its place in 3D while the listener
// keys that set: a voice in the room, without the radio's effect. On release the radio hears
// it again, and the effect goes back on the voice the caller talks with then.
TEST(RadioDistortion, KeyingASetTakesTheEffectOffItsVoicesAndTheReleasePutsItBack) {
    PluginWorld world;
    tuneIn(world, {5});
    sim::SimAudio& audio = sim::audio();
    // At 10 of 10000 the signal is 0.999, so the hiss is 0.000001 / 2 + 0.025 = 0.0250005. The
    // same figure returns after the move to 12, because a position alone leaves the signal as it
    // was.
    world.peerCommand(from(5, 10, start(kLong, 10000)));                 // beep Channel#1, hiss Channel#2
    FMOD::Channel* first = audio.createVoiceChannel(world.audioSystem);  // Channel#3
    world.voiceChannelCreated(5, first);
    world.takeTimeline();
    // Keying removes DSP#3 from the voice without releasing it, and the release of the set adds
    // that same effect again. The hiss is stopped outright and so comes back on a new channel each
    // time.
    const MixStep steps[] = {
        {"the other set keyed: this one still hears 5", "1", {}},
        {"the other set released", "0", {}},
        {"this set keyed", "2", {"DSP#3.remove()", "Channel#2.stop()"}},
        {"5 moves while keyed: in 3D within earshot", from(5, 12), {"hostUnmuteClients(1, [5])"}},
        {"this set released",
         "0",
         {"Channel#3.addDSP(DSP#3, null)", "hostUnmuteClients(1, [5])",
          "System#1.playDSP(-1, DSP#2, playing) -> Channel#4", "Channel#4.setVolume(0.0250005)"}},
        {"keyed again", "2", {"DSP#3.remove()", "Channel#4.stop()"}},
    };
    for (const MixStep& step : steps) {
        SCOPED_TRACE(step.what);
        // A command of one character is a transmit state and goes in as a game record; anything
        // longer is a peer's command.
        if (step.command.size() == 1) {
            world.record(game(step.command[0] - '0'));
        } else {
            world.peerCommand(step.command);
        }
        EXPECT_EQ(radioView(world), step.view);
        const bool keyed = longSet(world).transmitting();
        EXPECT_EQ(audio.channel(first)->effects.size(), keyed ? 0u : 1u);
    }

    // While keyed the client makes a new voice for 5: the effect goes there on release.
    FMOD::Channel* second = audio.createVoiceChannel(world.audioSystem);  // Channel#5
    // Channel#5, as the hiss took #4 when it came back. The new voice replaces the first one in
    // 5's entry even while the set is keyed, which is how the release knows where to put the
    // effect.
    world.voiceChannelCreated(5, second);
    EXPECT_EQ(radioView(world), Calls{}) << "a keyed set puts its effect on no voice";
    world.peerCommand(from(5, 12, report(kLong, 10000)));
    EXPECT_EQ(radioView(world), Calls{"hostUnmuteClients(1, [5])"}) << "in 3D, still without the effect";
    EXPECT_TRUE(audio.channel(second)->effects.empty());
    world.record(game(0));
    EXPECT_EQ(callsWith(radioView(world), {".addDSP("}), Calls{"Channel#5.addDSP(DSP#3, null)"});
    EXPECT_EQ(audio.channel(second)->effects.size(), 1u);
    // The message is evaluated only when the check fails, so front() is not called on an empty
    // list.
    EXPECT_TRUE(audio.faults().empty()) << audio.faults().front();
}

TEST(RadioDistortion, AVoiceIsForgottenWhenItsSpeakerStopsTalking) {
    PluginWorld world;
    tuneIn(world, {5});
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));
    // The end of the talk spurt drops the remembered voice, so the start that follows finds none
    // and makes no effect. Without this line the effect would go onto the voice, as it does for
    // the early channel in the test of one effect per peer.
    world.talk(5, false);
    world.peerCommand(from(5, 5000, start(kLong, 10000)));
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {"createDSPByType(8)", ".addDSP("}), Calls{})
        << "the voice of a talk spurt that ended carries no effect";
}

// A report for a peer already entered keeps the entry: the voice and DSP#3 stay, and only the hiss
// moves, from 0.15 to 0.05625. A second start, by contrast, makes a new entry.
TEST(RadioDistortion, AFrequencyReportChangesOnlyTheSignalAndKeepsTheEffect) {
    PluginWorld world;
    tuneIn(world, {5});
    world.peerCommand(from(5, 5000, start(kLong, 10000)));                      // beep Channel#1, hiss Channel#2
    FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);  // Channel#3
    world.voiceChannelCreated(5, voice);                                        // DSP#3
    world.takeAudioCalls();

    world.peerCommand(from(5, 2500, report(kLong, 10000)));
    EXPECT_EQ(world.takeAudioCalls(), Calls{"Channel#2.setVolume(0.05625)"});
    EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().at(5).audioChannel, voice);
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));
    EXPECT_EQ(world.takeAudioCalls(), Calls{"Channel#4.addDSP(DSP#3, null)"});
}

TEST(RadioDistortion, ASecondStartReplacesTheEntryAndReleasesItsEffect) {
    PluginWorld world;
    tuneIn(world, {5});
    world.peerCommand(from(5, 5000, start(kLong, 10000)));                             // beep Channel#1, hiss Channel#2
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));  // Channel#3, DSP#3
    world.takeAudioCalls();

    world.peerCommand(from(5, 5000, start(kLong, 10000)));
    // The old effect is released before the new one is made, so the voice does not carry both. The
    // beep plays again, while the hiss keeps its channel and only has its volume set.
    EXPECT_EQ(world.takeAudioCalls(),
              (Calls{"DSP#3.release()", "System#1.createDSPByType(8) -> DSP#4", "Channel#3.addDSP(DSP#4, null)",
                     "System#1.playSound(-2, Sound#3, paused, Channel#1) -> Channel#1", "Channel#1.setVolume(0.7)",
                     "Channel#1.setPaused(false)", "Channel#2.setVolume(0.15)"}))
        << "a new entry, with an effect of its own on the voice that still plays";
    EXPECT_NE(RadioInspector(longSet(world)).heardPeers().at(5).audioChannel, nullptr);
    // Three: DSP#1 and #2, there before any peer had an effect, and the new DSP#4. A fourth would
    // mean the replaced effect was never released.
    EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), 3);
}

TEST(RadioDistortion, ForgettingAVoiceChannelKeepsTheEffectForTheNextOne) {
    PluginWorld world;
    tuneIn(world, {5});
    world.peerCommand(from(5, 5000, start(kLong, 10000)));
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));  // Channel#3, DSP#3
    world.takeAudioCalls();

    // Forgetting the channel makes no audio call and clears only the pointer to it. The entry
    // keeps DSP#3, and the next voice gets that one instead of a new effect.
    longSet(world).detachChannel(5);
    EXPECT_EQ(world.takeAudioCalls(), Calls{});
    EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().at(5).audioChannel, nullptr);
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));
    EXPECT_EQ(world.takeAudioCalls(), Calls{"Channel#4.addDSP(DSP#3, null)"});
}

// The sender is entered in one table only; otherwise it would hiss twice and beep for both sets.
// The long-range set wins although the announced range is 2000, and the beeps show it: Sound#3 at
// the start and Sound#2 at the end are its own.
TEST(RadioReception, WithBothRadiosOnOneFrequencyTheLongRangeSetTakesTheSender) {
    PluginWorld world;
    tuneIn(world, {5, 6}, game(0, kShort, kShort));
    world.peerCommand(from(5, 500, start(kShort, 2000)));
    world.peerCommand(from(6, 500, report(kShort, 2000)));
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {".playSound(", ".playDSP("}),
              (Calls{"System#1.playSound(-2, Sound#3, paused, null) -> Channel#1",
                     "System#1.playDSP(-1, DSP#2, playing) -> Channel#2"}));
    EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().size(), 2u);
    EXPECT_TRUE(RadioInspector(shortSet(world)).heardPeers().empty());

    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));
    world.peerCommand(from(5, 500, kStop));
    EXPECT_EQ(callsWith(world.takeAudioCalls(), {".playSound(", ".release()"}),
              (Calls{"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1", "DSP#3.release()"}));
}

// The set-up puts peer 5 on a set, and its calls are dropped before the leaving step, so the view
// holds only what leaving causes.
struct GoneCase {
    const char* name;
    std::function<void(PluginWorld&)> setUp;
    std::function<void(PluginWorld&)> leave;
    Calls view;
};

void talkStops(PluginWorld& world) {
    world.talk(5, false);
}
// A command that carries no position drops the peer, just as the end of its talk does.
void commandWithoutPosition(PluginWorld& world) {
    world.peerCommand("5:KX::stopTalk{}");
}

void audibleOnLong(PluginWorld& world) {
    world.peerCommand(from(5, 5000, start(kLong, 10000)));                             // beep Channel#1, hiss #2
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));  // DSP#3
}

// Leaving runs as a stop would, with the end beep first, then the effect released and the hiss
// stopped or set again, and only then the listener's mute. The beep has to come before the entry
// goes, since the entry holds the signal it is judged on.
TEST(RadioReception, APeerThatStopsTalkingEndsItsTransmissionBeforeItIsDropped) {
    const Calls endBeepOnLong = {"System#1.playSound(-2, Sound#2, paused, Channel#1) -> Channel#1",
                                 "Channel#1.setVolume(0.7)", "Channel#1.setPaused(false)"};
    const GoneCase cases[] = {
        {"audible on the long-range set, talk stops",
         audibleOnLong,
         talkStops,
         {endBeepOnLong[0], endBeepOnLong[1], endBeepOnLong[2], "DSP#3.release()", "Channel#2.stop()",
          "hostMuteClients(1, [5])"}},
        {"audible on the long-range set, a command without position",
         audibleOnLong,
         commandWithoutPosition,
         {endBeepOnLong[0], endBeepOnLong[1], endBeepOnLong[2], "DSP#3.release()", "Channel#2.stop()",
          "hostMuteClients(1, [5])"}},
        {"beyond reach on the long-range set",
         [](PluginWorld& w) {
             // At -0.5 there is neither beep nor hiss, so the voice is the first channel. The
             // entry still has an effect to release.
             w.peerCommand(from(5, 15000, start(kLong, 10000)));
             w.voiceChannelCreated(5, sim::audio().createVoiceChannel(w.audioSystem));  // Channel#1, DSP#3
         },
         talkStops,
         {"DSP#3.release()", "hostMuteClients(1, [5])"}},
        {"audible on the short-range set",
         [](PluginWorld& w) { w.peerCommand(from(5, 500, start(kShort, 2000))); },
         talkStops,
         {"System#1.playSound(-2, Sound#1, paused, null) -> Channel#2", "Channel#2.setVolume(0.7)",
          "Channel#2.setPaused(false)", "Channel#1.stop()", "hostMuteClients(1, [5])"}},
        {"another peer still heard",
         [](PluginWorld& w) {
             audibleOnLong(w);
             // Peer 6 at 7500 has a signal of 0.25 and goes on being heard, so the hiss is not
             // stopped but raised to 0.30625, and 6 is unmuted again before 5 is muted.
             w.peerCommand(from(6, 7500, report(kLong, 10000)));
         },
         talkStops,
         {endBeepOnLong[0], endBeepOnLong[1], endBeepOnLong[2], "DSP#3.release()", "hostUnmuteClients(1, [6])",
          "Channel#2.setVolume(0.30625)", "hostMuteClients(1, [5])"}},
    };
    for (const GoneCase& c : cases) {
        SCOPED_TRACE(c.name);
        PluginWorld world;
        tuneIn(world, {5, 6});
        c.setUp(world);
        world.takeTimeline();

        c.leave(world);
        EXPECT_EQ(radioView(world), c.view);
        EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().count(5), 0u);
        EXPECT_EQ(RadioInspector(shortSet(world)).heardPeers().count(5), 0u);
    }
}

// A range of 0 cannot be divided by, so the signal is set to -1 whatever the distance, even for a
// peer standing at the listener's side. A range too large to read ends the same way.
TEST(RadioReception, ARangeOfZeroPutsThePeerOutOfReach) {
    const MixStep cases[] = {
        {"start with range 0", from(5, 0, start(kLong, 0)), {}},
        {"report with range 0", from(5, 0, report(kLong, 0)), {}},
        {"start with a range too large to read", from(5, 0, "|KX::startTransmit{77,99999999999}"), {}},
        {"start with range 0 from afar", from(5, 5000, start(kLong, 0)), {}},
    };
    for (const MixStep& c : cases) {
        SCOPED_TRACE(c.what);
        PluginWorld world;
        tuneIn(world, {5});

        world.peerCommand(c.command);
        EXPECT_EQ(world.takeAudioCalls(), Calls{}) << "no beep, no hiss";
        EXPECT_TRUE(world.client.muted(5));
        ASSERT_EQ(RadioInspector(longSet(world)).heardPeers().count(5), 1u) << "still heard";
        EXPECT_EQ(RadioInspector(longSet(world)).heardPeers().at(5).volume, -1.0f);
        // At distance 0 the listener's own placement unmutes the peer, so only the last request
        // tells whether the radio's mute had the final word.
        EXPECT_EQ(callsWith(world.takeTimeline(), {"hostMuteClients(", "hostUnmuteClients("}).back(),
                  "hostMuteClients(1, [5])");
    }
}

// Put into 1 - distance / range, a negative range would make a far peer loud: 5000 over -2000
// gives 3.5. It has to count as out of reach instead, for a start and for a report alike.
TEST(RadioReception, ANegativeRangeIsOutOfReachToo) {
    // The wire carries no sign; a negative range reaches the radio only from inside.
    PluginWorld world;
    tuneIn(world, {5});
    // The calls below go straight to the radio and carry no position, so the peer is placed by a
    // command first.
    world.peerCommand(from(5, 5000));
    world.takeTimeline();

    longSet(world).peerStartTransmit(5, -2000);
    EXPECT_EQ(radioView(world), Calls{"hostMuteClients(1, [5])"});
    longSet(world).peerFrequency(5, -10000);
    EXPECT_EQ(radioView(world), Calls{"hostMuteClients(1, [5])"});
}

}  // namespace
