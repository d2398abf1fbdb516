// Every slot the plugin calls, made to fail in turn at the call in question: the failure is
// logged with the line of that call, the work goes on as designed, and nothing crashes or
// leaks (PluginWorld checks the client's memory and the audio ledger at shutdown).
#include "first_record_calls.h"
#include "interposed_host.h"
#include "plugin_world.h"
#include "source_lines.h"

#include "plugin/plugin.h"
#include "plugin/plugin_instance.h"
#include "plugin_exports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The code every injected failure returns. It differs in role from kNoSuchClient, which is the
// client's own answer to a later call made with a bad id, so a case can tell the injected failure
// from its consequences.
const unsigned int kCode = 1537;
// When the plugin fails to learn its own id it goes on with 0, and the client itself refuses calls
// naming client 0. MoveOwnId therefore expects one line with kCode followed by two with this code.
const unsigned int kNoSuchClient = sim::kErrNoSuchClient;

// One error line the step must produce. The test hands these fields to failureLogLine, which
// builds the expected message, so the cases hold the text of a call rather than a line number.
struct ExpectedLog {
    std::string source;
    // Must match the text of the call in the plugin source, so rewording that call means changing
    // the case as well.
    std::string call;  // the text of the failing call in that source
    unsigned int code = kCode;
    // Tells apart calls with the same text in one source: host::flushSelfUpdates() is expected as
    // occurrence 1 when a radio is keyed and as occurrence 2 when it is released.
    int occurrence = 1;
    std::string file = "";  // where the call stands, when not in the source the line names
};

// One row of the table. The setup runs before counting starts, the step runs with the failure
// armed, and the after function runs once the log and calls have been compared.
struct FailureCase {
    std::string name;
    std::function<void(PluginWorld&)> setup;
    std::string slot;
    // Calls made by the setup do not count. GoingIdleStatus uses 2 because going idle asks for the
    // status twice: first before leaving the channel, then before restoring the voices.
    int nth;  // which call of the slot, counted from the step, fails
    std::function<void(PluginWorld&)> step;
    std::vector<ExpectedLog> log;
    // Compared as a whole sequence, so an extra, missing or reordered call fails the case. The
    // failed call is listed too, because it is still recorded.
    std::vector<std::string> calls;  // every host call of the step but hostLog
    // Does nothing by default. It is the place to check state that neither the log nor the call
    // list shows.
    std::function<void(PluginWorld&)> after = [](PluginWorld&) {};
};

// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of FailureCase. It makes a failing case print its name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

// Listener at the origin facing heading 0, short radio on 1, long radio on 2, voice level 0.
RecordFields quiet(int key = 0) {
    // The last field is the key: 1 keys the short-range radio, 0 releases it. The two numbers
    // before the voice level 0 are the radios' frequencies.
    return RecordFields{0, 0, 0, 0, 1, 2, 0, key};
}

// The peers have to share the game channel with the local client, because a command is acted on
// only after the sender's channel and the own channel have been looked up.
void peersInTheGame(PluginWorld& w) {
    w.addPeer(5, w.gameChannel);
    w.addPeer(6, w.gameChannel);
}

// The first record takes the plugin out of idle and moves client 1 from channel 1 to the game
// channel 2. Cases starting here therefore see none of the first record's calls in their step.
void active(PluginWorld& w) {
    peersInTheGame(w);
    w.record(quiet());
}

// Goes active and keys the short-range radio with the same record, so that a following quiet(0) is
// a release.
void keyed(PluginWorld& w) {
    peersInTheGame(w);
    w.record(quiet(1));
}

// The setting has to be changed before the first record, since the radios read it while that
// record is handled. It replaces the "false" the test body sets for every case.
void voiceActivationKeyed(PluginWorld& w) {
    w.client.setPreprocessor("vad", "true");
    keyed(w);
}

// Ten units along x from the listener at the origin. The voice is placed at 2.66667, which is 10
// times 0.266667.
void peerNear(PluginWorld& w) {
    w.peerCommand("5:KX::position{10;0;0;2}");
}

// Two placed peers are needed to show that a failure on the first does not keep the second from
// being placed.
void twoPeersNear(PluginWorld& w) {
    active(w);
    peerNear(w);
    w.peerCommand("6:KX::position{0;10;0;2}");
}

// What the local player does on going idle: check the connection, send the stop message, then move
// client 1 back to its home channel 1. The own id is asked for separately for the message and for
// the move, so either query can fail alone.
const std::vector<std::string> kLeaving = {
    "hostConnectionStatus(1)",
    "hostOwnClientId(1)",
    "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
    "hostOwnClientId(1)",
    "hostMoveClient(1, 1, 1, \"\")",
};
// What the controller does after the player has left: unmute every listed client, centre each
// voice, then free the list. The list belongs to the plugin once the client has returned it, so
// hostFree is expected even when the unmuting or a centring fails. If the listing itself fails
// there is nothing to free.
const std::vector<std::string> kVoicesRestored = {
    "hostConnectionStatus(1)",
    "hostListClients(1)",
    "hostUnmuteClients(1, [1, 5, 6])",
    "hostSet3DPosition(1, 1, (0, 0, 0))",
    "hostSet3DPosition(1, 5, (0, 0, 0))",
    "hostSet3DPosition(1, 6, (0, 0, 0))",
    "hostFree(clients)",
};
// Keying the short-range radio with push-to-talk, and releasing it.
const std::vector<std::string> kKeyingCalls = {
    "hostConnectionStatus(1)", "hostSetSelfInt(1, 10, 0)", "hostFlushSelf(1)", "hostOwnClientId(1)",
    "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}|KX::startTransmit{1,2000}|KX::freq{1,2000}\", 0, null)"};
// Input is switched off again and flushed before the stop is broadcast. With voice activation
// these two calls are replaced by setting vad back to true.
const std::vector<std::string> kReleaseCalls = {
    "hostConnectionStatus(1)", "hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", "hostOwnClientId(1)",
    "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}|KX::stopTransmit{}\", 0, null)"};
// The checks made before a peer's command is used. If a query fails the command is dropped: a
// failed own id still leads to a lookup for client 0, while a failed sender lookup ends the checks
// at once.
const std::vector<std::string> kPeerAccepted = {"hostOwnClientId(1)", "hostChannelOfClient(1, 5)",
                                                "hostChannelOfClient(1, 1)"};

// Meant for setups that stop at peersInTheGame, so that creating the radios and moving channel
// happen inside the counted step.
void firstRecord(PluginWorld& w) {
    w.record(quiet());
}
void goIdle(PluginWorld& w) {
    w.fireIdleTimer();
}

// Drops the calls recorded so far, so that just the moves caused by the idle timer are returned.
// An empty result means the plugin saw no move to undo.
std::vector<std::string> movesWhenGoingIdle(PluginWorld& w) {
    w.takeCalls();
    w.fireIdleTimer();
    return w.client.callsTo("hostMoveClient");
}

// Each entry gives name, setup, slot, nth, step, log, calls and an optional after. Objects in one
// source file are initialized in order of definition, and the entries copy the call lists above
// while this table is built, so those lists must stay above it.
const std::vector<FailureCase> kCases = {
    // The entry points.
    {"InitCurrentConnection",
     [](PluginWorld&) { ts3plugin_shutdown(); },
     "hostCurrentConnection",
     1,
     [](PluginWorld&) { ts3plugin_init(); },
     {},
     {"hostCurrentConnection()"},
     [](PluginWorld&) { EXPECT_EQ(activePlugin(), nullptr); }},
    {"InitStatusIsNotExamined",
     [](PluginWorld&) { ts3plugin_shutdown(); },
     "hostConnectionStatus",
     1,
     [](PluginWorld&) { ts3plugin_init(); },
     {},
     {"hostCurrentConnection()", "hostConnectionStatus(1)"},
     [](PluginWorld& w) {
         EXPECT_EQ(activePlugin(), nullptr);
         // The status could not be read during init, so no plugin was created. A later status
         // event still creates it, which shows that the failed query did not block activation for
         // good.
         w.connectStatus(4);
         EXPECT_NE(activePlugin(), nullptr);
     }},
    {"CommandOwnId",
     active,
     "hostOwnClientId",
     1,
     peerNear,
     {{"ts3plugin", "ownClientId(kSource)", kCode, 1, "client_events"}},
     {"hostOwnClientId(1)", "hostChannelOfClient(1, 5)", "hostChannelOfClient(1, 0)"}},
    {"CommandSenderChannel",
     active,
     "hostChannelOfClient",
     1,
     peerNear,
     {},
     {"hostOwnClientId(1)", "hostChannelOfClient(1, 5)"}},
    {"CommandOwnChannel", active, "hostChannelOfClient", 2, peerNear, {}, kPeerAccepted},

    // The controller.
    {"RecordStatus",
     peersInTheGame,
     "hostConnectionStatus",
     1,
     firstRecord,
     {{"plugin", "connectionStatus(kSource) < kEstablished"}},
     {"hostConnectionStatus(1)"},
     [](PluginWorld& w) { EXPECT_TRUE(w.plugin()->isIdle()); }},
    {"GoingIdleStatus",
     active,
     "hostConnectionStatus",
     2,
     goIdle,
     {{"plugin", "connectionStatus(kSource) < kConnected"}},
     joined({kLeaving, {"hostConnectionStatus(1)"}})},
    {"GoingIdleClientList",
     active,
     "hostListClients",
     1,
     goIdle,
     {{"plugin", "host::listClients(&clients)"}},
     joined({kLeaving, {"hostConnectionStatus(1)", "hostListClients(1)"}})},
    {"GoingIdleUnmute",
     active,
     "hostUnmuteClients",
     1,
     goIdle,
     {{"plugin", "host::unmuteClients(clients)"}},
     joined({kLeaving, kVoicesRestored})},
    {"GoingIdleCentre",
     active,
     "hostSet3DPosition",
     2,
     goIdle,
     {{"plugin", "host::setVoicePosition(*client, centre)"}},
     joined({kLeaving, kVoicesRestored})},
    {"GoingIdleFreeIsNotExamined",
     active,
     "hostFree",
     1,
     goIdle,
     {},
     joined({kLeaving, kVoicesRestored}),
     [](PluginWorld& w) {
         // The refused hostFree leaves exactly the client list allocated. The audio objects are
         // counted separately and must all be gone.
         EXPECT_EQ(w.client.liveAllocations(), 1u) << "the list the client refused to free";
         EXPECT_EQ(sim::audio().liveSounds(w.audioSystem), 0);
         EXPECT_EQ(sim::audio().liveDsps(w.audioSystem), 0);
         // The leftover list is what this case provokes, so the memory check at shutdown would
         // otherwise fail it.
         w.checkCleanShutdown = false;
     }},
    {"OwnTalkStartOwnId",
     active,
     "hostOwnClientId",
     1,
     [](PluginWorld& w) { w.talk(1, true); },
     {{"plugin", "client == ownClientId(kSource)", kCode, 1}},
     {"hostOwnClientId(1)", "hostMuteClients(1, [1])"}},
    {"TalkerWithoutPositionMute",
     active,
     "hostMuteClients",
     1,
     [](PluginWorld& w) { w.talk(5, true); },
     {{"plugin", "host::muteClients(list)"}},
     {"hostOwnClientId(1)", "hostMuteClients(1, [5])"}},
    {"OwnTalkStopOwnId",
     active,
     "hostOwnClientId",
     1,
     [](PluginWorld& w) { w.talk(1, false); },
     {{"plugin", "client == ownClientId(kSource)", kCode, 2}},
     {"hostOwnClientId(1)", "hostMuteClients(1, [1])"}},
    {"ControllerDestroyedStatus",
     active,
     "hostConnectionStatus",
     1,
     [](PluginWorld&) { ts3plugin_shutdown(); },
     {{"plugin", "connectionStatus(kSource) >= kConnected"}},
     {"hostConnectionStatus(1)"},
     [](PluginWorld& w) {
         // The failed status query skips the work that needs a connection, but the sounds and
         // effects must be released regardless.
         EXPECT_EQ(sim::audio().liveSounds(w.audioSystem), 0);
         EXPECT_EQ(sim::audio().liveDsps(w.audioSystem), 0);
     }},

    // The local player: the channel move.
    // No error line, but a hint at information level.
    {"ChannelLookupIsNoError",
     peersInTheGame,
     "hostChannelIdByPath",
     1,
     firstRecord,
     {},
     joined({{"hostConnectionStatus(1)", "hostPlaybackSystem(1)", "hostGetPreprocessorValue(1, vad)", "hostFree(text)",
              "hostPlaybackSystem(1)", "hostGetPreprocessorValue(1, vad)", "hostFree(text)", "hostGetSelfInt(1, 4)",
              "hostChannelIdByPath(1, [PvP_VYN, RT])"},
             {"hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}}),
     [](PluginWorld& w) {
         // The general check compares severity 1 lines alone, so the hint has to be checked here.
         ASSERT_EQ(w.client.log().size(), 1u);
         EXPECT_EQ(w.client.log()[0].severity, 4);
         // Without a game channel the player was not moved, so going idle has no move to undo.
         EXPECT_TRUE(movesWhenGoingIdle(w).empty());
     }},
    // A failed talk query counts as not talking: the first broadcast is a stop-talk.
    {"OwnTalkingQuery",
     peersInTheGame,
     "hostGetSelfInt",
     1,
     firstRecord,
     {{"self", "host::getOwnTalking(&flag)"}},
     kFirstRecordCalls},
    {"MoveOwnId",
     peersInTheGame,
     "hostOwnClientId",
     1,
     firstRecord,
     {{"self", "const ClientId own = ownClientId(kSource);", kCode, 1},
      {"self", "host::getChannelOfClient(own, &homeChannel)", kNoSuchClient},
      {"self", "host::moveClient(own, gameChannel", kNoSuchClient}},
     {"hostConnectionStatus(1)", "hostPlaybackSystem(1)", "hostGetPreprocessorValue(1, vad)", "hostFree(text)",
      "hostPlaybackSystem(1)", "hostGetPreprocessorValue(1, vad)", "hostFree(text)", "hostGetSelfInt(1, 4)",
      "hostChannelIdByPath(1, [PvP_VYN, RT])", "hostOwnClientId(1)", "hostChannelOfClient(1, 0)",
      "hostMoveClient(1, 0, 2, \"7086\")", "hostOwnClientId(1)",
      "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}},
    {"MoveHomeChannel",
     peersInTheGame,
     "hostChannelOfClient",
     1,
     firstRecord,
     {{"self", "host::getChannelOfClient(own, &homeChannel)"}},
     kFirstRecordCalls,
     [](PluginWorld& w) { EXPECT_TRUE(movesWhenGoingIdle(w).empty()) << "no home channel to go back to"; }},
    {"MoveIntoTheGame",
     peersInTheGame,
     "hostMoveClient",
     1,
     firstRecord,
     {{"self", "host::moveClient(own, gameChannel"}},
     kFirstRecordCalls,
     [](PluginWorld& w) {
         // The home channel was read before the failed move, so going idle still asks for a move
         // to channel 1.
         EXPECT_EQ(movesWhenGoingIdle(w), std::vector<std::string>{"hostMoveClient(1, 1, 1, \"\")"});
     }},
    {"LeavingStatus",
     active,
     "hostConnectionStatus",
     1,
     goIdle,
     {{"self", "connectionStatus(kSource) < kConnected"}},
     joined({{"hostConnectionStatus(1)"}, kVoicesRestored})},
    {"LeavingOwnIdForTheStopMessage",
     active,
     "hostOwnClientId",
     1,
     goIdle,
     {{"self", "messages::command(ownClientId(kSource), messages::stopTalkMessage())"}},
     joined(
         {{"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"0:KX::stopTalk{}\", 0, null)",
           "hostOwnClientId(1)", "hostMoveClient(1, 1, 1, \"\")"},
          kVoicesRestored})},
    {"LeavingOwnIdForTheMoveBack",
     active,
     "hostOwnClientId",
     2,
     goIdle,
     {{"self", "const ClientId own = ownClientId(kSource);", kCode, 2},
      {"self", "host::moveClient(own, homeChannel", kNoSuchClient}},
     joined(
         {{"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
           "hostOwnClientId(1)", "hostMoveClient(1, 0, 1, \"\")"},
          kVoicesRestored})},
    {"MoveBack",
     active,
     "hostMoveClient",
     1,
     goIdle,
     {{"self", "host::moveClient(own, homeChannel"}},
     joined({kLeaving, kVoicesRestored}),
     [](PluginWorld& w) { EXPECT_EQ(w.client.channelOf(1), w.gameChannel); }},

    // The local player: placing peers.
    {"ReplacingPeers",
     twoPeersNear,
     "hostSet3DPosition",
     1,
     [](PluginWorld& w) {
         // The listener moves one unit along x. Peer 5 at x 10 is then 9 away, giving 9 times
         // 0.266667 = 2.4, and peer 6 at (0, 10) becomes (-1, 10), giving (-0.266667, 2.66667).
         // The second placement is expected although the first fails.
         w.record(RecordFields{1, 0, 0, 0, 1, 2, 0, 0});
     },
     {{"self", "host::setVoicePosition(peer.first, vector)"}},
     {"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (2.4, 0, 0))",
      "hostSet3DPosition(1, 6, (-0.266667, 2.66667, 0))", "hostOwnClientId(1)"}},
    {"PeerInEarshotUnmute",
     active,
     "hostUnmuteClients",
     1,
     peerNear,
     {{"self", "host::unmuteClients(list)"}},
     joined({kPeerAccepted, {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))"}})},
    {"PeerInEarshotPlace",
     active,
     "hostSet3DPosition",
     1,
     peerNear,
     {{"self", "host::setVoicePosition(client, v)"}},
     joined({kPeerAccepted, {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))"}})},
    {"PeerOutOfEarshotMute",
     active,
     "hostMuteClients",
     1,
     [](PluginWorld& w) { w.peerCommand("5:KX::position{400;0;0;2}"); },
     {{"self", "host::muteClients(list)", kCode, 1}},
     joined({kPeerAccepted, {"hostMuteClients(1, [5])"}})},
    {"RadioPeerCentred",
     [](PluginWorld& w) {
         active(w);
         // The peer is already heard over the radio when the step begins. Its next position
         // therefore centres the voice instead of placing it at a distance, and that centring is
         // the first placement counted.
         w.peerCommand("5:KX::position{10;0;0;2}|KX::startTransmit{1,2000}");
     },
     "hostSet3DPosition",
     1,
     [](PluginWorld& w) { w.peerCommand("5:KX::position{20;0;0;2}"); },
     {{"self", "host::setVoicePosition(client, atTheSet)"}},
     joined({kPeerAccepted, {"hostSet3DPosition(1, 5, (0, 0, 0))"}})},
    {"DropPeerMute",
     [](PluginWorld& w) {
         active(w);
         // The peer needs a known position first, or the stop message would have nothing to drop.
         peerNear(w);
     },
     "hostMuteClients",
     1,
     [](PluginWorld& w) { w.peerCommand("5:KX::stopTalk{}"); },
     {{"self", "host::muteClients(list)", kCode, 2}},
     joined({kPeerAccepted, {"hostMuteClients(1, [5])"}}),
     [](PluginWorld& w) {
         w.takeCalls();
         // A talker without a known position is muted when it starts talking, so a second mute
         // here shows that the position is gone even though the first mute failed.
         w.talk(5, true);
         EXPECT_EQ(w.client.callsTo("hostMuteClients"), std::vector<std::string>{"hostMuteClients(1, [5])"})
             << "the peer was forgotten all the same";
     }},
    {"BroadcastOwnId",
     active,
     "hostOwnClientId",
     2,
     [](PluginWorld& w) { w.talk(1, true); },
     {{"self", "messages::command(ownClientId(kSource), messagePart)"}},
     {"hostOwnClientId(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"0:KX::position{0;0;0;0}\", 0, null)"}},

    // The radios.
    {"RadioPlaybackSystem",
     peersInTheGame,
     "hostPlaybackSystem",
     1,
     firstRecord,
     {{"radio", "api8::hostFunctions.hostPlaybackSystem(host::currentConnection, &fmodSystem)", kCode, 1,
       "fmod_radio_audio"}},
     kFirstRecordCalls,
     [](PluginWorld& w) {
         // Three beeps are loaded in all, one by the short-range radio and two by the long-range
         // one. Losing the first radio's audio system leaves two.
         EXPECT_EQ(sim::audio().liveSounds(w.audioSystem), 2) << "the long-range radio's beeps only";
         w.peerCommand("5:KX::position{10;0;0;2}|KX::startTransmit{1,2000}");
         EXPECT_FALSE(w.client.muted(5)) << "the short-range radio still hears without its audio system";
         EXPECT_TRUE(sim::audio().noiseChannels(w.audioSystem).empty());
     }},
    {"RadioVoiceActivationSetting",
     peersInTheGame,
     "hostGetPreprocessorValue",
     1,
     firstRecord,
     {{"radio", "host::getPreprocessorValue(\"vad\", &vad)"}},
     // The first radio's failed read leaves no text to free.
     {"hostConnectionStatus(1)", "hostPlaybackSystem(1)", "hostGetPreprocessorValue(1, vad)", "hostPlaybackSystem(1)",
      "hostGetPreprocessorValue(1, vad)", "hostFree(text)", "hostGetSelfInt(1, 4)",
      "hostChannelIdByPath(1, [PvP_VYN, RT])", "hostOwnClientId(1)", "hostChannelOfClient(1, 1)",
      "hostMoveClient(1, 1, 2, \"7086\")", "hostOwnClientId(1)",
      "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}},
    {"KeyingVoiceActivationOff",
     [](PluginWorld& w) {
         // Set before the first record, because the radios take the setting from there. Keying
         // then turns voice activation off instead of relying on the input switch alone.
         w.client.setPreprocessor("vad", "true");
         active(w);
     },
     "hostSetPreprocessorValue",
     1,
     [](PluginWorld& w) { w.record(quiet(1)); },
     {{"radio", "host::setPreprocessorValue(\"vad\", \"false\")"}},
     {"hostConnectionStatus(1)", "hostSetPreprocessorValue(1, vad, false)", "hostSetSelfInt(1, 10, 0)",
      "hostFlushSelf(1)", "hostOwnClientId(1)",
      "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}|KX::startTransmit{1,2000}|KX::freq{1,2000}\", 0, "
      "null)"}},
    {"KeyingInput",
     active,
     "hostSetSelfInt",
     1,
     [](PluginWorld& w) { w.record(quiet(1)); },
     {{"radio", "host::setInputDeactivated(0)"}},
     kKeyingCalls},
    {"KeyingFlush",
     active,
     "hostFlushSelf",
     1,
     [](PluginWorld& w) { w.record(quiet(1)); },
     {{"radio", "host::flushSelfUpdates()", kCode, 1}},
     kKeyingCalls},
    {"ReleaseInput",
     keyed,
     "hostSetSelfInt",
     1,
     [](PluginWorld& w) { w.record(quiet(0)); },
     {{"radio", "host::setInputDeactivated(1)"}},
     kReleaseCalls},
    {"ReleaseFlush",
     keyed,
     "hostFlushSelf",
     1,
     [](PluginWorld& w) { w.record(quiet(0)); },
     {{"radio", "host::flushSelfUpdates()", kCode, 2}},
     kReleaseCalls},
    {"ReleaseVoiceActivationOn",
     voiceActivationKeyed,
     "hostSetPreprocessorValue",
     1,
     [](PluginWorld& w) { w.record(quiet(0)); },
     {{"radio", "host::setPreprocessorValue(\"vad\", \"true\")"}},
     {"hostConnectionStatus(1)", "hostSetPreprocessorValue(1, vad, true)", "hostOwnClientId(1)",
      "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}|KX::stopTransmit{}\", 0, null)"}},
    {"TeardownOfAKeyedRadio",
     keyed,
     "hostSetSelfInt",
     1,
     goIdle,
     {{"radio", "host::setInputDeactivated(1)"}},
     joined({{"hostConnectionStatus(1)", "hostSetSelfInt(1, 10, 1)", "hostFlushSelf(1)", "hostOwnClientId(1)",
              "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)", "hostOwnClientId(1)",
              "hostMoveClient(1, 1, 1, \"\")"},
             kVoicesRestored})},
    {"HeardPeerUnmute",
     active,
     "hostUnmuteClients",
     2,
     [](PluginWorld& w) { w.peerCommand("5:KX::position{10;0;0;2}|KX::startTransmit{1,2000}"); },
     {{"radio", "host::unmuteClients(unmuting.data())"}},
     joined({kPeerAccepted,
             {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))", "hostUnmuteClients(1, [5])"}}),
     [](PluginWorld& w) {
         // The second unmute, made by the radio, is the one that fails. The noise must not depend
         // on its result.
         EXPECT_EQ(sim::audio().noiseChannels(w.audioSystem).size(), 1u) << "the hiss still starts";
     }},
    {"PeerBeyondReachMute",
     active,
     "hostMuteClients",
     2,
     [](PluginWorld& w) { w.peerCommand("5:KX::position{3000;0;0;2}|KX::startTransmit{1,2000}"); },
     {{"radio", "host::muteClients(muting.data())"}},
     joined({kPeerAccepted, {"hostMuteClients(1, [5])", "hostMuteClients(1, [5])"}})},

    // hostSendCommand reports no result, so it has no failure to show.

    // The log itself: a log line the client refuses is not retried and causes no other call.
    {"LogLineRefused",
     active,
     "hostMuteClients",
     1,
     [](PluginWorld& w) {
         // Armed on the client directly, since the interposed host is already set to fail the
         // mute. Only one log call is refused, so a retry would get through and appear as an
         // unexpected error line.
         w.client.failSlot("hostLog", kCode, 1);
         w.talk(5, true);
     },
     {},
     {"hostOwnClientId(1)", "hostMuteClients(1, [5])"}},
};

// Log calls are left out because their messages are compared on their own. The search from
// position 0 is a prefix test, and the bracket keeps it to that one slot.
std::vector<std::string> withoutLogCalls(const std::vector<std::string>& calls) {
    std::vector<std::string> kept;
    for (const std::string& call : calls) {
        if (call.rfind("hostLog(", 0) != 0) {
            kept.push_back(call);
        }
    }
    return kept;
}

class HostFailure : public ::testing::TestWithParam<FailureCase> {};

// The same sequence serves all cases: build the world, run the setup on the client's own table,
// interpose, arm, step, compare. The host is declared after the world, so it is destroyed first
// and hands the table back before the world shuts down.
TEST_P(HostFailure, IsLoggedAtTheCallAndTheWorkGoesOn) {
    const FailureCase& c = GetParam();
    PluginWorld world;
    // Push-to-talk is the default. It comes before the setup so that a case can choose voice
    // activation instead.
    world.client.setPreprocessor("vad", "false");
    c.setup(world);
    InterposedHost host(world.client);
    // Discards what the setup recorded, leaving only the step's calls and log lines to compare.
    world.takeCalls();
    world.client.clearLog();

    // Has to stand directly before the step, because counting starts here and any host call in
    // between would shift nth.
    host.failNthCall(c.slot, c.nth, kCode);
    c.step(world);

    std::vector<std::string> expectedLog;
    for (const ExpectedLog& line : c.log) {
        expectedLog.push_back(failureLogLine(line.source, line.call, line.code, line.occurrence, line.file));
    }
    std::vector<std::string> errorLines;
    for (const sim::LogLine& line : world.client.log()) {
        // Lines of other severities do not count as errors, such as the hint when the channel is
        // not found, but their channel and id are still checked below.
        if (line.severity == 1) {
            errorLines.push_back(line.message);
        }
        EXPECT_EQ(line.channel, "");
        EXPECT_EQ(line.logId, 0u);
    }
    // Order and number matter as well as text, so a failure logged twice or an unexpected
    // follow-on error is caught.
    EXPECT_EQ(errorLines, expectedLog);
    EXPECT_EQ(withoutLogCalls(world.takeCalls()), c.calls);
    // Runs with the interposed table still in place, after the calls have been taken, so whatever
    // it triggers cannot disturb the comparison above.
    c.after(world);
}

// GoogleTest builds the test names from the case names, which must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(EverySlot, HostFailure, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// The audio system refusing to create a sound or an effect: the object stays absent, every
// later use skips it, the radio otherwise works, and nothing is released twice.
struct AudioFailureCase {
    // Also becomes part of the test name, so the same naming limits apply as for the host cases.
    std::string name;
    int soundsRefused;       // of the three beeps, in the order the radios load them
    int effectsRefused;      // of the two noise effects, short-range radio first
    int distortionsRefused;  // when the heard peer's voice channel arrives
    // Expected while the peer is being heard: the three beeps less those refused.
    int liveSounds;
    // Two noises and one distortion less those refused. With both noises refused, 3 - 2 leaves 1.
    int liveDsps;
    // The peer transmits on the long-range radio's frequency, so refusing just the short-range
    // noise leaves the hiss audible.
    bool hisses;
};

void PrintTo(const AudioFailureCase& c, std::ostream* out) {
    *out << c.name;
}

class AudioFailure : public ::testing::TestWithParam<AudioFailureCase> {};

TEST_P(AudioFailure, LeavesTheObjectAbsentAndTheRadioWorking) {
    const AudioFailureCase& c = GetParam();
    PluginWorld world;
    world.client.setPreprocessor("vad", "false");
    peersInTheGame(world);
    // Both refusals are armed before the first record, which is when the radios load their beeps.
    // Arming them later would miss those creations.
    sim::audio().failCreateSound(c.soundsRefused);
    sim::audio().failCreateDsp(c.effectsRefused);
    world.record(quiet());
    world.peerCommand("5:KX::position{10;0;0;2}|KX::startTransmit{2,10000}");
    // Armed only after the noises have been requested, so that the refusal falls on the distortion
    // created when the voice channel arrives and not on a noise.
    sim::audio().failCreateDsp(c.distortionsRefused);
    world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));

    // The peer stays audible whichever object is absent.
    EXPECT_FALSE(world.client.muted(5));
    EXPECT_EQ(sim::audio().liveSounds(world.audioSystem), c.liveSounds);
    EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), c.liveDsps);
    EXPECT_EQ(sim::audio().noiseChannels(world.audioSystem).size(), c.hisses ? 1u : 0u);

    // Ends the peer's transmission, sends a record with key 2 and goes idle, so that the stopping,
    // keying and teardown paths all run with the object absent. Nothing may be left alive
    // afterwards.
    world.peerCommand("5:KX::position{10;0;0;2}|KX::stopTransmit{}");
    world.record(RecordFields{0, 0, 0, 0, 1, 2, 0, 2});
    world.fireIdleTimer();
    EXPECT_EQ(sim::audio().liveSounds(world.audioSystem), 0);
    EXPECT_EQ(sim::audio().liveDsps(world.audioSystem), 0);
}

// The values are name, sounds refused, noises refused, distortions refused, live sounds, live
// effects and whether it hisses. BothNoises keeps its three beeps and the distortion but is the
// one case without a hiss.
INSTANTIATE_TEST_SUITE_P(Creation, AudioFailure,
                         ::testing::Values(AudioFailureCase{"EveryBeep", 3, 0, 0, 0, 3, true},
                                           AudioFailureCase{"ShortRadioNoise", 0, 1, 0, 3, 2, true},
                                           AudioFailureCase{"BothNoises", 0, 2, 0, 3, 1, false},
                                           AudioFailureCase{"Distortion", 0, 0, 1, 3, 2, true}),
                         [](const ::testing::TestParamInfo<AudioFailureCase>& info) { return info.param.name; });

}  // namespace
