// The plugin's face to the voice client: initialisation, the connect-status events that
// create and destroy the controller, the event filter, talk routing, the splitting of peer
// commands, shutdown and the command id.

#include "first_record_calls.h"
#include "interface_facts.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin/plugin_instance.h"
#include "plugin_exports.h"
#include "plugin_world.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The world of the fixture with "vad" readable, so that building the radios logs nothing.
class EntryPoints : public ::testing::Test {
protected:
    EntryPoints() { world.client.setPreprocessor("vad", "false"); }

    PluginWorld world;
};

TEST_F(EntryPoints, InitCreatesThePluginOnlyOnAnEstablishedCurrentConnection) {
    struct Case {
        const char* name;
        ConnectionId current;
        int status;
        bool statusQueryFails;
        bool pluginExpected;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {"no current connection", 0, 4, false, false, {"hostCurrentConnection()"}},
        {"disconnected", 1, 0, false, false, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
        {"connecting", 1, 1, false, false, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
        {"connected", 1, 2, false, false, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
        {"establishing", 1, 3, false, false, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
        {"established", 1, 4, false, true, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
        // The status query of initialisation is not examined: no log line, and no status 4.
        {"status query fails", 1, 4, true, false, {"hostCurrentConnection()", "hostConnectionStatus(1)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ts3plugin_shutdown();
        world.client.currentConnection = c.current;
        world.client.setStatus(1, c.status);
        if (c.statusQueryFails) {
            world.client.failSlot("hostConnectionStatus", 5, 1);
        }
        world.takeCalls();

        EXPECT_EQ(ts3plugin_init(), 0);
        EXPECT_EQ(world.takeCalls(), joined({kInitQueries, c.calls}));
        EXPECT_EQ(world.plugin() != nullptr, c.pluginExpected);

        // Without a controller after initialisation, the first status-4 event creates one.
        world.connectStatus(4);
        EXPECT_NE(world.plugin(), nullptr);
        EXPECT_EQ(world.takeCalls(), Calls{}) << "a new controller asks the client nothing";
    }
    ts3plugin_shutdown();
    world.client.currentConnection = 1;
    ts3plugin_init();
}

TEST_F(EntryPoints, SecondStatus4EventKeepsTheOnePlugin) {
    Plugin* first = world.plugin();
    world.connectStatus(4);
    EXPECT_EQ(world.plugin(), first);
    EXPECT_EQ(world.takeCalls(), Calls{});

    // One controller watches the clipboard: one status query, one Self, one move.
    world.record(RecordFields{});
    EXPECT_EQ(world.takeCalls(), kFirstRecordCalls);
}

TEST_F(EntryPoints, Status0OfAnyConnectionDestroysThePlugin) {
    world.connectStatus(0, 2);  // another server connection closed; ours is still established
    EXPECT_EQ(world.plugin(), nullptr);
    // The idle controller goes without work of its own.
    EXPECT_EQ(world.takeCalls(), Calls{"hostConnectionStatus(1)"});

    world.record(RecordFields{});
    EXPECT_EQ(world.takeCalls(), Calls{}) << "no controller, nobody reads the clipboard";

    world.connectStatus(4);
    ASSERT_NE(world.plugin(), nullptr);
    world.record(RecordFields{1, 2, 3, 0, 0, 0, 0, 0});
    EXPECT_EQ(world.takeCalls(), kFirstRecordCalls) << "a fresh controller starts idle again";
}

TEST_F(EntryPoints, Status1To3ChangeNothing) {
    world.activate();
    Plugin* plugin = world.plugin();
    for (int status : {1, 2, 3}) {
        SCOPED_TRACE(status);
        ts3plugin_onConnectStatusChangeEvent(1, status, 0);
        EXPECT_EQ(world.plugin(), plugin);
        EXPECT_FALSE(plugin->isIdle());
        EXPECT_EQ(world.takeCalls(), Calls{});
    }
}

TEST_F(EntryPoints, StatusEventsWithoutPluginChangeNothingBut4) {
    world.connectStatus(0);
    world.takeCalls();
    for (int status : {0, 1, 2, 3, 0}) {
        SCOPED_TRACE(status);
        ts3plugin_onConnectStatusChangeEvent(1, status, 0);
        EXPECT_EQ(world.plugin(), nullptr);
        EXPECT_EQ(world.takeCalls(), Calls{});
    }
    ts3plugin_onConnectStatusChangeEvent(1, 4, 0);
    EXPECT_NE(world.plugin(), nullptr);
}

// Each case builds its own world: the fixture's would be a second one.
TEST(EntryPointFilter, EventsOfOtherConnectionsOrWithoutPluginHaveNoEffect) {
    struct Event {
        const char* name;
        std::function<void(PluginWorld&, ConnectionId)> deliver;
        bool voiceChannel = false;  // an event only interface 8 has
    };
    FMOD::Channel* voice = nullptr;
    const std::vector<Event> events = {
        {"talk of a stranger starts", [](PluginWorld& w, ConnectionId c) { w.talk(9, true, c); }},
        {"talk of a peer stops", [](PluginWorld& w, ConnectionId c) { w.talk(5, false, c); }},
        {"own talk starts", [](PluginWorld& w, ConnectionId c) { w.talk(PluginWorld::kOwnId, true, c); }},
        {"voice channel of a heard peer",
         [&voice](PluginWorld& w, ConnectionId c) { w.voiceChannelCreated(5, voice, c); }, true},
        {"peer command", [](PluginWorld& w, ConnectionId c) { w.peerCommand("5:KX::stopTalk{}", c); }},
    };
    enum class Condition { OtherConnection, PreviousConnection, NoPlugin };
    const std::vector<std::pair<const char*, Condition>> conditions = {
        {"event of another connection", Condition::OtherConnection},
        {"event of the connection before a switch", Condition::PreviousConnection},
        {"event without a controller", Condition::NoPlugin},
    };
    for (const Event& event : events) {
        for (const auto& condition : conditions) {
            SCOPED_TRACE(std::string(event.name) + ", " + condition.first);
            PluginWorld w;
            w.client.setPreprocessor("vad", "false");
            w.record(RecordFields{0, 0, 0, 0, 45, 32, 1, 0});
            w.addPeer(5);
            w.peerCommand("5:KX::position{0;10;0;1}|KX::startTransmit{45,2000}");
            voice = sim::audio().createVoiceChannel(w.audioSystem);
            ConnectionId eventConnection = PluginWorld::kConnection;
            switch (condition.second) {
                case Condition::OtherConnection:
                    eventConnection = 2;
                    break;
                case Condition::PreviousConnection:
                    ts3plugin_currentServerConnectionChanged(2);
                    break;
                case Condition::NoPlugin:
                    w.connectStatus(0);
                    break;
            }
            w.takeCalls();
            w.takeAudioCalls();
            w.client.clearSent();

            event.deliver(w, eventConnection);
            EXPECT_EQ(w.takeCalls(), Calls{});
            EXPECT_EQ(w.takeAudioCalls(), Calls{});
            EXPECT_TRUE(sim::audio().channel(voice)->effects.empty());

            if (condition.second == Condition::OtherConnection && !(kApi26 && event.voiceChannel)) {
                event.deliver(w, PluginWorld::kConnection);
                EXPECT_FALSE(w.takeCalls().empty() && w.takeAudioCalls().empty())
                    << "the same event of the current connection is acted on";
            }
            ts3plugin_currentServerConnectionChanged(PluginWorld::kConnection);
        }
    }
}

TEST_F(EntryPoints, SwitchedConnectionIsServedFromThenOn) {
    world.activate();
    ts3plugin_currentServerConnectionChanged(2);
    EXPECT_EQ(world.takeCalls(), Calls{});
    world.talk(9, true, 1);
    EXPECT_EQ(world.takeCalls(), Calls{});
    world.talk(9, true, 2);
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(2)", "hostMuteClients(2, [9])"}));
    ts3plugin_currentServerConnectionChanged(1);
}

TEST_F(EntryPoints, TalkStatus1StartsAndEveryOtherStatusStops) {
    world.activate();
    world.addPeer(5);
    for (int status : {0, 2, 3, -1, 100}) {
        SCOPED_TRACE(status);
        // The own client: its talk state travels in the broadcast.
        ts3plugin_onTalkStatusChangeEvent(1, 1, 0, PluginWorld::kOwnId);
        EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostOwnClientId(1)",
                                            "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}\", 0, null)"}));
        ts3plugin_onTalkStatusChangeEvent(1, status, 0, PluginWorld::kOwnId);
        EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostOwnClientId(1)",
                                            "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}));

        // A peer with a known position: starting leaves it placed, stopping drops it.
        world.peerCommand("5:KX::position{3;4;0;0}");
        world.takeCalls();
        ts3plugin_onTalkStatusChangeEvent(1, 1, 1, 5);
        EXPECT_EQ(world.takeCalls(), Calls{"hostOwnClientId(1)"});
        ts3plugin_onTalkStatusChangeEvent(1, status, 0, 5);
        EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostMuteClients(1, [5])"}));
    }
}

// What reaches onPeerCommand shows in the host calls: a payload with a position places the
// sender, one without drops (mutes) it; the sender's id names the client in both.
TEST_F(EntryPoints, PluginCommandIsSplitAtTheLeftmostDigitsAndColon) {
    world.activate();
    for (ClientId peer : {12, 7, 2, 65535}) {
        world.addPeer(peer);
    }
    world.takeCalls();

    const auto dropped = [](const std::string& id) {
        return joined({acceptedCommandCalls(std::stoi(id)), {"hostMuteClients(1, [" + id + "])"}});
    };
    const auto placed = [](const std::string& id) {
        return joined(
            {acceptedCommandCalls(std::stoi(id)),
             {"hostUnmuteClients(1, [" + id + "])", "hostSet3DPosition(1, " + id + ", (8.57143, 11.4286, 0))"}});
    };
    // A sender id that does not fit reads as client 0, which no server has: the channel check
    // finds no channel for it, and the client that really sent it is another.
    const Calls nobody = kApi26 ? Calls{} : Calls{"hostOwnClientId(1)", "hostChannelOfClient(1, 0)"};
    struct Case {
        std::string text;
        Calls calls;
    };
    const std::vector<Case> cases = {
        {"12:KX::position{3;4;0;0}", placed("12")},
        {"12:abc", dropped("12")},
        {"x12:abc", dropped("12")},
        {"007:abc", dropped("7")},
        {"1a2:abc", dropped("2")},
        {"12:", dropped("12")},
        {"12:7:abc", dropped("12")},
        {"12:a:KX::position{3;4;0;0}", placed("12")},
        {"12:KX::stopTalk{}\nKX::position{3;4;0;0}", placed("12")},
        {"x 12:KX::position{3;4;0;0}\n", placed("12")},
        {"65535:abc", dropped("65535")},
        {"65536:abc", nobody},
        {"70000:KX::position{3;4;0;0}", nobody},
        {"99999999999999999999:abc", nobody},
        {"abc", {}},
        {"12", {}},
        {"", {}},
        {":abc", {}},
        {"x:12", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        world.peerCommand(c.text);
        EXPECT_EQ(world.takeCalls(), c.calls);
    }
    EXPECT_TRUE(world.logMessages().empty());
}

TEST_F(EntryPoints, OwnCommandsComingBackAreDropped) {
    world.activate();
    world.takeCalls();
    struct Case {
        ClientId own;
        const char* text;
    };
    for (const Case& c : {Case{1, "1:KX::position{3;4;0;0}"}, Case{1, "0001:abc"}, Case{0, "70000:abc"},
                          Case{0, "0:KX::position{3;4;0;0}"}}) {
        SCOPED_TRACE(c.text);
        world.client.ownId = c.own;
        world.peerCommand(c.text);
        // Interface 26 knows the real sender of the id that did not fit: not the own client.
        const bool namedSenderDiffers = kApi26 && leadingId(c.text) == 65535;
        EXPECT_EQ(world.takeCalls(), namedSenderDiffers ? Calls{} : Calls{"hostOwnClientId(1)"});
    }
    world.client.ownId = PluginWorld::kOwnId;
}

TEST_F(EntryPoints, SenderOutsideTheOwnChannelIsDroppedWithoutLog) {
    VALDRA_INTERFACE_8_ONLY("interface 26 names the sender instead");
    world.activate();
    world.addPeer(5, world.lobby);
    world.takeCalls();

    world.peerCommand("5:KX::position{3;4;0;0}");
    EXPECT_EQ(world.takeCalls(),
              (Calls{"hostOwnClientId(1)", "hostChannelOfClient(1, 5)", "hostChannelOfClient(1, 1)"}));
    world.peerCommand("6:KX::position{3;4;0;0}");  // a client the voice client does not know
    EXPECT_EQ(world.takeCalls(), (Calls{"hostOwnClientId(1)", "hostChannelOfClient(1, 6)"}));
    EXPECT_TRUE(world.logMessages().empty());
}

// The own id reads as 0 after the failed query, and no client 0 sits anywhere: the channel
// check cannot place the own client, and the command goes no further.
TEST_F(EntryPoints, FailedOwnIdQueryIsLoggedAndTheCommandIsDropped) {
    world.activate();
    world.addPeer(12);
    world.takeCalls();
    world.client.failSlot("hostOwnClientId", 5, 1);

    world.peerCommand("12:abc");
    const Calls logged = {"hostOwnClientId(1)", "hostLog(\"ts3plugin:# TS3 function return 5\", 1, \"\", 0)"};
    // Interface 26 needs no channel for the check: the client named the sender.
    EXPECT_EQ(maskLogLines(world.takeCalls()),
              kApi26 ? joined({logged, {"hostMuteClients(1, [12])"}})
                     : joined({logged, {"hostChannelOfClient(1, 12)", "hostChannelOfClient(1, 0)"}}));
}

TEST_F(EntryPoints, ShutdownDestroysThePluginOnceAndReleasesTheCommandId) {
    world.activate();
    ts3plugin_shutdown();
    EXPECT_EQ(world.plugin(), nullptr);
    // The controller asks for the status before it goes idle; the Self asks again.
    EXPECT_EQ(world.takeCalls(), joined({{"hostConnectionStatus(1)"}, kGoingIdleCalls}));
    EXPECT_EQ(sim::audio().liveSounds(), 0);
    EXPECT_EQ(sim::audio().liveDsps(), 0);

    ts3plugin_shutdown();
    EXPECT_EQ(world.takeCalls(), Calls{});

    // Started again without a new command id, the plugin has none to send with.
    ts3plugin_init();
    world.record(RecordFields{});
    ASSERT_FALSE(world.client.sent().empty());
    EXPECT_EQ(world.client.sent().back().commandId, "");
}

TEST_F(EntryPoints, ShutdownWithoutPluginAndCommandIdDoesNothing) {
    world.connectStatus(0);
    ts3plugin_shutdown();
    world.takeCalls();
    ts3plugin_shutdown();
    ts3plugin_shutdown();
    EXPECT_EQ(world.takeCalls(), Calls{});
    EXPECT_EQ(world.plugin(), nullptr);
}

TEST_F(EntryPoints, RegisteredCommandIdIsAPrivateCopy) {
    char commandId[32] = "cmd-42";
    PluginWorld::registerCommandId(commandId);
    std::strcpy(commandId, "overwritten-by-the-client");
    world.record(RecordFields{});
    ASSERT_EQ(world.client.sent().size(), 1u);
    EXPECT_EQ(world.client.sent().back().commandId, "cmd-42");

    // A later id replaces the earlier one, also when it is shorter.
    std::strcpy(commandId, "c9");
    PluginWorld::registerCommandId(commandId);
    commandId[0] = 'X';
    world.talk(PluginWorld::kOwnId, true);
    ASSERT_EQ(world.client.sent().size(), 2u);
    EXPECT_EQ(world.client.sent().back().commandId, "c9");
}

// Every initialisation ends the controller before; a leaked one would still watch the
// clipboard and move the user a second time on the next record.
TEST_F(EntryPoints, SecondInitLeavesOneControllerOnTheClipboard) {
    ts3plugin_init();
    ts3plugin_init();
    world.takeCalls();
    world.record(RecordFields{});
    EXPECT_EQ(world.client.callsTo("hostMoveClient").size(), 1u);
    EXPECT_EQ(world.client.sent().size(), 1u);
}

// Status 2 and above still reach the server: the Self says goodbye and moves back. Below,
// nothing goes to the server.
TEST_F(EntryPoints, ControllerSaysGoodbyeFromStatus2On) {
    for (int status : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(status);
        world.client.setStatus(1, 4);
        world.connectStatus(4);
        world.activate();
        world.client.setStatus(1, status);
        ts3plugin_shutdown();
        const bool goodbye = status >= 2;
        EXPECT_EQ(world.client.sent().size(), goodbye ? 1u : 0u);
        EXPECT_EQ(world.client.callsTo("hostMoveClient").size(), goodbye ? 1u : 0u);
        world.takeCalls();
        world.client.clearSent();
        world.client.addClient(PluginWorld::kOwnId, world.lobby);
        world.installTable();
        PluginWorld::registerCommandId(PluginWorld::kCommandId);
    }
}

#if !defined(VALDRA_API26)
// A table without one of the slots the plugin calls leaves it idle instead of calling null.
TEST_F(EntryPoints, TableWithAHoleLeavesThePluginIdle) {
    const struct {
        const char* name;
        void (*clear)(HostFunctions&);
    } holes[] = {
        {"hostFree", [](HostFunctions& t) { t.hostFree = nullptr; }},
        {"hostLog", [](HostFunctions& t) { t.hostLog = nullptr; }},
        {"hostPlaybackSystem", [](HostFunctions& t) { t.hostPlaybackSystem = nullptr; }},
        {"hostGetPreprocessorValue", [](HostFunctions& t) { t.hostGetPreprocessorValue = nullptr; }},
        {"hostSetPreprocessorValue", [](HostFunctions& t) { t.hostSetPreprocessorValue = nullptr; }},
        {"hostSet3DPosition", [](HostFunctions& t) { t.hostSet3DPosition = nullptr; }},
        {"hostMoveClient", [](HostFunctions& t) { t.hostMoveClient = nullptr; }},
        {"hostMuteClients", [](HostFunctions& t) { t.hostMuteClients = nullptr; }},
        {"hostUnmuteClients", [](HostFunctions& t) { t.hostUnmuteClients = nullptr; }},
        {"hostOwnClientId", [](HostFunctions& t) { t.hostOwnClientId = nullptr; }},
        {"hostGetSelfInt", [](HostFunctions& t) { t.hostGetSelfInt = nullptr; }},
        {"hostSetSelfInt", [](HostFunctions& t) { t.hostSetSelfInt = nullptr; }},
        {"hostFlushSelf", [](HostFunctions& t) { t.hostFlushSelf = nullptr; }},
        {"hostListClients", [](HostFunctions& t) { t.hostListClients = nullptr; }},
        {"hostChannelOfClient", [](HostFunctions& t) { t.hostChannelOfClient = nullptr; }},
        {"hostChannelIdByPath", [](HostFunctions& t) { t.hostChannelIdByPath = nullptr; }},
        {"hostConnectionStatus", [](HostFunctions& t) { t.hostConnectionStatus = nullptr; }},
        {"hostCurrentConnection", [](HostFunctions& t) { t.hostCurrentConnection = nullptr; }},
        {"hostSendCommand", [](HostFunctions& t) { t.hostSendCommand = nullptr; }},
    };
    for (const auto& hole : holes) {
        SCOPED_TRACE(hole.name);
        HostFunctions table = world.client.functions();
        hole.clear(table);
        ts3plugin_setFunctionPointers(table);
        ts3plugin_init();
        EXPECT_EQ(world.plugin(), nullptr);
        world.connectStatus(4);
        EXPECT_EQ(world.plugin(), nullptr);
    }
    ts3plugin_setFunctionPointers(world.client.functions());
    ts3plugin_init();
    EXPECT_NE(world.plugin(), nullptr) << "the whole table again";
}
#endif

// An event the client delivers while the controller is going finds no controller, not half
// of one.
TEST_F(EntryPoints, EventsDuringTheTeardownFindNoController) {
    world.addPeer(5);
    world.activate();
    std::vector<const Plugin*> seen;
    world.client.onSend = [this, &seen](const sim::SentCommand&) {
        seen.push_back(activePlugin());
        ts3plugin_onTalkStatusChangeEvent(1, 1, 0, 5);
        world.peerCommand("5:KX::position{3;4;0;0}");
    };
    ts3plugin_shutdown();
    world.client.onSend = nullptr;
    EXPECT_EQ(seen, std::vector<const Plugin*>{nullptr}) << "the goodbye is sent once, with no controller left";
}

// A user whose microphone sends before the game starts is heard in 3D from the first record.
TEST_F(EntryPoints, OwnClientTalkingAtTheStartIsTakenAsTalking) {
    for (bool talking : {false, true}) {
        SCOPED_TRACE(talking);
        world.client.setOwnTalking(talking);
        world.record(RecordFields{3, 4, 0, 90});
        ASSERT_EQ(world.sentTexts().size(), 1u);
        EXPECT_EQ(world.sentTexts()[0], talking ? "1:KX::position{3;4;0;0}" : "1:KX::stopTalk{}");
        world.fireIdleTimer();
        world.client.clearSent();
    }
}

// Entry points called on another thread hand their work to the main thread, where
// the controller and its timer live; init and shutdown wait for it.
TEST_F(EntryPoints, EventsFromAnotherThreadRunOnTheApplicationThread) {
    world.addPeer(5);
    world.activate();
    std::atomic<bool> done{false};
    std::thread caller([this, &done] {
        ts3plugin_shutdown();
        ts3plugin_init();
        PluginWorld::registerCommandId("cmd-18");
        ts3plugin_onTalkStatusChangeEvent(1, 1, 0, 5);
        world.peerCommand("5:KX::position{3;4;0;0}");
        done = true;
    });
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    caller.join();
    QCoreApplication::processEvents();
    ASSERT_NE(world.plugin(), nullptr);
    world.record(RecordFields{});
    EXPECT_FALSE(world.plugin()->isIdle()) << "the clipboard reaches the new controller";
    // A timer made on another thread would not start from this one.
    EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), 0) << "the controller's timer lives on the main thread";
    EXPECT_EQ(world.client.sent().back().commandId, "cmd-18");
    EXPECT_TRUE(world.client.muted(5) || world.client.placed(5)) << "the command was applied";
}

}  // namespace

namespace {

// Whatever the client throws back into the plugin ends that event's work, and the log says so.
TEST_F(EntryPoints, AnErrorThrownIntoAnEventEndsItsWorkAndIsLogged) {
    world.client.onMove = [](ClientId, ChannelId, const std::string&) -> unsigned int {
        throw std::runtime_error("the move failed hard");
    };
    EXPECT_NO_THROW(world.record(RecordFields{}));
    std::vector<sim::LogLine> errors;
    for (const sim::LogLine& line : world.client.log()) {
        if (line.message.find("the move failed hard") != std::string::npos) {
            errors.push_back(line);
        }
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].message, "Valdra radio: stopped an event's work on an error: the move failed hard");
    EXPECT_EQ(errors[0].severity, 1);

    world.client.onMove = nullptr;
    EXPECT_NO_THROW(world.record(RecordFields{1, 2, 3, 0, 0, 0, 0, 0}));
    EXPECT_NE(world.plugin(), nullptr) << "the plugin goes on with the next event";
}

}  // namespace
