/*
 * Checks the simulated voice client whose function table a plugin is given in tests. Calls go in
 * through the table, as from a plugin; the answers, the literal call log, the faults and the model
 * of clients and channels are then compared. The tests cover the binding of each table to its
 * client, the recorded text, normal answers, scripted failures, memory handed out, and null or
 * unterminated arguments. A client's log and faults add up over its life, so the tables of rows
 * build a new world for each row.
 */
#include "player/client/sim_client.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using sim::SimClient;
using Calls = std::vector<std::string>;

namespace {

// The world most tests need: connection 1 established, the own client 1 and peers 5 and 6
// in the lobby, the game's channel behind a password.
struct ClientWorld {
    // Has to stay the first member: the table reference and the channel ids below are initialized
    // from it, and members are initialized in the order of their declaration.
    SimClient client;
    const HostFunctions& host = client.functions();
    ChannelId lobby = client.addChannel({"Lobby"});
    ChannelId game = client.addChannel({"PvP_VYN", "RT"}, "7086");
    ChannelId open = client.addChannel({"PvP_VYN", "Open"});

    ClientWorld() {
        // Works on the model directly and not through the host table, so a new world starts with
        // an empty call log.
        client.setStatus(1, 4);
        client.addClient(1, lobby);
        client.addClient(5, lobby);
        client.addClient(6, lobby);
    }
};

}  // namespace

TEST(SimClientTable, EveryTableReachesItsOwnClient) {
    // The clients exist at the same time, as many as there are tables. The functions in a table
    // take no argument that names their client, so each table has to lead to its own.
    std::vector<std::unique_ptr<SimClient>> clients;
    for (int i = 0; i < SimClient::kMaxInstances; ++i) {
        clients.push_back(std::make_unique<SimClient>());
        clients.back()->ownId = static_cast<ClientId>(100 + i);
    }
    // Goes backwards, so that tables which all led to the client created last would be noticed.
    // Each client answers its own id, 100 + i, and has logged just the one call made through its
    // table.
    for (int i = SimClient::kMaxInstances - 1; i >= 0; --i) {
        uint16_t id = 0;
        EXPECT_EQ(clients[i]->functions().hostOwnClientId(static_cast<uint64_t>(i), &id), sim::kOk);
        EXPECT_EQ(id, 100 + i);
        EXPECT_EQ(clients[i]->calls(), Calls{"hostOwnClientId(" + std::to_string(i) + ")"});
    }
}

TEST(SimClientTable, AReleasedTableServesTheNextClient) {
    SimClient first;
    auto second = std::make_unique<SimClient>();
    // Destroys the second client while the first one lives, which frees a table between the two
    // for the third.
    second.reset();
    SimClient third;
    third.ownId = 33;
    uint16_t id = 0;
    third.functions().hostOwnClientId(1, &id);
    EXPECT_EQ(id, 33);
    // The call through the third client's table must not reach the first client, which was there
    // before it.
    EXPECT_TRUE(first.calls().empty());
    EXPECT_EQ(third.calls(), Calls{"hostOwnClientId(1)"});
}

TEST(SimClientTableDeathTest, AnUnusedSlotAbortsNamingItself) {
    SimClient client;
    // Views the table as an array of pointers, so that a slot can be picked by its index; the
    // slots tried here are ones that the simulation doesn't serve.
    const auto* slots = reinterpret_cast<void* const*>(&client.functions());
    for (int slot : {0, 6, 93, 175}) {
        auto unused = reinterpret_cast<void (*)()>(slots[slot]);
        // Each call runs in a child process, which has to die with this message. The line break
        // after the number matters: without it, the text for slot 6 would also match a message
        // about slot 60.
        EXPECT_DEATH(unused(), "valdra sim: the plugin called unused host slot " + std::to_string(slot) + "\n");
    }
}

TEST(SimClientRecord, EverySlotIsRecordedLiterally) {
    struct Row {
        std::function<void(const HostFunctions&)> call;
        Calls expected;
    };
    // Each row holds one use of the table and the exact log text it must leave. Calls that hand
    // out memory free it in the same row, so those rows expect two lines.
    const std::vector<Row> rows = {
        {[](const HostFunctions& h) { h.hostLog("MESSAGE", 1, "", 0); }, {"hostLog(\"MESSAGE\", 1, \"\", 0)"}},
        {[](const HostFunctions& h) {
             FMOD::System* system = nullptr;
             h.hostPlaybackSystem(1, &system);
         },
         {"hostPlaybackSystem(1)"}},
        {[](const HostFunctions& h) {
             char* value = nullptr;
             h.hostGetPreprocessorValue(1, "vad", &value);
             // The log names the kind of block and not its address, which would differ from run to
             // run.
             h.hostFree(value);
         },
         {"hostGetPreprocessorValue(1, vad)", "hostFree(text)"}},
        {[](const HostFunctions& h) { h.hostSetPreprocessorValue(1, "vad", "false"); },
         {"hostSetPreprocessorValue(1, vad, false)"}},
        {[](const HostFunctions& h) {
             // The fraction shows how numbers are written: 8/3 appears with six significant
             // digits, as 2.66667.
             Vector3 position{0, 8.0f / 3.0f, 0};
             h.hostSet3DPosition(1, 5, &position, nullptr);
         },
         {"hostSet3DPosition(1, 5, (0, 2.66667, 0))"}},
        {[](const HostFunctions& h) { h.hostMoveClient(1, 5, 7, "7086", nullptr); },
         {"hostMoveClient(1, 5, 7, \"7086\")"}},
        {[](const HostFunctions& h) {
             // The zero ends the list and isn't part of it, so the log shows [5, 6].
             const uint16_t list[] = {5, 6, 0};
             h.hostMuteClients(1, list, nullptr);
         },
         {"hostMuteClients(1, [5, 6])"}},
        {[](const HostFunctions& h) {
             const uint16_t list[] = {5, 0};
             h.hostUnmuteClients(1, list, nullptr);
         },
         {"hostUnmuteClients(1, [5])"}},
        {[](const HostFunctions& h) {
             uint16_t id;
             h.hostOwnClientId(1, &id);
         },
         {"hostOwnClientId(1)"}},
        {[](const HostFunctions& h) { h.hostSetSelfInt(1, 10, 0); }, {"hostSetSelfInt(1, 10, 0)"}},
        {[](const HostFunctions& h) { h.hostFlushSelf(1); }, {"hostFlushSelf(1)"}},
        {[](const HostFunctions& h) {
             uint16_t* list = nullptr;
             h.hostListClients(1, &list);
             h.hostFree(list);
         },
         {"hostListClients(1)", "hostFree(clients)"}},
        {[](const HostFunctions& h) {
             uint64_t channel;
             h.hostChannelOfClient(1, 5, &channel);
         },
         {"hostChannelOfClient(1, 5)"}},
        {[](const HostFunctions& h) {
             // Writable arrays, because the path parameter takes pointers to non-const char. The
             // empty string ends the path, as the zero ends a client list, and is left out of the
             // log.
             char top[] = "PvP_VYN", sub[] = "RT", end[] = "";
             char* path[] = {top, sub, end};
             uint64_t channel;
             h.hostChannelIdByPath(1, path, &channel);
         },
         {"hostChannelIdByPath(1, [PvP_VYN, RT])"}},
        {[](const HostFunctions& h) {
             int status;
             h.hostConnectionStatus(1, &status);
         },
         {"hostConnectionStatus(1)"}},
        {[](const HostFunctions& h) { h.hostCurrentConnection(); }, {"hostCurrentConnection()"}},
        {[](const HostFunctions& h) { h.hostSendCommand(1, "CMDID", "12:KX::stopTalk{}", 0, nullptr); },
         {"hostSendCommand(1, CMDID, \"12:KX::stopTalk{}\", 0, null)"}},
    };
    for (const Row& row : rows) {
        ClientWorld world;
        // Needed by the row that reads "vad" and frees the answer: with no value set, the pointer
        // would stay null and freeing it would be a fault.
        world.client.setPreprocessor("vad", "true");
        row.call(world.host);
        EXPECT_EQ(world.client.calls(), row.expected);
        // Some rows get an error code, such as the one asking for a playback system that isn't
        // set. That is no fault; faults are for calls made wrongly.
        EXPECT_TRUE(world.client.faults().empty()) << row.expected.front();
    }
}

TEST(SimClientRecord, CallsToPicksOneSlot) {
    ClientWorld world;
    world.host.hostFlushSelf(1);
    world.host.hostSetSelfInt(1, 10, 1);
    // Another connection number, which shows that the filter goes by the slot's name and keeps the
    // calls in their order.
    world.host.hostFlushSelf(2);
    EXPECT_EQ(world.client.callsTo("hostFlushSelf"), (Calls{"hostFlushSelf(1)", "hostFlushSelf(2)"}));
}

TEST(SimClientSlots, MoveChecksChannelPasswordAndClient) {
    struct Row {
        ClientId client;
        // A pointer to a member, because the rows are written before a world exists and channel
        // ids are known only once one has been built. Null stands for a channel that doesn't
        // exist.
        ChannelId ClientWorld::*channel;
        const char* password;
        unsigned int code;
        ChannelId ClientWorld::*after;
    };
    const std::vector<Row> rows = {
        {5, &ClientWorld::game, "7086", sim::kOk, &ClientWorld::game},
        {5, &ClientWorld::game, "7087", sim::kErrBadPassword, &ClientWorld::lobby},
        {5, &ClientWorld::game, "", sim::kErrBadPassword, &ClientWorld::lobby},
        {5, &ClientWorld::open, "anything", sim::kOk, &ClientWorld::open},
        {5, nullptr, "7086", sim::kErrNoSuchChannel, &ClientWorld::lobby},
    };
    for (const Row& row : rows) {
        ClientWorld world;
        // The world has three channels, and 99 is the id of none of them.
        ChannelId target = row.channel == nullptr ? 99 : world.*row.channel;
        EXPECT_EQ(world.host.hostMoveClient(1, row.client, target, row.password, nullptr), row.code) << row.password;
        // After a refused move the client must still be in the lobby, so the position in the model
        // is checked along with the code.
        EXPECT_EQ(world.client.channelOf(row.client), world.*row.after) << row.password;
    }
    ClientWorld world;
    EXPECT_EQ(world.host.hostMoveClient(1, 77, world.game, "7086", nullptr), sim::kErrNoSuchClient);
    // Zero is the answer for a client that the model doesn't know; the refused move must not have
    // added it.
    EXPECT_EQ(world.client.channelOf(77), 0u);
}

TEST(SimClientSlots, AMoveHookDecidesInsteadOfTheModel) {
    ClientWorld world;
    std::vector<std::string> asked;
    // With a hook set, its code is what the caller gets, and the model isn't changed. The password
    // below is the right one, so without the hook this move would succeed.
    world.client.onMove = [&asked](ClientId client, ChannelId channel, const std::string& password) {
        asked.push_back(std::to_string(client) + " " + std::to_string(channel) + " " + password);
        return sim::kErrNotConnected;
    };
    EXPECT_EQ(world.host.hostMoveClient(1, 5, world.game, "7086", nullptr), sim::kErrNotConnected);
    EXPECT_EQ(asked, Calls{"5 " + std::to_string(world.game) + " 7086"});
    EXPECT_EQ(world.client.channelOf(5), world.lobby);
}

TEST(SimClientSlots, QueriesAnswerFromTheModel) {
    ClientWorld world;
    uint64_t channel = 0;
    char top[] = "PvP_VYN", sub[] = "RT", end[] = "";
    char* gamePath[] = {top, sub, end};
    // The first part of a path alone names no channel here: both channels under PvP_VYN were added
    // with their full paths, and the lookup wants the whole path.
    char* topOnly[] = {top, end};
    EXPECT_EQ(world.host.hostChannelIdByPath(1, gamePath, &channel), sim::kOk);
    EXPECT_EQ(channel, world.game);
    EXPECT_EQ(world.host.hostChannelIdByPath(1, topOnly, &channel), sim::kErrNoSuchChannel);
    EXPECT_EQ(world.host.hostChannelOfClient(1, 6, &channel), sim::kOk);
    EXPECT_EQ(channel, world.lobby);
    EXPECT_EQ(world.host.hostChannelOfClient(1, 77, &channel), sim::kErrNoSuchClient);

    int status = -1;
    EXPECT_EQ(world.host.hostConnectionStatus(1, &status), sim::kOk);
    EXPECT_EQ(status, 4);
    EXPECT_EQ(world.host.hostConnectionStatus(2, &status), sim::kOk);
    // Connection 2 was never given a status. Asking for it succeeds and answers 0, so a caller has
    // to look at the status and not just at the code.
    EXPECT_EQ(status, 0);

    FMOD::System* system = nullptr;
    // As long as no playback system is set, the slot fails with an ordinary error; setting the
    // field is enough to make it succeed.
    EXPECT_EQ(world.host.hostPlaybackSystem(1, &system), sim::kErrGeneric);
    // Any non-null address will do, since it is only stored and compared here, never used as an
    // audio system.
    auto* given = reinterpret_cast<FMOD::System*>(&world);
    world.client.playbackSystem = given;
    EXPECT_EQ(world.host.hostPlaybackSystem(1, &system), sim::kOk);
    EXPECT_EQ(system, given);

    world.client.currentConnection = 9;
    EXPECT_EQ(world.host.hostCurrentConnection(), 9u);
}

TEST(SimClientSlots, SettersChangeTheModel) {
    ClientWorld world;
    const uint16_t both[] = {5, 6, 0};
    const uint16_t first[] = {5, 0};
    // Mutes both and then unmutes one, which shows that each call changes just the clients in its
    // list: 5 is audible again and 6 stays muted.
    world.host.hostMuteClients(1, both, nullptr);
    world.host.hostUnmuteClients(1, first, nullptr);
    EXPECT_FALSE(world.client.muted(5));
    EXPECT_TRUE(world.client.muted(6));

    Vector3 position{1.5f, -2, 3};
    // A client counts as placed only after a position has been set, so a test can tell "never
    // placed" from "placed at the origin".
    EXPECT_FALSE(world.client.placed(5));
    world.host.hostSet3DPosition(1, 5, &position, nullptr);
    EXPECT_TRUE(world.client.placed(5));
    EXPECT_EQ(world.client.position(5).y, -2.0f);

    EXPECT_TRUE(world.client.microphoneOpen());
    // A value of 1 closes the microphone and 0 opens it. It starts open, so both directions are
    // checked.
    world.host.hostSetSelfInt(1, 10, 1);
    EXPECT_FALSE(world.client.microphoneOpen());
    world.host.hostSetSelfInt(1, 10, 0);
    EXPECT_TRUE(world.client.microphoneOpen());

    world.host.hostSetPreprocessorValue(1, "vad", "false");
    EXPECT_EQ(world.client.preprocessor("vad"), "false");
}

TEST(SimClientSlots, HooksSeeWhatThePluginDid) {
    ClientWorld world;
    Calls seen;
    // The hooks write to one shared list, so the order across the different slots is checked along
    // with the text.
    world.client.onSend = [&seen](const sim::SentCommand& c) { seen.push_back("send " + c.commandId + " " + c.text); };
    world.client.onFlush = [&seen] { seen.push_back("flush"); };
    world.client.onPreprocessorSet = [&seen](const std::string& n, const std::string& v) {
        seen.push_back("set " + n + "=" + v);
    };
    world.host.hostSetPreprocessorValue(1, "vad", "false");
    world.host.hostFlushSelf(1);
    world.host.hostSendCommand(1, "cmd", "1:KX::stopTalk{}", 0, nullptr);
    EXPECT_EQ(seen, (Calls{"set vad=false", "flush", "send cmd 1:KX::stopTalk{}"}));
    EXPECT_EQ(world.client.flushes(), 1);
    ASSERT_EQ(world.client.sent().size(), 1u);
    // The null target list was kept as "no targets", which is something else than an empty list.
    EXPECT_FALSE(world.client.sent()[0].hasTargets);
    EXPECT_EQ(world.client.sent()[0].connection, 1u);
}

TEST(SimClientMemory, HandedOutBlocksAreTrackedUntilFreed) {
    ClientWorld world;
    world.client.setPreprocessor("vad", "true");
    uint16_t* list = nullptr;
    char* vad = nullptr;
    ASSERT_EQ(world.host.hostListClients(1, &list), sim::kOk);
    ASSERT_EQ(world.host.hostGetPreprocessorValue(1, "vad", &vad), sim::kOk);
    // Three clients and the closing zero: the list is read as four entries, in the order in which
    // the clients were added.
    EXPECT_EQ(std::vector<uint16_t>(list, list + 4), (std::vector<uint16_t>{1, 5, 6, 0}));
    EXPECT_STREQ(vad, "true");
    EXPECT_EQ(world.client.liveAllocations(), 2u);

    EXPECT_EQ(world.host.hostFree(list), sim::kOk);
    EXPECT_EQ(world.host.hostFree(vad), sim::kOk);
    EXPECT_EQ(world.client.liveAllocations(), 0u);
    EXPECT_TRUE(world.client.faults().empty());

    // The same block a second time. It is no longer on record, so the call fails, is logged as
    // "unknown" and is the one fault of this test.
    EXPECT_EQ(world.host.hostFree(list), sim::kErrGeneric);
    EXPECT_EQ(world.client.callsTo("hostFree"), (Calls{"hostFree(clients)", "hostFree(text)", "hostFree(unknown)"}));
    EXPECT_EQ(world.client.faults().size(), 1u);
}

TEST(SimClientMemory, AnUnsetValueAllocatesNothing) {
    ClientWorld world;
    char* value = nullptr;
    EXPECT_EQ(world.host.hostGetPreprocessorValue(1, "vad", &value), sim::kErrNoSuchValue);
    // The out pointer is left as it was, so a caller that checks the code has nothing to free.
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(world.client.liveAllocations(), 0u);
}

TEST(SimClientFailures, AFailingSlotDoesNoWorkAndLeavesItsOutArgumentsAlone) {
    // One slot with a call that can tell whether the slot did any work. Out arguments start from a
    // value the model wouldn't give, and setters are judged by the model's state after the call.
    struct Row {
        const char* slot;
        // Calls the slot; answers its code and whether out arguments and model are untouched.
        std::function<unsigned int(ClientWorld&, bool* untouched)> call;
    };
    const std::vector<Row> rows = {
        {"hostOwnClientId",
         [](ClientWorld& w, bool* untouched) {
             uint16_t id = 4242;
             unsigned int code = w.host.hostOwnClientId(1, &id);
             *untouched = id == 4242;
             return code;
         }},
        {"hostConnectionStatus",
         [](ClientWorld& w, bool* untouched) {
             int status = -7;
             unsigned int code = w.host.hostConnectionStatus(1, &status);
             *untouched = status == -7;
             return code;
         }},
        {"hostChannelOfClient",
         [](ClientWorld& w, bool* untouched) {
             uint64_t channel = 4242;
             unsigned int code = w.host.hostChannelOfClient(1, 5, &channel);
             *untouched = channel == 4242;
             return code;
         }},
        {"hostChannelIdByPath",
         [](ClientWorld& w, bool* untouched) {
             char top[] = "PvP_VYN", sub[] = "RT", end[] = "";
             char* path[] = {top, sub, end};
             uint64_t channel = 4242;
             unsigned int code = w.host.hostChannelIdByPath(1, path, &channel);
             *untouched = channel == 4242;
             return code;
         }},
        {"hostListClients",
         [](ClientWorld& w, bool* untouched) {
             // The pointer starts at a local array, so even a null written by the failing slot
             // would show. The count of live blocks covers a list that was allocated but not
             // handed over.
             uint16_t sentinel[] = {0};
             uint16_t* list = sentinel;
             unsigned int code = w.host.hostListClients(1, &list);
             *untouched = list == sentinel && w.client.liveAllocations() == 0;
             return code;
         }},
        {"hostGetPreprocessorValue",
         [](ClientWorld& w, bool* untouched) {
             char sentinel[] = "x";
             char* value = sentinel;
             unsigned int code = w.host.hostGetPreprocessorValue(1, "vad", &value);
             *untouched = value == sentinel && w.client.liveAllocations() == 0;
             return code;
         }},
        {"hostPlaybackSystem",
         [](ClientWorld& w, bool* untouched) {
             // Null serves as the mark here, because the loop below sets a playback system that
             // isn't null.
             FMOD::System* system = nullptr;
             unsigned int code = w.host.hostPlaybackSystem(1, &system);
             *untouched = system == nullptr;
             return code;
         }},
        {"hostSetSelfInt",
         [](ClientWorld& w, bool* untouched) {
             unsigned int code = w.host.hostSetSelfInt(1, 10, 1);
             *untouched = w.client.microphoneOpen();
             return code;
         }},
        {"hostFlushSelf",
         [](ClientWorld& w, bool* untouched) {
             unsigned int code = w.host.hostFlushSelf(1);
             *untouched = w.client.flushes() == 0;
             return code;
         }},
        {"hostSetPreprocessorValue",
         [](ClientWorld& w, bool* untouched) {
             unsigned int code = w.host.hostSetPreprocessorValue(1, "vad", "false");
             *untouched = w.client.preprocessor("vad") == "true";
             return code;
         }},
        {"hostMoveClient",
         [](ClientWorld& w, bool* untouched) {
             unsigned int code = w.host.hostMoveClient(1, 5, w.game, "7086", nullptr);
             *untouched = w.client.channelOf(5) == w.lobby;
             return code;
         }},
        {"hostMuteClients",
         [](ClientWorld& w, bool* untouched) {
             const uint16_t list[] = {5, 0};
             unsigned int code = w.host.hostMuteClients(1, list, nullptr);
             *untouched = !w.client.muted(5);
             return code;
         }},
        {"hostSet3DPosition",
         [](ClientWorld& w, bool* untouched) {
             Vector3 position{1, 2, 3};
             unsigned int code = w.host.hostSet3DPosition(1, 5, &position, nullptr);
             *untouched = !w.client.placed(5);
             return code;
         }},
        {"hostLog",
         [](ClientWorld& w, bool* untouched) {
             unsigned int code = w.host.hostLog("line", 1, "", 0);
             *untouched = w.client.log().empty();
             return code;
         }},
    };
    for (const Row& row : rows) {
        ClientWorld world;
        // The value is present and the playback system is set, so that the second call of each row
        // can succeed and change something. The setter row also needs this "true" to see that
        // "false" wasn't stored.
        world.client.setPreprocessor("vad", "true");
        world.client.playbackSystem = reinterpret_cast<FMOD::System*>(&world);
        world.client.failSlot(row.slot, 0x0b01, 1);
        bool untouched = false;
        EXPECT_EQ(row.call(world, &untouched), 0x0b01u) << row.slot;
        EXPECT_TRUE(untouched) << row.slot;
        // The failing call is still logged, so a test can see that the plugin tried.
        EXPECT_EQ(world.client.calls().size(), 1u) << row.slot;

        EXPECT_EQ(row.call(world, &untouched), sim::kOk) << row.slot << ": one failure only";
        // Also proves the row itself: if its check couldn't notice work being done, the first half
        // would pass for no reason.
        EXPECT_FALSE(untouched) << row.slot << ": the second call does its work";
    }
}

TEST(SimClientFailures, TimesCountsTheFailingCalls) {
    ClientWorld world;
    uint16_t id = 0;
    world.client.failSlot("hostOwnClientId", sim::kErrNotConnected, 2);
    EXPECT_EQ(world.host.hostOwnClientId(1, &id), sim::kErrNotConnected);
    EXPECT_EQ(world.host.hostOwnClientId(1, &id), sim::kErrNotConnected);
    EXPECT_EQ(world.host.hostOwnClientId(1, &id), sim::kOk);

    // Without a count, the failure lasts until clearFailures; the five calls stand for any number.
    world.client.failSlot("hostFlushSelf", sim::kErrGeneric);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(world.host.hostFlushSelf(1), sim::kErrGeneric);
    }
    world.client.clearFailures();
    EXPECT_EQ(world.host.hostFlushSelf(1), sim::kOk);
}

TEST(SimClientFailures, SlotsWithoutACodeFailTheirOwnWay) {
    ClientWorld world;
    world.client.failSlot("hostCurrentConnection", sim::kErrGeneric, 1);
    world.client.failSlot("hostSendCommand", sim::kErrGeneric);
    // This slot answers a connection and not a code, so its failure is connection 0. The next call
    // gives the real one, 1, as the count was one.
    EXPECT_EQ(world.host.hostCurrentConnection(), 0u);
    EXPECT_EQ(world.host.hostCurrentConnection(), 1u);
    world.host.hostSendCommand(1, "cmd", "5:KX::stopTalk{}", 0, nullptr);
    // A failing send has no code to answer, and the command is still found among the sent ones.
    EXPECT_EQ(world.client.sent().size(), 1u);
    // A name that isn't a slot is refused at once, so a misspelt name can't leave a test running
    // without the failure it asked for.
    EXPECT_THROW(world.client.failSlot("hostMove", sim::kErrGeneric), std::invalid_argument);
}

TEST(SimClientFaults, NullPointersAreFaultsNotCrashes) {
    // Each row passes null where the slot needs a pointer. Some of these calls would get the same
    // error code without the null, such as the playback system that isn't set, so the loop also
    // counts the fault.
    const std::vector<std::function<unsigned int(const HostFunctions&)>> calls = {
        [](const HostFunctions& h) { return h.hostFree(nullptr); },
        [](const HostFunctions& h) { return h.hostLog(nullptr, 1, "", 0); },
        [](const HostFunctions& h) { return h.hostPlaybackSystem(1, nullptr); },
        [](const HostFunctions& h) { return h.hostGetPreprocessorValue(1, "vad", nullptr); },
        [](const HostFunctions& h) { return h.hostSetPreprocessorValue(1, "vad", nullptr); },
        [](const HostFunctions& h) { return h.hostSet3DPosition(1, 5, nullptr, nullptr); },
        [](const HostFunctions& h) { return h.hostMoveClient(1, 5, 2, nullptr, nullptr); },
        [](const HostFunctions& h) { return h.hostMuteClients(1, nullptr, nullptr); },
        [](const HostFunctions& h) { return h.hostUnmuteClients(1, nullptr, nullptr); },
        [](const HostFunctions& h) { return h.hostOwnClientId(1, nullptr); },
        [](const HostFunctions& h) { return h.hostListClients(1, nullptr); },
        [](const HostFunctions& h) { return h.hostChannelOfClient(1, 5, nullptr); },
        [](const HostFunctions& h) { return h.hostChannelIdByPath(1, nullptr, nullptr); },
        [](const HostFunctions& h) { return h.hostConnectionStatus(1, nullptr); },
    };
    for (size_t i = 0; i < calls.size(); ++i) {
        ClientWorld world;
        EXPECT_EQ(calls[i](world.host), sim::kErrGeneric) << "row " << i;
        // Exactly one, even for the path lookup, where both pointers are null.
        EXPECT_EQ(world.client.faults().size(), 1u) << "row " << i;
        EXPECT_EQ(world.client.calls().size(), 1u) << "row " << i;
    }
}

TEST(SimClientFaults, ListsAreReadUpToTheirLimit) {
    ClientWorld world;
    // The longest list allowed: kMaxListEntries ids and then the zero, which takes the last place
    // of the buffer.
    std::vector<uint16_t> longest(sim::kMaxListEntries + 1, 7);
    longest.back() = 0;
    EXPECT_EQ(world.host.hostMuteClients(1, longest.data(), nullptr), sim::kOk);
    // Client 7 was never added to this world; muting is kept by id and doesn't ask whether the
    // client is known.
    EXPECT_TRUE(world.client.muted(7));
    EXPECT_TRUE(world.client.faults().empty());

    // As long as the list above but with no zero in it, so the reader has to give up at the limit
    // and not run past the buffer.
    std::vector<uint16_t> unterminated(sim::kMaxListEntries + 1, 8);
    EXPECT_EQ(world.host.hostMuteClients(1, unterminated.data(), nullptr), sim::kErrGeneric);
    // The list is checked before any of it is applied, so a bad one mutes nobody, and the log
    // shows a marker in place of the ids.
    EXPECT_FALSE(world.client.muted(8));
    EXPECT_EQ(world.client.faults(), Calls{"unterminated client list"});
    EXPECT_EQ(world.client.calls().back(), "hostMuteClients(1, [unterminated])");
}
