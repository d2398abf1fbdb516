// The local player as listener: every talking peer placed in the listener's own frame, muted
// beyond earshot, centred while heard over a radio, and forgotten when it stops.

#include "interface_facts.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin_world.h"
#include "radio/radio_inspector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// The game's channel holds the listener and the peers 5 to 7 once the first record moved it
// there; "vad" is set, so the radios read it without a log line.
class Listener : public PluginWorld {
public:
    // Both strings reach gameRecord: place is x;y;z;heading, radios is short-range
    // frequency;long-range frequency;voice level;keyed radio, where 0 keys none, 1 the short-range
    // and 2 the long-range one. The order counts: "vad" is set before the record that makes the
    // radios read it, and the peers join after that record.
    explicit Listener(const std::string& place = "0;0;0;0", const std::string& radios = "45;32;1;0") {
        client.setPreprocessor("vad", "false");
        writeClipboard(gameRecord(place, radios));
        for (ClientId peer : {5, 6, 7}) {
            addPeer(peer);
        }
        // Drops the calls made by the set-up, so that a test compares just what its own steps
        // cause.
        takeCalls();
    }

    // Empties the whole call record, not just the placement part: a test that also wants log or
    // connection calls must use takeCalls() itself, since what is filtered out here is gone.
    Calls placement() { return callsWith(takeCalls(), kPlacement); }
    // localPlayer() is null while the plugin is idle; the dereference holds because the
    // constructor has already written a record.
    const Self& self() const { return *plugin()->localPlayer(); }
};

// The expected numbers come from the offset peer minus listener, turned by the heading so that y
// points ahead and x to the right, then divided by the voice scale, level * 1.7 + 0.35. At level 2
// the scale is 3.75, so 10 units become 2.66667. Heading 30 turns 10 units east into 8.66 right
// and 5 ahead, hence (2.3094, 1.33333, 0). A peer is heard up to a scaled distance of 80, which is
// 300 units at level 2.
TEST(PeerPlacement, PeerIsPlacedInTheListenersFrameOrMutedBeyondEarshot) {
    struct Case {
        const char* name;
        const char* listener;  // x;y;z;heading
        const char* command;
        Calls calls;
    };
    const Case cases[] = {
        {"heading 90: east is straight ahead",
         "0;0;0;90",
         "5:KX::position{10;0;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 2.66667, 0))"}},
        {"heading 90: north is to the left",
         "0;0;0;90",
         "5:KX::position{0;10;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (-2.66667, 0, 0))"}},
        {"heading 450 is heading 90",
         "0;0;0;450",
         "5:KX::position{10;0;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 2.66667, 0))"}},
        {"heading 360: exactly at earshot is heard",
         "0;0;0;360",
         "5:KX::position{300;0;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (80, 0, 0))"}},
        {"heading 0 is heading 360",
         "0;0;0;0",
         "5:KX::position{300;0;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (80, 0, 0))"}},
        {"one unit beyond earshot is muted and not placed",
         "0;0;0;360",
         "5:KX::position{301;0;0;2}",
         {"hostMuteClients(1, [5])"}},
        {"the offset is taken from the listener",
         "100;200;5;180",
         "5:KX::position{100;210;5;0}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, -28.5714, 0))"}},
        {"height is kept",
         "0;0;0;0",
         "5:KX::position{0;0;30;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 0, 8))"}},
        {"far from the world's origin the frame stays exact",
         "1000000.5;-2000000.25;12;30",
         "5:KX::position{1000010.5;-2000000.25;12;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.3094, 1.33333, 0))"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each row, so the peer's position message is the first one the listener
        // gets from it.
        Listener world(c.listener);
        world.peerCommand(c.command);
        EXPECT_EQ(world.placement(), c.calls);
        // Holds for the muted row too: a position beyond earshot is still stored, so the peer can
        // be placed again when the listener moves.
        EXPECT_TRUE(world.self().knowsPeer(5));
    }
}

// The call texts round to six digits and would hide a small rotation error. Here the floats are
// compared exactly: at heading 90 the cosine part must vanish completely, leaving 0 and not a tiny
// remainder.
TEST(PeerPlacement, WorkedExamplesAreExactInSinglePrecision) {
    Listener world("0;0;0;90");
    world.peerCommand("5:KX::position{10;0;0;2}");
    world.peerCommand("6:KX::position{0;10;0;2}");
    const Vector3 ahead = world.client.position(5);
    EXPECT_EQ(ahead.x, 0.0f);
    EXPECT_EQ(ahead.y, 2.6666667f);
    EXPECT_EQ(ahead.z, 0.0f);
    const Vector3 left = world.client.position(6);
    EXPECT_EQ(left.x, -2.6666667f);
    EXPECT_EQ(left.y, 0.0f);
    EXPECT_EQ(left.z, 0.0f);

    // At a million units a float has steps of 0.0625, so the small offset of 10 has to come out
    // exact before it is turned and scaled.
    Listener far("1000000.5;-2000000.25;12;30");
    far.peerCommand("5:KX::position{1000010.5;-2000000.25;12;2}");
    EXPECT_EQ(far.client.position(5).x, 2.3094013f);
    EXPECT_EQ(far.client.position(5).y, 1.3333334f);
    EXPECT_EQ(far.client.position(5).z, 0.0f);
}

TEST(PeerPlacement, VoiceScaleIsLevelTimesSinglePrecisionSeventeenTenthsPlusPoint35) {
    // One unit east of a listener facing north lands at 1 / scale; levels whose scale differs
    // from one computed with the double 1.7 are among the rows.
    const struct {
        int level;
        float x;
    } cases[] = {{0, 2.85714293f}, {2, 0.266666681f}, {3, 0.183486223f}, {8, 0.071684584f}, {9, 0.0638977587f}};
    // Level 2 gives 1 / 3.75 = 0.266666681 as a float, level 0 gives 1 / 0.35. One unit is within
    // earshot at each of these levels, so the peer is placed and its position can be read back.
    for (const auto& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Listener world;
        world.peerCommand("5:KX::position{1;0;0;" + std::to_string(c.level) + "}");
        EXPECT_EQ(world.client.position(5).x, c.x);
    }
}

TEST(PeerPlacement, EarshotGrowsWithTheVoiceLevel) {
    struct Case {
        int level;
        const char* distance;
        Calls calls;
    };
    // Each pair of rows stands just inside and just outside 80 times the scale: 0.35 * 80 = 28 at
    // level 0, 8.85 * 80 = 708 at level 5 and 15.65 * 80 = 1252 at level 9. The placed rows
    // therefore land just short of 80.
    const Case cases[] = {
        {0, "27.9", {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (79.7143, 0, 0))"}},
        {0, "28.1", {"hostMuteClients(1, [5])"}},
        {5, "707", {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (79.887, 0, 0))"}},
        {5, "709", {"hostMuteClients(1, [5])"}},
        {9, "1251.9", {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (79.9936, 0, 0))"}},
        {9, "1252.1", {"hostMuteClients(1, [5])"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("level ") + std::to_string(c.level) + " at " + c.distance);
        Listener world;
        world.peerCommand("5:KX::position{" + std::string(c.distance) + ";0;0;" + std::to_string(c.level) + "}");
        EXPECT_EQ(world.placement(), c.calls);
    }
}

// Muting is not remembered between messages: a repeated position repeats its request. At level 2,
// 30 units are heard and land at 8, while 400 exceed the earshot of 300.
TEST(PeerPlacement, EveryPositionMessageMutesOrUnmutesAgain) {
    Listener world;
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.peerCommand("5:KX::position{400;0;0;2}");
    world.peerCommand("5:KX::position{400;0;0;2}");
    EXPECT_EQ(world.placement(),
              (Calls{"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (8, 0, 0))", "hostUnmuteClients(1, [5])",
                     "hostSet3DPosition(1, 5, (8, 0, 0))", "hostMuteClients(1, [5])", "hostMuteClients(1, [5])"}));
    EXPECT_TRUE(world.client.muted(5));
    EXPECT_EQ(world.client.position(5).x, 8.0f);  // a muted peer keeps its last placement
}

TEST(PeerPlacement, SecondPositionMessageReplacesPositionAndVoiceScale) {
    Listener world;
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.peerCommand("5:KX::position{0;14;0;0}");
    // The listener stays at the origin, so this record places the peer from what was stored. 14 /
    // 0.35 = 40 shows that both position and scale are the new ones; the old scale would give 14 /
    // 3.75 = 3.73.
    world.writeClipboard(gameRecord("0;0;0;0"));
    EXPECT_EQ(world.placement(),
              (Calls{"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (8, 0, 0))", "hostUnmuteClients(1, [5])",
                     "hostSet3DPosition(1, 5, (0, 40, 0))", "hostSet3DPosition(1, 5, (0, 40, 0))"}));
}

TEST(ListenerMoves, WithoutPeersOnlyThePositionIsStored) {
    Listener world;
    world.writeClipboard(gameRecord("250;-40;3;135"));
    EXPECT_EQ(world.takeCalls(), (Calls{"hostConnectionStatus(1)", "hostOwnClientId(1)"}));
    // The stored frame is the new one: a peer arriving now is placed from it.
    world.peerCommand("5:KX::position{250;-30;3;2}");
    // The peer is 10 units north of the listener. Heading 135 turns that into -7.07 on both axes,
    // and divided by 3.75 it is -1.88562.
    EXPECT_EQ(world.placement(),
              (Calls{"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (-1.88562, -1.88562, 0))"}));
}

TEST(ListenerMoves, EveryKnownPeerIsPlacedAgainWithoutMuteOrUnmute) {
    Listener world;
    world.peerCommand("5:KX::position{30;0;0;2}");   // heard
    world.peerCommand("6:KX::position{0;400;0;2}");  // beyond earshot
    world.peerCommand("7:KX::position{0;0;-15;0}");  // heard, below
    world.takeCalls();

    // The listener now stands 10 units east and faces east. Peer 5 is 20 units ahead, 20 / 3.75 =
    // 5.33333; peer 6 is offset by (-10, 400), so it lands far to the left and a little behind;
    // peer 7 uses its own scale of 0.35, -15 / 0.35 = -42.8571.
    world.writeClipboard(gameRecord("10;0;0;90"));
    EXPECT_EQ(world.takeCalls(), (Calls{"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (0, 5.33333, 0))",
                                        "hostSet3DPosition(1, 6, (-106.667, -2.66667, 0))",
                                        "hostSet3DPosition(1, 7, (0, -28.5714, -42.8571))",
                                        // still silent: nothing to send, whoever has joined
                                        "hostOwnClientId(1)"}));

    // Walking up to the muted peer places it, but only its next message unmutes it.
    world.writeClipboard(gameRecord("0;390;0;0"));
    EXPECT_EQ(world.placement(),
              (Calls{"hostSet3DPosition(1, 5, (8, -104, 0))", "hostSet3DPosition(1, 6, (0, 2.66667, 0))",
                     "hostSet3DPosition(1, 7, (0, -1114.29, -42.8571))"}));
    // A move changes placements but not mutes, in both directions: peer 6 is now 10 units away and
    // still muted, while peer 7, with an earshot of 28, is 390 units off and still unmuted.
    EXPECT_TRUE(world.client.muted(6));
    EXPECT_FALSE(world.client.muted(7));
    world.peerCommand("6:KX::position{0;400;0;2}");
    EXPECT_EQ(world.placement(), (Calls{"hostUnmuteClients(1, [6])", "hostSet3DPosition(1, 6, (0, 2.66667, 0))"}));
}

TEST(ListenerMoves, FailedPlacementIsLoggedAndTheNextPeerStillPlaced) {
    Listener world;
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.peerCommand("6:KX::position{0;30;0;2}");
    world.takeCalls();
    world.client.clearLog();
    // Makes one placement fail, which hits peer 5 because the peers are placed in the order 5, 6.
    // The error must not end the loop: peer 6 is placed right after the log line.
    world.client.failSlot("hostSet3DPosition", sim::kErrNoSuchClient, 1);
    world.writeClipboard(gameRecord("0;0;0;0"));
    EXPECT_EQ(maskLogLines(world.takeCalls()), (Calls{"hostConnectionStatus(1)", "hostSet3DPosition(1, 5, (8, 0, 0))",
                                                      "hostLog(\"self:# TS3 function return 512\", 1, \"\", 0)",
                                                      "hostSet3DPosition(1, 6, (0, 8, 0))", "hostOwnClientId(1)"}));
}

TEST(RadioPeers, PeerHeardOverARadioIsCentredWhateverItsDistance) {
    struct Case {
        const char* radio;
        const char* start;  // the peer keys the radio the listener is tuned to
        const char* keyed;  // the listener keys that same radio
    };
    // At level 0 earshot ends at 28 units, so 1600 is far outside it and only the radio can keep
    // the peer audible. The start message names the frequency that the listener's matching radio
    // is tuned to, 45 or 32.
    const Case cases[] = {
        {"short-range", "5:KX::position{1600;0;0;0}|KX::startTransmit{45,2000}", "45;32;1;1"},
        {"long-range", "5:KX::position{1600;0;0;0}|KX::startTransmit{32,10000}", "45;32;1;2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radio);
        Listener world;
        world.peerCommand(c.start);
        world.takeCalls();
        ASSERT_FALSE(world.client.muted(5));

        // For a peer on a radio the position is stored but neither mute nor unmute is requested,
        // and the placement is the listener's own spot.
        world.peerCommand("5:KX::position{1700;0;0;0}");
        EXPECT_EQ(world.placement(), (Calls{"hostSet3DPosition(1, 5, (0, 0, 0))"}));
        world.writeClipboard(gameRecord("100;0;0;90"));
        EXPECT_EQ(world.placement(), (Calls{"hostSet3DPosition(1, 5, (0, 0, 0))"}));
        EXPECT_FALSE(world.client.muted(5));

        // While the listener transmits on it, the radio hears nobody: the peer is placed by
        // distance. The keying record itself still finds the radio receiving.
        world.writeClipboard(gameRecord("100;0;0;90", c.keyed));
        EXPECT_EQ(callsWith(world.takeCalls(), {"hostSet3DPosition("}), (Calls{"hostSet3DPosition(1, 5, (0, 0, 0))"}));
        // The radio transmits now, so the stored position counts again: 1700 / 0.35 = 4857.14. A
        // listener's move does not mute, so the far placement is requested as it is.
        world.writeClipboard(gameRecord("0;0;0;0", c.keyed));
        EXPECT_EQ(world.placement(), (Calls{"hostSet3DPosition(1, 5, (4857.14, 0, 0))"}));
        // The peer's own message does decide about muting, and 1600 units are beyond the earshot
        // of 28.
        world.peerCommand("5:KX::position{1600;0;0;0}");
        EXPECT_EQ(world.placement(), (Calls{"hostMuteClients(1, [5])"}));
    }
}

TEST(DropPeer, MutesForgetsAndLeavesTheRadios) {
    struct Case {
        // Takes the world as an argument because each case builds its own; the lambdas capture
        // nothing and so convert to plain function pointers.
        const char* how;
        void (*drop)(Listener&);
    };
    const Case cases[] = {
        {"stop-talk message", [](Listener& w) { w.peerCommand("5:KX::stopTalk{}"); }},
        {"empty payload", [](Listener& w) { w.peerCommand("5:"); }},
        {"talk stopped", [](Listener& w) { w.talk(5, false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Listener world;
        world.peerCommand("5:KX::position{30;0;0;2}|KX::startTransmit{45,2000}");
        world.peerCommand("6:KX::position{30;0;0;2}");
        // Gives peer 5 a voice channel as a really talking peer has, so the drop is tried on a
        // peer that has one while it is on the short-range radio.
        world.voiceChannelCreated(5, sim::audio().createVoiceChannel(world.audioSystem));
        world.takeCalls();

        c.drop(world);
        EXPECT_EQ(world.placement(), (Calls{"hostMuteClients(1, [5])"}));
        EXPECT_TRUE(world.client.muted(5));
        EXPECT_FALSE(world.self().knowsPeer(5));
        EXPECT_TRUE(world.self().knowsPeer(6));
        // The radio must let go of the peer as well. One left behind would still count as heard
        // over the radio, and its next position would be centred instead of judged by distance.
        EXPECT_EQ(RadioInspector(world.self().shortRange()).heardPeers().count(5), 0u);
        // A forgotten peer is no longer placed when the listener moves.
        world.writeClipboard(gameRecord("0;0;0;0"));
        EXPECT_EQ(world.placement(), (Calls{"hostSet3DPosition(1, 6, (8, 0, 0))"}));
    }
}

// No position was stored for 7 or 6, yet both ways of stopping request the mute; the drop does not
// depend on the peer being known.
TEST(DropPeer, UnknownClientIsMutedAllTheSame) {
    Listener world;
    world.peerCommand("7:KX::stopTalk{}");
    world.talk(6, false);
    EXPECT_EQ(world.placement(), (Calls{"hostMuteClients(1, [7])", "hostMuteClients(1, [6])"}));
}

TEST(DropPeer, FailedMuteIsLoggedAndThePeerForgotten) {
    Listener world;
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.takeCalls();
    // The failed mute is logged and the forgetting still goes ahead; otherwise later moves would
    // go on placing a peer that has stopped.
    world.client.failSlot("hostMuteClients", sim::kErrNoSuchClient, 1);
    world.peerCommand("5:KX::stopTalk{}");
    EXPECT_EQ(maskLogLines(callsWith(world.takeCalls(), {"hostMuteClients(", "hostLog("})),
              (Calls{"hostMuteClients(1, [5])", "hostLog(\"self:# TS3 function return 512\", 1, \"\", 0)"}));
    EXPECT_FALSE(world.self().knowsPeer(5));
}

// Without a position there is nowhere to place the voice, so it is muted until a position message
// unmutes it. For a known peer the start of talk requests nothing. After a stop-talk the position
// is gone and the first rule applies again.
TEST(KnowsPeer, OnlyATalkerWithoutPositionIsMuted) {
    Listener world;
    world.talk(5, true);
    EXPECT_EQ(world.placement(), (Calls{"hostMuteClients(1, [5])"}));
    world.peerCommand("5:KX::position{30;0;0;2}");
    world.takeCalls();
    EXPECT_TRUE(world.self().knowsPeer(5));
    world.talk(5, true);
    EXPECT_EQ(world.placement(), Calls{});
    world.peerCommand("5:KX::stopTalk{}");
    world.takeCalls();
    EXPECT_FALSE(world.self().knowsPeer(5));
    world.talk(5, true);
    EXPECT_EQ(world.placement(), (Calls{"hostMuteClients(1, [5])"}));
}

}  // namespace
