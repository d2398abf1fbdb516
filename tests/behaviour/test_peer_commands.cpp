// Peer commands both ways: the one command the local player composes from its state and
// sends only when it changed, and what a received command does to the listener and radios.

#include "interface_facts.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin_world.h"
#include "readers/command_reader.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Texts = std::vector<std::string>;

// The radios read "vad" without a log line.
class PeerWorld : public PluginWorld {
public:
    // Writes no record, so the plugin stays idle, without a local player, until the test writes
    // the first one.
    PeerWorld() { client.setPreprocessor("vad", "false"); }

    // Copies the texts before clearing them, so each call returns what was sent since the previous
    // one. An empty result is therefore a statement too: nothing went out in between.
    Texts takeSent() {
        const Texts texts = sentTexts();
        client.clearSent();
        return texts;
    }
};

// One thing that happens to the sender, and the commands it sends because of it.
struct Step {
    // Selects which fields count: Record uses place and radios, Talk uses talking. The sent list
    // must match exactly, so an empty one demands silence.
    enum Kind { Record, Talk } kind;
    std::string place;
    std::string radios;
    bool talking;
    Texts sent;
};

// Steps go through these two helpers so that the fields a kind does not use get neutral values and
// the table rows stay short.
Step record(const std::string& place, const std::string& radios, Texts sent) {
    return {Step::Record, place, radios, false, std::move(sent)};
}
Step talk(bool talking, Texts sent) {
    return {Step::Talk, "", "", talking, std::move(sent)};
}

TEST(Broadcast, CommandFollowsTheStateAndIsSentOnlyWhenItChanges) {
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // The last field is the heading. It never shows up in the expected commands, so turning on the
    // spot sends nothing.
    const std::string here = "523.5;87.25;3;0";
    const char* const position = "1:KX::position{523.5;87.25;3;1}";
    const std::string pos = position;
    // A radio change queues stop or start messages that go out once, with the position even if the
    // player is silent. The next command is built without them: position plus frequency while
    // talking and keyed, position alone while talking, stop-talk while silent. It is sent only if
    // it differs from the last one. Example: keyed and silent sends position, start and frequency;
    // the same record again has nothing queued, so it yields stop-talk. Numbers are rounded to six
    // digits in fixed notation: 1234567 becomes 1234570, 523.5001 stays 523.5 and -0.00009 becomes
    // 0, without a sign.
    const Case cases[] = {
        {"not talking, nothing queued: stop-talk, once",
         {record(here, "45;32;1;0", {"1:KX::stopTalk{}"}), record(here, "45;32;1;0", {}),
          record("600;87.25;3;0", "45;32;1;0", {})}},
        {"radio keyed while not talking",
         {record(here, "45;32;1;1", {pos + "|KX::startTransmit{45,2000}|KX::freq{45,2000}"}),
          talk(true, {pos + "|KX::freq{45,2000}"}), record(here, "45;32;1;1", {})}},
        {"keyed, not talking, nothing queued: stop-talk",
         {record(here, "45;32;1;1", {pos + "|KX::startTransmit{45,2000}|KX::freq{45,2000}"}),
          record(here, "45;32;1;1", {"1:KX::stopTalk{}"})}},
        {"talking: the position, and every change of it",
         {record(here, "45;32;1;0", {"1:KX::stopTalk{}"}), talk(true, {position}), talk(true, {}),
          record(here, "45;32;1;0", {}), record("524;87.25;3;0", "45;32;1;0", {"1:KX::position{524;87.25;3;1}"}),
          record("524;87.25;3;90", "45;32;1;0", {}),
          record("524;87.25;3;90", "45;32;4;0", {"1:KX::position{524;87.25;3;4}"})}},
        {"a change beyond the sixth digit sends nothing",
         {record(here, "45;32;1;0", {"1:KX::stopTalk{}"}), talk(true, {position}),
          record("523.5001;87.25;3;0", "45;32;1;0", {}), record("523.5;87.250004;3.000002;0", "45;32;1;0", {}),
          record("523.501;87.25;3;0", "45;32;1;0", {"1:KX::position{523.501;87.25;3;1}"})}},
        {"talking ends: stop-talk once",
         {record(here, "45;32;1;0", {"1:KX::stopTalk{}"}), talk(true, {position}), talk(false, {"1:KX::stopTalk{}"}),
          talk(false, {}), record(here, "45;32;1;0", {}), talk(true, {position})}},
        {"released while not talking: stop transmit, then stop-talk",
         {record(here, "45;32;1;1", {pos + "|KX::startTransmit{45,2000}|KX::freq{45,2000}"}),
          record(here, "45;32;1;0", {pos + "|KX::stopTransmit{}"}), record(here, "45;32;1;0", {"1:KX::stopTalk{}"})}},
        {"talking and keyed: every moved position carries the frequency",
         {record(here, "45;32;1;1", {pos + "|KX::startTransmit{45,2000}|KX::freq{45,2000}"}),
          talk(true, {pos + "|KX::freq{45,2000}"}),
          record("520;87.25;3;0", "45;32;1;1", {"1:KX::position{520;87.25;3;1}|KX::freq{45,2000}"}),
          record("520;87.25;3;0", "45;32;1;1", {})}},
        {"switching radios: stop, start and the new frequency in one command",
         {record(here, "45;32;1;1", {pos + "|KX::startTransmit{45,2000}|KX::freq{45,2000}"}),
          talk(true, {pos + "|KX::freq{45,2000}"}),
          record(here, "45;32;1;2", {pos + "|KX::stopTransmit{}|KX::startTransmit{32,10000}|KX::freq{32,10000}"}),
          record(here, "45;32;1;0", {pos + "|KX::stopTransmit{}"}), record(here, "45;32;1;0", {position})}},
        {"voice level above 9 is sent as 9",
         {record(here, "45;32;12;0", {"1:KX::stopTalk{}"}), talk(true, {"1:KX::position{523.5;87.25;3;9}"}),
          record(here, "45;32;9;0", {}), record(here, "45;32;123456;0", {}),
          record(here, "45;32;8;0", {"1:KX::position{523.5;87.25;3;8}"})}},
        {"coordinates never in exponent form",
         {record("1234567;0.00001;-2500000;0", "45;32;1;0", {"1:KX::stopTalk{}"}),
          talk(true, {"1:KX::position{1234570;0;-2500000;1}"}),
          record("1000000;-0.00009;123.4567;0", "45;32;1;0", {"1:KX::position{1000000;0;123.457;1}"})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last command sent is part of the sender's state, so steps build on one another
        // within a case but must not reach into the next.
        PeerWorld world;
        int index = 0;
        for (const Step& step : c.steps) {
            SCOPED_TRACE("step " + std::to_string(++index));
            if (step.kind == Step::Record) {
                world.writeClipboard(gameRecord(step.place, step.radios));
            } else {
                // Talk of the own client switches the sender's state; the same call with another
                // id would be a peer starting or stopping.
                world.talk(PeerWorld::kOwnId, step.talking);
            }
            // Taken after each step, so a command is charged to the step that caused it and a late
            // or doubled one fails where it happens.
            EXPECT_EQ(world.takeSent(), step.sent);
        }
    }
}

// Checks the whole request, which sentTexts() does not show: connection, command id, target and
// the text. The own id is changed to 12 before the first record to show that the prefix is asked
// from the client and not fixed at 1.
TEST(Broadcast, FullCommandGoesToTheOwnChannelWithTheCommandId) {
    PeerWorld world;
    world.client.addClient(12, world.lobby);
    world.client.ownId = 12;
    world.writeClipboard(gameRecord("523.5;87.25;3;0", "45;32;1;1"));
    EXPECT_EQ(callsWith(world.takeCalls(), {"hostSendCommand("}),
              (Calls{"hostSendCommand(1, cmd-17, "
                     "\"12:KX::position{523.5;87.25;3;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}\", 0, null)"}));
}

// Ties the two directions together: what the composer writes has to match the patterns the
// receiver reads with. The values are the awkward ones: a seventh digit, a tiny negative number
// that would tempt a formatter into exponent form, and a voice level of 12. Without the limit of 9
// the receiver would take the two-digit level for no position at all and drop the sender.
TEST(Broadcast, WhatIsSentIsReadByTheReceiversPatterns) {
    PeerWorld world;
    world.writeClipboard(gameRecord("1234567;-0.00001;-2500000.5;0", "45;32;12;1"));
    const Texts sent = world.sentTexts();
    // Must stop the test on failure, as sent[0] is read next; the has_value() checks further down
    // guard their dereferences in the same way.
    ASSERT_EQ(sent.size(), 1u);
    const std::optional<readers::Command> command = readers::splitCommand(sent[0]);
    ASSERT_TRUE(command.has_value());
    EXPECT_EQ(command->sender, 1);
    const readers::Messages messages = readers::readMessages(command->payload);
    const std::optional<readers::PositionMessage>& position = messages.position;
    ASSERT_TRUE(position.has_value()) << sent[0];
    // The receiver gets the rounded value: 1234567 was written as 1234570, and -2500000.5 as
    // -2500000.
    EXPECT_EQ(position->position.x, 1234570.0f);
    EXPECT_EQ(position->position.y, 0.0f);
    EXPECT_EQ(position->position.z, -2500000.0f);
    EXPECT_EQ(position->voiceLevel, 9);
    // The start message is there because this is the first record with the radio keyed; 45 is the
    // short-range frequency and 2000 the range sent with it.
    const std::optional<readers::RadioAnnouncement>& start = messages.startTransmit;
    ASSERT_TRUE(start.has_value());
    EXPECT_EQ(start->frequency, 45);
    EXPECT_EQ(start->range, 2000);
}

TEST(Broadcast, FailedOwnIdQueryIsLoggedAndTheCommandStillSent) {
    PeerWorld world;
    world.writeClipboard(gameRecord("10;20;30;0", "45;32;1;0"));
    // Talking makes the position part of the command, so the moved record further down has a
    // change to send.
    world.talk(PeerWorld::kOwnId, true);
    world.takeCalls();
    world.client.clearSent();
    // Makes one query fail. The id then reads 0, which is why the expected text begins with "0:";
    // the command is not held back.
    world.client.failSlot("hostOwnClientId", sim::kErrNotConnected, 1);
    world.writeClipboard(gameRecord("11;20;30;0", "45;32;1;0"));
    EXPECT_EQ(
        maskLogLines(callsWith(world.takeCalls(), {"hostOwnClientId(", "hostLog(", "hostSendCommand("})),
        (Calls{"hostOwnClientId(1)", "hostLog(\"self:# TS3 function return " + kNotConnectedCode + "\", 1, \"\", 0)",
               "hostSendCommand(1, cmd-17, \"0:KX::position{11;20;30;1}\", 0, null)"}));
}

// Other players' commands never make the local player send: a silent player's stop-talk says
// only what a sender unknown to the receiver means already, and a talker's unchanged state
// reaches whoever lacks it by its refresh, not by the next record.
TEST(Broadcast, CommandsFromOtherPlayersSendNothing) {
    // Command is a peer's text as usual, Foreign one whose sender does not pass the sender check,
    // OtherConnection one that arrives on another server connection. PeerStops lets peer 5 start
    // and stop talking, Record is a new game record and Idle the end of the game's records.
    struct Event {
        enum Kind { Command, Foreign, OtherConnection, PeerStops, Record, Idle } kind;
        std::string text;
        Texts sent;  // by this event
    };
    // Expects no send by construction: a received command must never trigger one, whatever it
    // says.
    const auto command = [](const std::string& text) { return Event{Event::Command, text, {}}; };
    const auto record = [](Texts sent) { return Event{Event::Record, "", std::move(sent)}; };
    const std::string pos5 = "5:KX::position{0;30;0;2}";
    struct Case {
        const char* name;
        const char* radios;
        bool talking;
        std::vector<Event> events;
    };
    // Most rows feed in peers that come, go and return while the local state stands still, and
    // expect nothing. The exception is the row with Idle: the timer ends the local player, which
    // says stop-talk on the way out. The record after it creates a new player with no last command
    // to compare with, and it starts as not talking, so it sends stop-talk once more; the record
    // after that is silent again.
    const Case cases[] = {
        {"silent: each peer's stop-talk, again and again",
         "45;32;1;0",
         false,
         {command("5:KX::stopTalk{}"), command("6:KX::stopTalk{}"), record({}), command("5:KX::stopTalk{}"),
          command("6:KX::stopTalk{}"), record({}), record({})}},
        {"silent: a talker who falls silent",
         "45;32;1;0",
         false,
         {command(pos5), command("5:KX::stopTalk{}"), record({})}},
        {"a still talker: a newcomer's position", "45;32;1;0", true, {command(pos5), record({}), record({})}},
        {"keyed: a newcomer's position", "45;32;1;1", true, {command(pos5), record({})}},
        {"two newcomers before one record",
         "45;32;1;0",
         true,
         {command(pos5), command("6:KX::position{0;40;0;2}"), record({})}},
        {"dropped when its talk stops, then back",
         "45;32;1;0",
         true,
         {command(pos5), record({}), {Event::PeerStops, "", {}}, command(pos5), record({})}},
        {"dropped by its stop-talk, then back",
         "45;32;1;0",
         true,
         {command(pos5), command("5:KX::stopTalk{}"), command(pos5), record({})}},
        {"a new local player sends its first state, once",
         "45;32;1;0",
         true,
         {command(pos5),
          {Event::Idle, "", {"1:KX::stopTalk{}"}},
          record({"1:KX::stopTalk{}"}),
          command(pos5),
          record({})}},
        {"our own command back from the server", "45;32;1;0", true, {command("1:KX::position{10;20;0;1}"), record({})}},
        {"a command the sender check drops",
         "45;32;1;0",
         true,
         {{Event::Foreign, "7:KX::position{0;30;0;2}", {}}, record({})}},
        {"a command on another connection", "45;32;1;0", true, {{Event::OtherConnection, pos5, {}}, record({})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerWorld world;
        world.writeClipboard(gameRecord("10;20;0;0", c.radios));
        // Joins after the record, which is what brings the local client into the game's channel.
        world.addPeer(5);  // in the game's channel, with us
        world.addPeer(6);
        if (c.talking) {
            world.talk(PeerWorld::kOwnId, true);
        }
        // Discards the first commands of the set-up; from here on the state is already known to
        // the channel and a send would be a repetition.
        world.takeSent();
        int index = 0;
        for (const Event& event : c.events) {
            SCOPED_TRACE("event " + std::to_string(++index));
            switch (event.kind) {
                case Event::Command:
                    world.peerCommand(event.text);
                    break;
                case Event::Foreign:
#if defined(VALDRA_API26)
                    // The text speaks for client 7; the client names 5 as its sender.
                    world.peerCommandFrom(5, event.text);
#else
                    // Client 7 sits in another channel.
                    world.addPeer(7, world.lobby);
                    // The channel check has to reject this sender, as it sits in the lobby while
                    // the listener is in the game's channel.
                    world.peerCommand(event.text);
#endif
                    break;
                case Event::OtherConnection:
                    // The same text that would place peer 5, delivered under a connection number
                    // that is not the listener's.
                    world.peerCommand(event.text, PeerWorld::kConnection + 1);
                    break;
                case Event::PeerStops:
                    // The stop has to follow a start to look like real talk; ending it drops peer
                    // 5 and its stored position.
                    world.talk(5, true);
                    world.talk(5, false);
                    break;
                case Event::Record:
                    // Another heading, so that the clipboard changes; the broadcast carries none.
                    world.writeClipboard(gameRecord("10;20;0;" + std::to_string(index), c.radios));
                    break;
                case Event::Idle:
                    world.fireIdleTimer();
                    break;
            }
            EXPECT_EQ(world.takeSent(), event.sent);
        }
    }
}

// While its own client talks, a player whose state does not change sends it again after a
// refresh period without a send; a silent player never does. The refresh carries the state
// as it stands (the position, and the frequency of a keyed radio) and no announcement.
TEST(Broadcast, ATalkersUnchangedStateIsRefreshedAndASilentOnesIsNot) {
    struct Case {
        const char* name;
        const char* radios;
        bool talking;
        // One text or none, since a period and a half leaves room for a single refresh and the
        // wait ends at the first one seen.
        Texts refreshes;  // sent in the first refresh period and a half, each after a wait
    };
    const std::string still = "1:KX::position{10;20;0;1}";
    const Case cases[] = {
        {"a still talker: its position", "45;32;1;0", true, {still}},
        {"keyed: the position with its frequency, without the start",
         "45;32;1;1",
         true,
         {still + "|KX::freq{45,2000}"}},
        {"silent", "45;32;1;0", false, {}},
        {"keyed, but silent", "45;32;1;1", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerWorld world;
        world.writeClipboard(gameRecord("10;20;0;0", c.radios));
        if (c.talking) {
            world.talk(PeerWorld::kOwnId, true);
        }
        // The silent keyed player sends its stop-talk here, as its start message went out with the
        // first record. For the talking rows the record changes nothing, so the refresh period
        // still counts from the start of talk.
        world.writeClipboard(gameRecord("10;20;0;0", c.radios));  // the keyed radio's start is gone
        world.takeSent();
        QElapsedTimer clock;
        clock.start();
        // Returns false when the time runs out. For the silent rows that is the wanted result, and
        // the wait covers the full period and a half to prove it.
        const bool sent = runEventLoopUntil([&] { return !world.sentTexts().empty(); }, Self::kRefreshMs * 3 / 2);
        EXPECT_EQ(world.takeSent(), c.refreshes);
        if (sent) {
            // The period began with the last send, shortly before this clock was started, so the
            // measured time may fall short of a full period; three quarters leaves room for that.
            EXPECT_GE(clock.elapsed(), Self::kRefreshMs * 3 / 4) << "not before a refresh period without a send";
        }
    }
}

// Every send starts the refresh period again, so a talker who keeps changing its state sends
// nothing beyond the changes; once the state stands still, the refreshes come one a period.
TEST(Broadcast, RefreshesComeAPeriodAfterTheLastSend) {
    PeerWorld world;
    world.writeClipboard(gameRecord("10;20;0;0", "45;32;1;0"));
    world.talk(PeerWorld::kOwnId, true);
    world.takeSent();
    // Moving for two refresh periods: a new position each time, and nothing else.
    QElapsedTimer moving;
    moving.start();
    QElapsedTimer sinceSend;
    Texts expected;
    // Step 1 gives x = 11 and each further step one more, so every record differs from the 10 of
    // the set-up and from the one before it.
    for (int step = 1; moving.elapsed() < 2 * Self::kRefreshMs; ++step) {
        const std::string x = std::to_string(10 + step);
        world.writeClipboard(gameRecord(x + ";20;0;0", "45;32;1;0"));
        // Restarted after every send, so when the loop ends it counts from the last one.
        sinceSend.start();
        expected.push_back("1:KX::position{" + x + ";20;0;1}");
        // An eighth of a period between sends: if a send did not restart the period, a refresh
        // would slip in during the two periods and add a repeated text to the list.
        runEventLoopFor(Self::kRefreshMs / 8);
    }
    const Texts sent = world.takeSent();
    // Has to stop the test on a mismatch, also because back() needs a text to return.
    ASSERT_EQ(sent, expected);
    const std::string last = sent.back();
    // Standing still: one refresh a period, each the same state. Each is seen a little after
    // it went out, so an interval between two sightings may be a little short of the period.
    for (int refresh = 1; refresh <= 3; ++refresh) {
        SCOPED_TRACE("refresh " + std::to_string(refresh));
        // The limit is generous so that a slow machine does not fail the test; the lower bound on
        // the next line carries the check of the period.
        ASSERT_TRUE(runEventLoopUntil([&] { return !world.sentTexts().empty(); }, 20 * Self::kRefreshMs));
        // restart() returns the time since the previous sighting and begins the next interval in
        // one step, so no time is lost between refreshes.
        EXPECT_GE(sinceSend.restart(), Self::kRefreshMs * 3 / 4);
        EXPECT_EQ(world.takeSent(), Texts{last});
    }
}

// The refreshes end with the talk: its stop-talk goes out once, then nothing, however long.
TEST(Broadcast, ATalkersRefreshesStopWhenItStopsTalking) {
    PeerWorld world;
    world.writeClipboard(gameRecord("10;20;0;0", "45;32;1;0"));
    world.talk(PeerWorld::kOwnId, true);
    world.takeSent();
    // Waits for a first refresh, which proves that refreshing was really under way before the talk
    // ends.
    ASSERT_TRUE(runEventLoopUntil([&] { return !world.sentTexts().empty(); }, 20 * Self::kRefreshMs));
    EXPECT_EQ(world.takeSent(), Texts{"1:KX::position{10;20;0;1}"});
    world.talk(PeerWorld::kOwnId, false);
    EXPECT_EQ(world.takeSent(), Texts{"1:KX::stopTalk{}"});
    // Long enough for several refreshes if the timer were still running.
    runEventLoopFor(3 * Self::kRefreshMs);
    // Only the heading differs from the first record. The last command was stop-talk and the state
    // is still silent, so neither the wait nor this record may add a text.
    world.writeClipboard(gameRecord("10;20;0;1", "45;32;1;0"));
    EXPECT_EQ(world.takeSent(), Texts{});
}

// A listener at the origin facing north, its short-range radio on 45 and its long-range one
// on 32 unless the case tunes them otherwise; peer 5 sits in its channel.
struct DispatchCase {
    const char* name;
    std::string command;
    Calls calls;  // mute, unmute and placement requests, in order
    bool known;   // the listener keeps the sender's position
    bool onShort;
    bool onLong;
    std::vector<std::string> before = {};
    const char* tuning = "45;32";
};

// Plays one row in a new world. The record must come first, since an idle plugin ignores commands,
// and peer 5 must be in the channel before it speaks.
void runDispatch(const DispatchCase& c) {
    SCOPED_TRACE(c.name);
    PeerWorld world;
    world.writeClipboard(gameRecord("0;0;0;0", std::string(c.tuning) + ";1;0"));
    world.addPeer(5);
    for (const std::string& before : c.before) {
        world.peerCommand(before);
    }
    // Calls and log lines of the set-up and of the earlier commands go, so that what is compared
    // below belongs to the one command.
    world.takeCalls();
    world.client.clearLog();

    world.peerCommand(c.command);
    EXPECT_EQ(callsWith(world.takeCalls(), kPlacement), c.calls);
    const Self& self = *world.plugin()->localPlayer();
    EXPECT_EQ(self.knowsPeer(5), c.known);
    EXPECT_EQ(self.shortRange().hears(5), c.onShort);
    EXPECT_EQ(self.longRange().hears(5), c.onLong);
    // Holds for malformed payloads as well: unreadable parts are passed over without a log line.
    EXPECT_EQ(world.logMessages(), Texts{});
}

TEST(PeerDispatch, EachMessageKindActsOnItsFirstOccurrence) {
    const std::string onShort = "5:KX::position{10;0;0;2}|KX::startTransmit{45,2000}";
    const std::string onLong = "5:KX::position{10;0;0;2}|KX::startTransmit{32,10000}";
    const Calls placed = {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))"};
    // The second unmute comes from joining a radio, which requests it on top of the one from the
    // placement.
    const Calls placedThenRadio = {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2.66667, 0, 0))",
                                   "hostUnmuteClients(1, [5])"};
    // Whatever the order in the payload, the position is handled first, then stop transmit, then
    // start or frequency. That is why a sender already on a radio is centred without an unmute
    // even when the same command takes it off: the radio still hears it at that moment. Without a
    // readable position the sender is dropped and the rest is not looked at. Numbers out of range
    // read 0: 4294967296 is 2 to the power of 32 and so matches a radio at 0, and 1 followed by 39
    // zeros exceeds the largest float, about 3.4e38.
    const DispatchCase cases[] = {
        {"position alone places the sender", "5:KX::position{10;0;0;2}", placed, true, false, false},
        {"stop-talk drops the sender from the listener and both radios",
         "5:KX::stopTalk{}",
         {"hostMuteClients(1, [5])"},
         false,
         false,
         false,
         {onShort}},
        {"empty payload drops the sender", "5:", {"hostMuteClients(1, [5])"}, false, false, false, {onLong}},
        {"stop-talk ignores radio messages beside it",
         "5:KX::stopTalk{}|KX::startTransmit{45,2000}",
         {"hostMuteClients(1, [5])"},
         false,
         false,
         false},
        {"a two-digit voice level is no position: dropped, radio messages ignored",
         "5:KX::position{10;0;0;12}|KX::startTransmit{45,2000}|KX::freq{32,10000}",
         {"hostMuteClients(1, [5])"},
         false,
         false,
         false,
         {onShort}},
        {"a coordinate in exponent form is no position",
         "5:KX::position{1e+06;0;0;2}|KX::startTransmit{45,2000}",
         {"hostMuteClients(1, [5])"},
         false,
         false,
         false},
        {"start transmit on the short-range frequency", onShort, placedThenRadio, true, true, false},
        {"start transmit on the long-range frequency", onLong, placedThenRadio, true, false, true},
        {"placed, stopped on both, started on the other radio, whatever the order in the payload",
         "5:KX::startTransmit{45,2000}|KX::position{10;0;0;2}|KX::stopTransmit{}",
         {"hostSet3DPosition(1, 5, (0, 0, 0))", "hostUnmuteClients(1, [5])"},
         true,
         true,
         false,
         {onLong}},
        {"stop transmit alone leaves the radio, keeps the position",
         "5:KX::position{10;0;0;2}|KX::stopTransmit{}",
         {"hostSet3DPosition(1, 5, (0, 0, 0))"},
         true,
         false,
         false,
         {onShort}},
        {"of two start messages only the first",
         "5:KX::position{10;0;0;2}|KX::startTransmit{45,2000}|KX::startTransmit{32,10000}", placedThenRadio, true, true,
         false},
        {"a frequency neither radio is tuned to: only the position",
         "5:KX::position{10;0;0;2}|KX::startTransmit{99,2000}", placed, true, false, false},
        {"a frequency message joins the radio tuned to it", "5:KX::position{10;0;0;2}|KX::freq{32,10000}",
         placedThenRadio, true, false, true},
        {"of two frequency messages only the first", "5:KX::position{10;0;0;2}|KX::freq{99,10000}|KX::freq{45,2000}",
         placed, true, false, false},
        {"frequency 0 matches a radio left at 0",
         "5:KX::position{10;0;0;2}|KX::startTransmit{0,2000}",
         placedThenRadio,
         true,
         true,
         false,
         {},
         "0;32"},
        {"frequency message 0 matches a radio left at 0",
         "5:KX::position{10;0;0;2}|KX::freq{0,10000}",
         placedThenRadio,
         true,
         false,
         true,
         {},
         "45;0"},
        {"both radios on the frequency: the long-range one takes the sender",
         "5:KX::position{10;0;0;2}|KX::startTransmit{45,2000}",
         placedThenRadio,
         true,
         false,
         true,
         {},
         "45;45"},
        {"a frequency beyond 32 bits reads 0",
         "5:KX::position{10;0;0;2}|KX::startTransmit{4294967296,2000}",
         placedThenRadio,
         true,
         true,
         false,
         {},
         "0;32"},
        {"a \",\" in a coordinate is a decimal point",
         "5:KX::position{7,5;-3,75;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (2, -1, 0))"},
         true,
         false,
         false},
        {"a coordinate beyond the float range reads 0",
         "5:KX::position{1" + std::string(39, '0') + ";30;-" + std::string(45, '9') + ";2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (0, 8, 0))"},
         true,
         false,
         false},
        {"the position message may stand anywhere",
         "5:KX::freq{45,2000}|garbage|KX::position{-30;0;0;2}",
         {"hostUnmuteClients(1, [5])", "hostSet3DPosition(1, 5, (-8, 0, 0))", "hostUnmuteClients(1, [5])"},
         true,
         true,
         false},
    };
    for (const DispatchCase& c : cases) {
        runDispatch(c);
    }
}

TEST(PeerDispatch, CoordinatesKeepSinglePrecision) {
    PeerWorld world;
    world.writeClipboard(gameRecord("0;0;0;0", "45;32;1;0"));
    world.addPeer(5);
    world.peerCommand("5:KX::position{10,5;0;0;2}");
    // The comma is read as a decimal point: 10.5 / 3.75 = 2.8, compared as a float without
    // tolerance.
    EXPECT_EQ(world.client.position(5).x, 2.8f);
    world.peerCommand("5:KX::position{1.00000001;0;0;0}");
    // 1.00000001 is closer to 1 than to the next float, so it is stored as exactly 1 and the
    // result is 1 divided by the level 0 scale.
    EXPECT_EQ(world.client.position(5).x, static_cast<float>(1.0f / 0.35f));
}

TEST(PeerDispatch, SenderOutsideTheOwnChannelIsDroppedSilently) {
    VALDRA_INTERFACE_8_ONLY("interface 26 names the sender instead");
    struct Case {
        const char* name;
        ClientId sender;
        // A function and not a value, because the lobby's id can be read only from a world that
        // exists.
        ChannelId (*channel)(const PeerWorld&);  // 0: not on the server
    };
    const Case cases[] = {
        {"in another channel", 6, [](const PeerWorld& w) { return w.lobby; }},
        {"not on the server", 9, [](const PeerWorld&) { return ChannelId(0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PeerWorld world;
        world.writeClipboard(gameRecord("0;0;0;0", "45;32;1;0"));
        // For 0 the client is never added, so the sender's channel cannot be found at all.
        if (c.channel(world) != 0) {
            world.addPeer(c.sender, c.channel(world));
        }
        world.takeCalls();
        world.client.clearLog();
        const std::string id = std::to_string(c.sender);
        world.peerCommand(id + ":KX::position{10;0;0;2}|KX::startTransmit{45,2000}");
        // A stop-talk from an unknown client within the channel still requests a mute; from
        // outside it, not even that happens.
        world.peerCommand(id + ":KX::stopTalk{}");
        EXPECT_EQ(callsWith(world.takeCalls(), kPlacement), Calls{});
        EXPECT_EQ(world.logMessages(), Texts{});
        EXPECT_FALSE(world.plugin()->localPlayer()->knowsPeer(c.sender));
        EXPECT_FALSE(world.plugin()->localPlayer()->shortRange().hears(c.sender));
    }
}

// The channel is looked at anew for each command, so a sender that was refused needs nothing but
// the move to be accepted.
TEST(PeerDispatch, SenderWhoJoinsTheChannelIsHeardFromThen) {
    VALDRA_INTERFACE_8_ONLY("interface 26 names the sender instead");
    PeerWorld world;
    world.writeClipboard(gameRecord("0;0;0;0", "45;32;1;0"));
    world.addPeer(6, world.lobby);
    world.peerCommand("6:KX::position{10;0;0;2}");
    // Puts client 6 into the game's channel. The first command left no trace, so the calls below
    // hold one placement and not two.
    world.addPeer(6, world.gameChannel);
    world.peerCommand("6:KX::position{10;0;0;2}");
    EXPECT_EQ(callsWith(world.takeCalls(), kPlacement),
              (Calls{"hostUnmuteClients(1, [6])", "hostSet3DPosition(1, 6, (2.66667, 0, 0))"}));
}

// Covers both ways of being idle: before any record has come, and after the idle timer has ended
// the local player.
TEST(PeerDispatch, IdlePluginIgnoresEveryCommand) {
    const Texts commands = {"5:KX::position{10;0;0;2}|KX::startTransmit{0,2000}", "5:KX::stopTalk{}", "5:"};
    PeerWorld world;
    world.addPeer(5);
    for (const std::string& command : commands) {
        world.peerCommand(command);
    }
    EXPECT_EQ(callsWith(world.takeCalls(), kPlacement), Calls{});
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);

    // Both radios are tuned to 0, the frequency the first command starts on, so a radio that
    // outlived the local player would have a matching start message to react to.
    world.writeClipboard(gameRecord("0;0;0;0", "0;0;1;0"));
    // Ends the local player, as the null check at the end shows; the calls this causes are
    // discarded before the commands are played again.
    world.fireIdleTimer();
    world.takeCalls();
    for (const std::string& command : commands) {
        world.peerCommand(command);
    }
    EXPECT_EQ(callsWith(world.takeCalls(), kPlacement), Calls{});
    EXPECT_EQ(world.plugin()->localPlayer(), nullptr);
}

}  // namespace
