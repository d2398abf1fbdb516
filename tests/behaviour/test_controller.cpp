// The controller: idle until game data flows, the Self while it does, the idle timer, the
// restoration of every voice when going idle, and the routing of talk and voice-channel
// events.

#include "first_record_calls.h"
#include "interface_facts.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin_exports.h"
#include "plugin_world.h"
#include "radio/radio_inspector.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The 1 before the colon is the sender's own client id, so this text fits just the tests in which
// the own id is 1.
const char kStopTalk[] = "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)";

// The Self going while connected: stop message, then back to Lobby (1).
const Calls kSelfLeaves = {
    "hostConnectionStatus(1)", "hostOwnClientId(1)", kStopTalk, "hostOwnClientId(1)", "hostMoveClient(1, 1, 1, \"\")",
};

class Controller : public ::testing::Test {
protected:
    Controller() { world.client.setPreprocessor("vad", "false"); }

    // Valid while a Self exists, that is after a record and before going idle; at other times
    // localPlayer returns null and must not be dereferenced.
    const Self& self() const { return *world.plugin()->localPlayer(); }

    PluginWorld world;
};

TEST_F(Controller, IdleControllerIgnoresTalkVoiceAndPeerEvents) {
    struct Event {
        const char* name;
        std::function<void(PluginWorld&)> deliver;
        Calls calls;  // the entry point's own queries, made before the controller is asked
    };
    FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);
    const std::vector<Event> events = {
        {"own talk starts", [](PluginWorld& w) { w.talk(PluginWorld::kOwnId, true); }, {}},
        {"own talk stops", [](PluginWorld& w) { w.talk(PluginWorld::kOwnId, false); }, {}},
        {"stranger starts talking", [](PluginWorld& w) { w.talk(5, true); }, {}},
        {"peer stops talking", [](PluginWorld& w) { w.talk(5, false); }, {}},
        {"voice channel created", [voice](PluginWorld& w) { w.voiceChannelCreated(5, voice); }, {}},
        {"peer command", [](PluginWorld& w) { w.peerCommand("5:KX::position{3;4;0;0}|KX::startTransmit{0,2000}"); },
         acceptedCommandCalls(5)},
        {"stop-talk command", [](PluginWorld& w) { w.peerCommand("5:KX::stopTalk{}"); }, acceptedCommandCalls(5)},
    };
    world.addPeer(5);
    for (const char* phase : {"before the first record", "after the idle timer fired"}) {
        if (std::string(phase) == "after the idle timer fired") {
            world.activate();
            world.fireIdleTimer();
            ASSERT_TRUE(world.plugin()->isIdle());
        }
        world.takeCalls();
        world.takeAudioCalls();
        world.client.clearSent();
        for (const Event& event : events) {
            SCOPED_TRACE(std::string(phase) + ": " + event.name);
            event.deliver(world);
            EXPECT_EQ(world.takeCalls(), event.calls);
            EXPECT_EQ(world.takeAudioCalls(), Calls{});
            EXPECT_TRUE(world.plugin()->isIdle());
        }
        EXPECT_TRUE(world.client.sent().empty());
        EXPECT_TRUE(sim::audio().channel(voice)->effects.empty());
    }
}

TEST_F(Controller, FirstRecordCreatesSelfAndMovesIntoTheGameChannel) {
    EXPECT_TRUE(world.plugin()->isIdle());
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
    EXPECT_EQ(PluginDriver::idleRemainingMs(*world.plugin()), -1) << "the timer runs only while active";

    world.record(RecordFields{});
    EXPECT_EQ(world.takeCalls(), kFirstRecordCalls);
    EXPECT_FALSE(world.plugin()->isIdle());
    EXPECT_NE(world.plugin()->localPlayer(), nullptr);
    EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), world.gameChannel);
    EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), 0);

    // Further records use the same Self: no second move.
    world.record(RecordFields{1, 1, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(world.client.callsTo("hostMoveClient").size(), 0u);
}

TEST_F(Controller, EveryRecordRestartsTheIdleTimer) {
    world.record(RecordFields{});
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const int before = PluginDriver::idleRemainingMs(*world.plugin());
    ASSERT_GT(before, 0);
    ASSERT_LE(before, Plugin::kIdleTimeoutMs);

    world.record(RecordFields{5, 5, 0, 0, 0, 0, 0, 0});
    EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), before);

    std::this_thread::sleep_for(std::chrono::milliseconds(40));
    const int later = PluginDriver::idleRemainingMs(*world.plugin());
    world.record(RecordFields{5, 5, 0, 0, 0, 0, 0, 0});  // the same record counts as well
    EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), later);
}

// Waits the real ten seconds: the one test that proves the timer itself fires.
TEST_F(Controller, RealTimeIdleTimerFiresAfterTheLastRecord) {
    world.record(RecordFields{});
    world.takeCalls();
    // The limit is twice the timeout, which leaves room for a slow machine; the wait ends as soon
    // as the controller is idle.
    ASSERT_TRUE(runEventLoopUntil([this] { return world.plugin()->isIdle(); }, 20000));
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
    EXPECT_EQ(world.takeCalls(), kGoingIdleCalls);
}

TEST_F(Controller, RealTimeRecordsEveryFourSecondsKeepItActive) {
    world.record(RecordFields{});
    for (int i = 1; i <= 2; ++i) {
        runEventLoopFor(4000);
        ASSERT_FALSE(world.plugin()->isIdle()) << "after " << 4 * i << " s";
        world.record(RecordFields{static_cast<float>(i), 0, 0, 0, 0, 0, 0, 0});
    }
    runEventLoopFor(4000);
    // Twelve seconds after the first record, four after the last.
    EXPECT_FALSE(world.plugin()->isIdle());
    EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), 0);
}

TEST_F(Controller, GoingIdleUnmutesAndCentresEveryClientAndFreesTheList) {
    world.activate();
    world.addPeer(5);
    world.addPeer(9, world.lobby);  // never muted or placed by the plugin
    world.addPeer(7);
    world.talk(5, true);  // a talker without a position is muted
    world.peerCommand("7:KX::position{3;4;0;0}");
    ASSERT_TRUE(world.client.muted(5));
    ASSERT_TRUE(world.client.placed(7));
    world.takeCalls();

    world.fireIdleTimer();
    EXPECT_TRUE(world.plugin()->isIdle());
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
    EXPECT_EQ(PluginDriver::idleRemainingMs(*world.plugin()), -1);
    EXPECT_EQ(world.takeCalls(), joined({kSelfLeaves,
                                         {
                                             "hostConnectionStatus(1)",
                                             "hostListClients(1)",
                                             "hostUnmuteClients(1, [1, 5, 9, 7])",
                                             "hostSet3DPosition(1, 1, (0, 0, 0))",
                                             "hostSet3DPosition(1, 5, (0, 0, 0))",
                                             "hostSet3DPosition(1, 9, (0, 0, 0))",
                                             "hostSet3DPosition(1, 7, (0, 0, 0))",
                                             "hostFree(clients)",
                                         }}));
    for (ClientId client : {1, 5, 9, 7}) {
        SCOPED_TRACE(client);
        EXPECT_FALSE(world.client.muted(client));
        const Vector3 p = world.client.position(client);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    EXPECT_EQ(world.client.liveAllocations(), 0u);
    EXPECT_EQ(sim::audio().liveSounds(), 0);
    EXPECT_EQ(sim::audio().liveDsps(), 0);
}

TEST_F(Controller, GoingIdleTwiceDoesTheWorkOnce) {
    world.activate();
    world.fireIdleTimer();
    // Taking the calls here also empties the list, so the next check sees just the second firing.
    // An idle controller then does not even ask for the connection status.
    EXPECT_EQ(world.takeCalls().size(), kGoingIdleCalls.size());
    world.fireIdleTimer();
    EXPECT_EQ(world.takeCalls(), Calls{});
}

// The Self and its sounds are released whatever the status, but the stop message, the move and the
// restoring of the voices need status 2 or higher. Each of the two parts asks for itself, hence
// two queries when disconnected.
TEST_F(Controller, GoingIdleDoesHostWorkOnlyWhileConnected) {
    struct Case {
        int status;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {0, {"hostConnectionStatus(1)", "hostConnectionStatus(1)"}},
        {1, {"hostConnectionStatus(1)", "hostConnectionStatus(1)"}},
        {2, kGoingIdleCalls},
        {3, kGoingIdleCalls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        // One world serves all the cases, so each starts connected again; the status under test is
        // set after the game has begun.
        world.client.setStatus(1, 4);
        world.activate();
        world.client.setStatus(1, c.status);
        world.fireIdleTimer();
        EXPECT_EQ(world.takeCalls(), c.calls);
        EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
        EXPECT_EQ(sim::audio().liveSounds(), 0);
        // Back into Lobby for the next case.
        world.client.addClient(PluginWorld::kOwnId, world.lobby);
    }
    world.client.setStatus(1, 4);
}

TEST_F(Controller, FailedStatusQueryStopsGoingIdle) {
    world.activate();
    // Without a count the failure lasts until clearFailures, so it meets both status queries of
    // going idle.
    world.client.failSlot("hostConnectionStatus", 5);
    world.fireIdleTimer();
    world.client.clearFailures();
    // A failed query is treated like a missing connection: nothing is sent, moved or listed. The
    // prefixes show who asked, first the Self and then the plugin, and each logs its own failure.
    EXPECT_EQ(maskLogLines(world.takeCalls()), (Calls{
                                                   "hostConnectionStatus(1)",
                                                   "hostLog(\"self:# TS3 function return 5\", 1, \"\", 0)",
                                                   "hostConnectionStatus(1)",
                                                   "hostLog(\"plugin:# TS3 function return 5\", 1, \"\", 0)",
                                               }));
    EXPECT_TRUE(world.plugin()->isIdle());
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
}

// Without a list there is nobody to unmute or place and nothing to free, so the work ends after
// the log line. The Self has left before that and is not affected.
TEST_F(Controller, FailedClientListStopsGoingIdle) {
    world.activate();
    world.client.failSlot("hostListClients", 5, 1);
    world.fireIdleTimer();
    EXPECT_EQ(maskLogLines(world.takeCalls()), joined({kSelfLeaves,
                                                       {"hostConnectionStatus(1)", "hostListClients(1)",
                                                        "hostLog(\"plugin:# TS3 function return 5\", 1, \"\", 0)"}}));
    EXPECT_EQ(world.client.liveAllocations(), 0u);
}

// Restoring is done as far as possible: a failed unmute does not prevent the placements, one
// failed placement does not stop the others, and the list is freed at the end.
TEST_F(Controller, FailedUnmuteAndPlacementAreLoggedAndTheWorkGoesOn) {
    world.activate();
    world.addPeer(5);
    world.addPeer(9);
    world.takeCalls();
    world.client.failSlot("hostUnmuteClients", 6, 1);
    // The count of 1 limits the failure to client 1, so clients 5 and 9 show that the loop goes
    // on.
    world.client.failSlot("hostSet3DPosition", 7, 1);
    world.fireIdleTimer();
    EXPECT_EQ(maskLogLines(world.takeCalls()), joined({kSelfLeaves,
                                                       {
                                                           "hostConnectionStatus(1)",
                                                           "hostListClients(1)",
                                                           "hostUnmuteClients(1, [1, 5, 9])",
                                                           "hostLog(\"plugin:# TS3 function return 6\", 1, \"\", 0)",
                                                           "hostSet3DPosition(1, 1, (0, 0, 0))",
                                                           "hostLog(\"plugin:# TS3 function return 7\", 1, \"\", 0)",
                                                           "hostSet3DPosition(1, 5, (0, 0, 0))",
                                                           "hostSet3DPosition(1, 9, (0, 0, 0))",
                                                           "hostFree(clients)",
                                                       }}));
    EXPECT_EQ(world.client.liveAllocations(), 0u);
}

// The connection is gone: no word to the server, but a keyed radio hands the user's
// microphone settings back, which outlive the connection.
TEST_F(Controller, PluginDestroyedWhileDisconnectedReleasesSelfWithoutServerWork) {
    for (int status : {0, 1}) {
        for (int transmitState : {0, 1}) {  // also with the short-range radio keyed
            SCOPED_TRACE("status " + std::to_string(status) + ", transmit state " + std::to_string(transmitState));
            world.client.setStatus(1, 4);
            // The round before destroyed the plugin, so a connection event has to create it again
            // before a game can start.
            world.connectStatus(4);
            // The last field is the transmit state: 1 keys the short-range radio, 0 neither.
            world.activate(RecordFields{0, 0, 0, 0, 45, 32, 1, transmitState});
            if (!kApi26) {
                ASSERT_EQ(sim::audio().liveSounds(), 3) << "the beeps of both radios";
                ASSERT_EQ(sim::audio().liveDsps(), 2) << "the noise of both radios";
            }
            // The event below carries status 0 in every round, while the client answers 0 or 1
            // when asked. The plugin must go by either answer as disconnected.
            world.client.setStatus(1, status);
            ts3plugin_onConnectStatusChangeEvent(1, 0, 0);
            EXPECT_EQ(world.plugin(), nullptr);
            const Calls released = {"hostConnectionStatus(1)", "hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)"};
            // The own settings are written and flushed just for a keyed radio; otherwise the
            // status query is the only call.
            EXPECT_EQ(world.takeCalls(), transmitState == 0 ? Calls{"hostConnectionStatus(1)"} : released);
            EXPECT_EQ(sim::audio().liveSounds(), 0) << "the radios went with their Self";
            EXPECT_EQ(sim::audio().liveDsps(), 0);
            EXPECT_TRUE(sim::audio().playingChannels().empty());
            EXPECT_EQ(world.client.liveAllocations(), 0u);
            // With no move back the user is still in the game channel, and the next round has to
            // start from Lobby.
            world.client.addClient(PluginWorld::kOwnId, world.lobby);
        }
    }
    world.client.setStatus(1, 4);
}

// The plugin goes on the event of another connection too, but it first asks for the status of
// ours. As that is still up, the whole work of going idle follows the extra query.
TEST_F(Controller, PluginDestroyedWhileConnectedGoesIdleFirst) {
    world.activate();
    world.connectStatus(0, 2);  // another connection closed: ours is still up
    EXPECT_EQ(world.plugin(), nullptr);
    EXPECT_EQ(world.takeCalls(), joined({{"hostConnectionStatus(1)"}, kGoingIdleCalls}));
}

TEST_F(Controller, TalkOfPeersMutesStrangersAndDropsThoseWhoStop) {
    world.activate();
    world.addPeer(5);
    world.peerCommand("5:KX::position{3;4;0;0}");
    world.takeCalls();

    // Every talk event starts by asking for the own id, to tell the user's own talk from a peer's.
    // Peer 5 has sent a position, so nothing else is done.
    world.talk(5, true);  // known: left as its position message placed it
    EXPECT_EQ(world.takeCalls(), Calls{"hostOwnClientId(1)"});
    world.talk(9, true);  // no position yet: muted
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostMuteClients(1, [9])"}));
    world.talk(5, false);  // muted and forgotten
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostMuteClients(1, [5])"}));
    // The stop above dropped the stored position, so 5 now counts as a stranger and is muted until
    // it sends a new one.
    world.talk(5, true);
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostMuteClients(1, [5])"}));
    EXPECT_TRUE(world.client.sent().empty());
}

TEST_F(Controller, OwnTalkIsBroadcastAndNeverMuted) {
    // The first three fields and the seventh return in the position message as 52.5;-7.25;3;1.
    world.activate(RecordFields{52.5f, -7.25f, 3, 0, 0, 0, 1, 0});
    world.addPeer(5);
    world.peerCommand("5:KX::position{3;4;0;0}");
    world.takeCalls();

    world.talk(PluginWorld::kOwnId, true);
    // The own id is asked for twice, once to recognise the own talk and once to put the sender
    // into the message.
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostOwnClientId(1)",
                                        "hostSendCommand(1, cmd-17, \"1:KX::position{52.5;-7.25;3;1}\", 0, null)"}));
    world.talk(PluginWorld::kOwnId, false);
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostOwnClientId(1)", kStopTalk}));

    // The client now answers 5 as the own id, a client whose position the Self knows.
    world.client.ownId = 5;
    // The comparison with the own id comes before the look at known peers: 5 is broadcast as the
    // speaker, with 5 as sender, although its position is stored as a peer's.
    world.talk(5, true);
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostOwnClientId(1)",
                                        "hostSendCommand(1, cmd-17, \"5:KX::position{52.5;-7.25;3;1}\", 0, null)"}));
    EXPECT_TRUE(world.client.callsTo("hostMuteClients").empty());
    // Put back so that the teardown runs with the usual own id.
    world.client.ownId = PluginWorld::kOwnId;
}

TEST_F(Controller, VoiceChannelGoesToTheRadioThatHearsTheSpeaker) {
    VALDRA_INTERFACE_8_ONLY("voice channels are interface 8's");
    enum class Heard { Short, Long, Nobody };
    struct Case {
        const char* name;
        const char* command;
        int transmitStateAfter;
        Heard expected;
    };
    const std::vector<Case> cases = {
        {"short-range frequency", "5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}", 0, Heard::Short},
        {"long-range frequency", "5:KX::position{0;10;0;1}|KX::startTransmit{32,10000}", 0, Heard::Long},
        {"heard on both: short-range asked first",
         "5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}|KX::freq{32,10000}", 0, Heard::Short},
        {"keyed long-range radio hears nobody, short-range does",
         "5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}|KX::freq{32,10000}", 2, Heard::Short},
        {"keyed short-range radio hears nobody, long-range does",
         "5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}|KX::freq{32,10000}", 1, Heard::Long},
        {"keyed radio hears nobody", "5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}", 1, Heard::Nobody},
        {"frequency of neither radio", "5:KX::position{0;10;0;1}|KX::startTransmit{99,2000}", 0, Heard::Nobody},
        {"no radio message", "5:KX::position{0;10;0;1}", 0, Heard::Nobody},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.activate(RecordFields{0, 0, 0, 0, 45, 32, 1, 0});
        world.addPeer(5);
        world.addPeer(6);
        world.peerCommand(c.command);
        world.record(RecordFields{0, 0, 0, 0, 45, 32, 1, c.transmitStateAfter});
        FMOD::Channel* voice = sim::audio().createVoiceChannel(world.audioSystem);
        FMOD::Channel* otherVoice = sim::audio().createVoiceChannel(world.audioSystem);

        world.voiceChannelCreated(5, voice);
        world.voiceChannelCreated(6, otherVoice);  // nobody sends on 6's behalf
        const auto channelIn = [](const Radio& radio) -> VoiceChannelHandle {
            const ReceiverTable& heard = RadioInspector(radio).heardPeers();
            const auto found = heard.find(5);
            return found == heard.end() ? nullptr : found->second.audioChannel;
        };
        EXPECT_EQ(channelIn(self().shortRange()), c.expected == Heard::Short ? voice : nullptr);
        EXPECT_EQ(channelIn(self().longRange()), c.expected == Heard::Long ? voice : nullptr);
        EXPECT_EQ(sim::audio().channel(voice)->effects.size(), c.expected == Heard::Nobody ? 0u : 1u);
        EXPECT_TRUE(sim::audio().channel(otherVoice)->effects.empty());

        world.fireIdleTimer();
        world.client.addClient(PluginWorld::kOwnId, world.lobby);
    }
}

}  // namespace
