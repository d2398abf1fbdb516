// The move into the game's channel when game data starts, and the stop-talk command and the
// move back when it stops.

#include "first_record_calls.h"
#include "interface_facts.h"
#include "plugin_world.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// Matched as text within a recorded call; the open parenthesis keeps a name from matching a longer
// one that begins the same. This list must stay above kMoveIn and kMoveOut, which are built from
// it during static initialisation, in order of definition.
const std::vector<std::string> kChannelWork = {
    "hostConnectionStatus(", "hostChannelIdByPath(", "hostOwnClientId(", "hostChannelOfClient(",
    "hostMoveClient(",       "hostSendCommand(",     "hostLog("};

// The first record's channel work: the move in, and the stop message.
const Calls kMoveIn = callsWith(kFirstRecordCalls, kChannelWork);

// The idle timer's: the stop message, the move back to Lobby (1), and the status query of
// restoring the voices.
const Calls kMoveOut = callsWith(kGoingIdleCalls, kChannelWork);

const QString kRecord = "[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]";

// The radios read "vad" without a log line.
class ChannelWorld : public PluginWorld {
public:
    // Set before the first record arrives: hostLog is part of the channel work, so an extra log
    // line would break the expected lists.
    ChannelWorld() { client.setPreprocessor("vad", "false"); }

    // Returns the channel work since the calls were last taken. Taking them empties the record, so
    // the start and the end of a game are compared separately.
    Calls startGame() {
        writeClipboard(kRecord);
        return maskLogLines(callsWith(takeCalls(), kChannelWork));
    }
    // Ends the game by firing the idle timer directly, so no test waits for real time to pass.
    Calls stopGame() {
        fireIdleTimer();
        return maskLogLines(callsWith(takeCalls(), kChannelWork));
    }
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // Declare it before the world, so that the variable is set when the plugin starts and outlasts
    // it.
    ScopedEnv(const char* name, const QByteArray& value) : name_(name) { qputenv(name, value); }
    // Removes the variable; a value it had before the test is not put back.
    ~ScopedEnv() { qunsetenv(name_); }

private:
    // The pointer is kept, not the text, so the name must outlive the object; the tests pass
    // string literals.
    const char* name_;
};

// Runs a whole game per case and checks both the calls made and the channel the user ends up in,
// since a refused move makes the same request as a successful one.
TEST(ChannelMove, IntoTheGameChannelAndBack) {
    struct Case {
        const char* name;
        void (*setup)(ChannelWorld&);
        Calls in;
        Calls out;
        // Functions instead of ids, because the channels belong to a world that is made afresh for
        // each case.
        ChannelId (*whileActive)(const ChannelWorld&);
        ChannelId (*afterwards)(const ChannelWorld&);
    };
    const auto lobby = [](const ChannelWorld& w) { return w.lobby; };
    const auto game = [](const ChannelWorld& w) { return w.gameChannel; };
    // The arguments of hostMoveClient are connection, client, channel and password. The lobby is
    // channel 1 and the game channel 2, so hostMoveClient(1, 7, 1, "") takes client 7 back to the
    // lobby with an empty password. The way back is the channel found by hostChannelOfClient
    // before the move in: when that query fails there is no move back, and when the user already
    // was in channel 2 the move back goes to 2. A last argument of 1 to failSlot spends the
    // failure on one call, so a later move succeeds.
    const Case cases[] = {
        {"from the lobby", [](ChannelWorld&) {}, kMoveIn, kMoveOut, game, lobby},
        {"server without the channel: a hint, no move, the stop message all the same",
         [](ChannelWorld& w) { w.client.failSlot("hostChannelIdByPath", sim::kErrNoSuchChannel); },
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [PvP_VYN, RT])",
          "hostLog(\"Valdra radio: no channel \"PvP_VYN/RT\" on this server; staying in the current channel\", 4, "
          "\"\", 0)",
          "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"},
         {"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
          "hostConnectionStatus(1)"},
         lobby,
         lobby},
        {"already in the game channel: moved anyway, and back to it (refused without the password)",
         [](ChannelWorld& w) { w.client.addClient(PluginWorld::kOwnId, w.gameChannel); },
         kMoveIn,
         {"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
          "hostOwnClientId(1)", "hostMoveClient(1, 1, 2, \"\")",
          "hostLog(\"self:# TS3 function return " + kBadPasswordCode + "\", 1, \"\", 0)", "hostConnectionStatus(1)"},
         game,
         game},
        {"refused move: logged, and the way back still requested",
         [](ChannelWorld& w) { w.client.failSlot("hostMoveClient", sim::kErrBadPassword, 1); },
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [PvP_VYN, RT])", "hostOwnClientId(1)",
          "hostChannelOfClient(1, 1)", "hostMoveClient(1, 1, 2, \"7086\")",
          "hostLog(\"self:# TS3 function return " + kBadPasswordCode + "\", 1, \"\", 0)", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"},
         kMoveOut,
         lobby,
         lobby},
        {"failed channel query: logged, the move made, no way back known",
         [](ChannelWorld& w) { w.client.failSlot("hostChannelOfClient", sim::kErrNoSuchClient, 1); },
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [PvP_VYN, RT])", "hostOwnClientId(1)",
          "hostChannelOfClient(1, 1)", "hostLog(\"self:# TS3 function return 512\", 1, \"\", 0)",
          "hostMoveClient(1, 1, 2, \"7086\")", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"},
         {"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)",
          "hostConnectionStatus(1)"},
         game,
         game},
        {"client 7: its stop message is exactly 7:KX::stopTalk{}",
         [](ChannelWorld& w) {
             // The new own client needs a channel to be found in, as that is where it is returned
             // afterwards.
             w.client.addClient(7, w.lobby);
             w.client.ownId = 7;
         },
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [PvP_VYN, RT])", "hostOwnClientId(1)",
          "hostChannelOfClient(1, 7)", "hostMoveClient(1, 7, 2, \"7086\")", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"7:KX::stopTalk{}\", 0, null)"},
         {"hostConnectionStatus(1)", "hostOwnClientId(1)", "hostSendCommand(1, cmd-17, \"7:KX::stopTalk{}\", 0, null)",
          "hostOwnClientId(1)", "hostMoveClient(1, 7, 1, \"\")", "hostConnectionStatus(1)"},
         game,
         lobby},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChannelWorld world;
        c.setup(world);
        // Read after the setup, which may have changed it to 7.
        const ClientId own = world.client.ownId;
        EXPECT_EQ(world.startGame(), c.in);
        // Checked before stopGame, which may move the user again.
        EXPECT_EQ(world.client.channelOf(own), c.whileActive(world));
        EXPECT_EQ(world.stopGame(), c.out);
        EXPECT_EQ(world.client.channelOf(own), c.afterwards(world));
    }
}

// Below status 2 the timer's work shrinks to two status queries, one ahead of the stop message and
// one ahead of restoring the voices; from 2 on the full way out is made.
TEST(ChannelMove, StopMessageGoesOutBeforeTheMoveBackAndOnlyWhileConnected) {
    struct Case {
        int status;
        Calls out;
    };
    const Case cases[] = {
        {0, {"hostConnectionStatus(1)", "hostConnectionStatus(1)"}},
        {1, {"hostConnectionStatus(1)", "hostConnectionStatus(1)"}},
        {2, kMoveOut},
        {3, kMoveOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        ChannelWorld world;
        world.startGame();
        // Changed after the move in, so that just the end of the game sees the new status.
        world.client.setStatus(PluginWorld::kConnection, c.status);
        world.fireIdleTimer();
        // While disconnected there is nothing else either: no client list, no unmute.
        const Calls all = world.takeCalls();
        EXPECT_EQ(callsWith(all, kChannelWork), c.out);
        // Compares the unfiltered calls, so that a call outside the channel work would show up
        // too. With a connection such calls are expected, hence the condition.
        if (c.status < 2) {
            EXPECT_EQ(all, c.out);
        }
    }
}

TEST(ChannelMove, ClosedConnectionEndsTheGameWithoutAWord) {
    ChannelWorld world;
    world.startGame();
    world.connectStatus(0);
    // The list is unfiltered: one status query, and neither a stop message nor a move back.
    EXPECT_EQ(world.takeCalls(), (Calls{"hostConnectionStatus(1)"}));
    EXPECT_EQ(world.plugin(), nullptr);
}

TEST(ChannelMove, RefusedMoveBackIsLoggedAndTheUserStays) {
    ChannelWorld world;
    world.startGame();
    // Set after startGame, so that the single failure falls on the move back and not on the move
    // in.
    world.client.failSlot("hostMoveClient", sim::kErrGeneric, 1);
    EXPECT_EQ(world.stopGame(),
              (Calls{"hostConnectionStatus(1)", "hostOwnClientId(1)",
                     "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)", "hostOwnClientId(1)",
                     "hostMoveClient(1, 1, 1, \"\")", "hostLog(\"self:# TS3 function return 1\", 1, \"\", 0)",
                     "hostConnectionStatus(1)"}));
    EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), world.gameChannel);
}

// The second game must make the same calls as the first, so nothing kept from the first may
// shorten them.
TEST(ChannelMove, EveryNewGameMovesAgain) {
    ChannelWorld world;
    world.startGame();
    world.stopGame();
    EXPECT_EQ(world.startGame(), kMoveIn);
    EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), world.gameChannel);
}

TEST(ChannelSettings, EnvironmentNamesAnotherChannelAndPassword) {
    struct Case {
        const char* path;
        // The parts expected from the path, also used to create the channel on the simulated
        // server.
        std::vector<std::string> channel;
        Calls in;
    };
    // The path is split at slashes and empty parts are dropped: "/Arena//North/" gives Arena and
    // North, while the space in "Room 3" stays. The added channel gets id 3, after the lobby and
    // the game channel.
    const Case cases[] = {
        {"Games/Valdra/Room 3",
         {"Games", "Valdra", "Room 3"},
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [Games, Valdra, Room 3])", "hostOwnClientId(1)",
          "hostChannelOfClient(1, 1)", "hostMoveClient(1, 1, 3, \"s3cret pass\")", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}},
        {"/Arena//North/",
         {"Arena", "North"},
         {"hostConnectionStatus(1)", "hostChannelIdByPath(1, [Arena, North])", "hostOwnClientId(1)",
          "hostChannelOfClient(1, 1)", "hostMoveClient(1, 1, 3, \"s3cret pass\")", "hostOwnClientId(1)",
          "hostSendCommand(1, cmd-17, \"1:KX::stopTalk{}\", 0, null)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ScopedEnv path("VALDRA_CHANNEL_PATH", c.path);
        const ScopedEnv password("VALDRA_CHANNEL_PASSWORD", "s3cret pass");
        ChannelWorld world;
        const ChannelId room = world.client.addChannel(c.channel, "s3cret pass");
        EXPECT_EQ(world.startGame(), c.in);
        EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), room);
        world.stopGame();
        EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), world.lobby);
    }
}

// Provokes failures around the move that carries the password, then searches the log for it.
TEST(ChannelSettings, PasswordNeverReachesTheLog) {
    const ScopedEnv password("VALDRA_CHANNEL_PASSWORD", "hunter2");
    ChannelWorld world;
    // With this query failing the own id stays 0, which is why the move below is expected for
    // client 0.
    world.client.failSlot("hostOwnClientId", sim::kErrNotConnected, 1);
    world.client.failSlot("hostChannelOfClient", sim::kErrNoSuchClient, 1);
    world.writeClipboard(kRecord);  // the game channel wants "7086": the move is refused
    // Ends the game as well, so that its log lines are searched too.
    world.fireIdleTimer();
    const Calls calls = world.takeCalls();
    EXPECT_EQ(world.client.channelOf(PluginWorld::kOwnId), world.lobby);
    // Without this check an empty log would pass the search below.
    ASSERT_GE(world.logMessages().size(), 3u) << "three failed calls, three log lines";
    for (const std::string& line : world.logMessages()) {
        EXPECT_EQ(line.find("hunter2"), std::string::npos) << line;
    }
    // Shows that the password was really in use, in one host call, so its absence from the log
    // means something.
    EXPECT_EQ(callsWith(calls, {"hunter2"}), (Calls{"hostMoveClient(1, 0, 2, \"hunter2\")"}));
}

TEST(ChannelSettings, DefaultsWithoutTheEnvironment) {
    // Cleared before the world is made, as the shell running the tests may have set them.
    qunsetenv("VALDRA_CHANNEL_PATH");
    qunsetenv("VALDRA_CHANNEL_PASSWORD");
    ChannelWorld world;
    // Narrowed to the two calls that carry the path and the password.
    EXPECT_EQ(callsWith(world.startGame(), {"hostChannelIdByPath(", "hostMoveClient("}),
              (Calls{"hostChannelIdByPath(1, [PvP_VYN, RT])", "hostMoveClient(1, 1, 2, \"7086\")"}));
}

}  // namespace
