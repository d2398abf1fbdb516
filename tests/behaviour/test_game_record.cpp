// The game-state record on the clipboard: what is recognised, how its numbers read, and how
// each record is applied to the Self and its radios.

#include "interface_facts.h"
#include "listener/self.h"
#include "plugin/plugin.h"
#include "plugin/plugin_driver.h"
#include "plugin_exports.h"
#include "plugin_world.h"

#include <QByteArray>
#include <QClipboard>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QMimeData>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Texts = std::vector<std::string>;

// Round brackets hold x, y, z and the heading; curly ones hold the short-range frequency, the
// long-range frequency, the voice level and the transmit state. A transmit state of 1 keys the
// short-range radio, 2 the long-range one, and other values key neither.
const char kRecord[] = "[brix_ts3](52.5;-7.25;3;270){45;32;1;1}[/brix_ts3]";
// What the first broadcast for kRecord looks like: the leading 1 is the own client id, and the
// fourth position value is the voice level 1, not the heading 270, which is not sent. The
// short-range frequency 45 goes with 2000; a long-range one goes with 10000.
const char kRecordCommand[] = "1:KX::position{52.5;-7.25;3;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}";

// A world whose radios read "vad" without a log line.
class RecordWorld : public PluginWorld {
public:
    // Setting the value after the base world is built is early enough, because the radios belong
    // to the Self, and that is first made by a record arriving at status 4.
    RecordWorld() { client.setPreprocessor("vad", "false"); }
};

// A hundred nines overflow both a 32-bit integer and a float, whose largest value is about 3.4e38,
// so one helper serves the integer and the coordinate cases.
std::string hundredDigits() {
    return std::string(100, '9');
}

TEST(GameRecord, RecognisedRecordsAndTheirFields) {
    struct Case {
        const char* name;
        std::string text;
        Texts sent;  // what the first record's broadcast sends; nothing when it does not match
    };
    const std::string record = kRecord;
    const std::vector<Case> cases = {
        {"record alone", record, {kRecordCommand}},
        {"text around it", "game state: " + record + " (end)", {kRecordCommand}},
        {"lines around it", "first line\n" + record + "\nlast line", {kRecordCommand}},
        {"of two records the first",
         "[brix_ts3](1;2;3;0){46;33;4;1}[/brix_ts3]" + record,
         {"1:KX::position{1;2;3;4}|KX::startTransmit{46,2000}|KX::freq{46,2000}"}},
        {"a broken record before a whole one", "[brix_ts3](1;2;3){46;33;4;1}[/brix_ts3] " + record, {kRecordCommand}},
        {"long-range radio keyed",
         "[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;1}|KX::startTransmit{32,10000}|KX::freq{32,10000}"}},
        {"negative coordinates and fractions",
         "[brix_ts3](-0.5;-100;-3.25;0){45;32;7;1}[/brix_ts3]",
         {"1:KX::position{-0.5;-100;-3.25;7}|KX::startTransmit{45,2000}|KX::freq{45,2000}"}},
        {"leading zeros are decimal",
         "[brix_ts3](052.50;-07.25;003;0270){010;032;07;01}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;7}|KX::startTransmit{10,2000}|KX::freq{10,2000}"}},
        {"frequency 0 in the first record",
         "[brix_ts3](52.5;-7.25;3;270){0;0;1;1}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;1}|KX::startTransmit{0,2000}|KX::freq{0,2000}"}},
        {"no radio keyed", "[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]", {"1:KX::stopTalk{}"}},
        {"largest 32-bit frequency",
         "[brix_ts3](52.5;-7.25;3;270){2147483647;32;1;1}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;1}|KX::startTransmit{2147483647,2000}|KX::freq{2147483647,2000}"}},
        {"frequency beyond 32 bits reads 0",
         "[brix_ts3](52.5;-7.25;3;270){2147483648;32;1;1}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;1}|KX::startTransmit{0,2000}|KX::freq{0,2000}"}},
        {"voice level beyond 32 bits reads 0",
         "[brix_ts3](52.5;-7.25;3;270){45;32;" + hundredDigits() + ";1}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;3;0}|KX::startTransmit{45,2000}|KX::freq{45,2000}"}},
        {"transmit state beyond 32 bits reads 0, not a wrapped 1",
         "[brix_ts3](52.5;-7.25;3;270){45;32;1;4294967297}[/brix_ts3]",
         {"1:KX::stopTalk{}"}},
        {"coordinate beyond the float range reads 0",
         "[brix_ts3](1" + std::string(39, '0') + ";-" + std::string(40, '7') + ";3;270){45;32;1;1}[/brix_ts3]",
         {"1:KX::position{0;0;3;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}"}},
        {"coordinate of a hundred digits reads 0",
         "[brix_ts3](52.5;-7.25;" + hundredDigits() + ".5;270){45;32;1;1}[/brix_ts3]",
         {"1:KX::position{52.5;-7.25;0;1}|KX::startTransmit{45,2000}|KX::freq{45,2000}"}},
        {"space", "[brix_ts3](52.5; -7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"space before the closing tag", "[brix_ts3](52.5;-7.25;3;270){45;32;1;1} [/brix_ts3]", {}},
        {"plus sign", "[brix_ts3](+52.5;-7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"exponent", "[brix_ts3](5.25e1;-7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"exponent in an integer", "[brix_ts3](52.5;-7.25;3;270){45e0;32;1;1}[/brix_ts3]", {}},
        {"comma decimal", "[brix_ts3](52,5;-7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"no digit before the point", "[brix_ts3](.5;-7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"no digit after the point", "[brix_ts3](52.;-7.25;3;270){45;32;1;1}[/brix_ts3]", {}},
        {"fraction in an integer", "[brix_ts3](52.5;-7.25;3;270.5){45;32;1;1}[/brix_ts3]", {}},
        {"signed heading", "[brix_ts3](52.5;-7.25;3;-270){45;32;1;1}[/brix_ts3]", {}},
        {"signed frequency", "[brix_ts3](52.5;-7.25;3;270){-45;32;1;1}[/brix_ts3]", {}},
        {"upper-case tags", "[BRIX_TS3](52.5;-7.25;3;270){45;32;1;1}[/BRIX_TS3]", {}},
        {"upper-case closing tag", "[brix_ts3](52.5;-7.25;3;270){45;32;1;1}[/Brix_ts3]", {}},
        {"a field missing", "[brix_ts3](52.5;-7.25;3;270){45;32;1}[/brix_ts3]", {}},
        {"a field too many", "[brix_ts3](52.5;-7.25;3;270;0){45;32;1;1}[/brix_ts3]", {}},
        {"empty text", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordWorld world;
        world.writeClipboard(QString::fromStdString(c.text));
        EXPECT_EQ(world.sentTexts(), c.sent);
        EXPECT_EQ(world.plugin()->isIdle(), c.sent.empty());
        if (c.sent.empty()) {
            EXPECT_EQ(world.takeCalls(), Calls{"hostConnectionStatus(1)"});
            EXPECT_EQ(PluginDriver::idleRemainingMs(*world.plugin()), -1);
        }
    }
}

TEST(GameRecord, ClipboardWithoutTextIsIgnored) {
    RecordWorld world;
    // The clipboard takes ownership of the object in setMimeData, so the test must not delete it.
    auto* data = new QMimeData;
    // The bytes are a valid record, but under a type that is not text. Reading the clipboard by
    // content alone would match it and wake the controller.
    data->setData("application/x-brix-state", QByteArray(kRecord));
    QGuiApplication::clipboard()->setMimeData(data);
    // Events are processed after each change, so that the foreign data is dealt with before
    // clear() replaces it.
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->clear();
    QCoreApplication::processEvents();
    EXPECT_TRUE(world.plugin()->isIdle());
    EXPECT_TRUE(world.client.sent().empty());
    EXPECT_TRUE(world.client.callsTo("hostMoveClient").empty());
}

// The heading turns the listener's frame; 360 and more turn it the same as the rest modulo 360.
TEST(GameRecord, HeadingTurnsTheFrameAndIsPassedOnUnchanged) {
    RecordWorld world;
    // The first record creates the Self, which has to exist before the peer's position can be
    // placed relative to it.
    world.record(RecordFields{});
    world.addPeer(5);
    world.peerCommand("5:KX::position{0;10;0;1}");  // ahead at heading 0; voice scale 2.05
    // The peer is placed at its distance divided by the voice scale: 10 / 2.05 is about 4.878.
    const float d = 10 / 2.05f;
    struct Case {
        int heading;
        float x, y;
    };
    // The heading grows clockwise: at 90 the listener has turned right, so a peer that was ahead
    // is now on the left, at x = -d. 450 is 360 + 90 and must give the same place.
    const std::vector<Case> cases = {
        {0, 0, d}, {90, -d, 0}, {180, 0, -d}, {270, d, 0}, {360, 0, d}, {450, -d, 0}, {630, d, 0}, {720, 0, d},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        // Only the heading changes between the turns, and the peer sends nothing more, so the new
        // place comes from the record alone.
        world.record(RecordFields{0, 0, 0, c.heading, 0, 0, 1, 0});
        const Vector3 p = world.client.position(5);
        // Sine and cosine of a right angle are not exact in floating point, hence the tolerance.
        // The turn leaves z alone, so that is compared exactly.
        EXPECT_NEAR(p.x, c.x, 1e-5);
        EXPECT_NEAR(p.y, c.y, 1e-5);
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(GameRecord, RecordBelowStatus4ChangesNothingAndKeepsNothingAlive) {
    for (int status : {1, 2, 3}) {
        SCOPED_TRACE(status);
        RecordWorld world;
        world.client.setStatus(1, status);
        world.record(RecordFields{});
        EXPECT_EQ(world.takeCalls(), Calls{"hostConnectionStatus(1)"});
        EXPECT_TRUE(world.plugin()->isIdle()) << "no Self before status 4";

        world.client.setStatus(1, 4);
        world.record(RecordFields{});
        world.takeCalls();
        world.client.clearSent();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const int remaining = PluginDriver::idleRemainingMs(*world.plugin());

        world.client.setStatus(1, status);
        world.record(RecordFields{7, 7, 7, 90, 45, 32, 1, 1});
        EXPECT_EQ(world.takeCalls(), Calls{"hostConnectionStatus(1)"});
        EXPECT_TRUE(world.client.sent().empty());
        EXPECT_LE(PluginDriver::idleRemainingMs(*world.plugin()), remaining) << "the idle timer was not restarted";
        EXPECT_FALSE(world.plugin()->localPlayer()->shortRange().transmitting());
        world.client.setStatus(1, 4);
    }
}

TEST(GameRecord, FailedStatusQueryIsLoggedAndTheRecordIgnored) {
    RecordWorld world;
    // The stored status is still 4, so the record is ignored because the query failed, not because
    // of the status. The error code 5 comes back in the log line.
    world.client.failSlot("hostConnectionStatus", 5, 1);
    world.record(RecordFields{});
    EXPECT_EQ(maskLogLines(world.takeCalls()),
              (Calls{"hostConnectionStatus(1)", "hostLog(\"plugin:# TS3 function return 5\", 1, \"\", 0)"}));
    EXPECT_TRUE(world.plugin()->isIdle());
}

TEST(GameRecord, SameRecordTwiceRestartsTheTimerAndSendsNothing) {
    for (bool talking : {false, true}) {
        SCOPED_TRACE(talking ? "own client talking" : "own client silent");
        RecordWorld world;
        const RecordFields fields{52.5f, -7.25f, 3, 270, 45, 32, 1, 0};
        world.record(fields);
        if (talking) {
            world.talk(PluginWorld::kOwnId, true);
        }
        world.takeCalls();
        world.client.clearSent();
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
        const int remaining = PluginDriver::idleRemainingMs(*world.plugin());

        world.record(fields);
        EXPECT_EQ(world.takeCalls(), (Calls{"hostConnectionStatus(1)", "hostOwnClientId(1)"}));
        EXPECT_TRUE(world.client.sent().empty());
        EXPECT_GT(PluginDriver::idleRemainingMs(*world.plugin()), remaining);
    }
}

// Keying opens the microphone (input variable 10 to 0) and releasing closes it again; with
// "vad" not "true" nothing else is touched.
TEST(GameRecord, TransmitStateTransitions) {
    const char kOpen[] = "hostSetSelfInt(1, 10, 0)";
    const char kClose[] = "hostSetSelfInt(1, 10, 1)";
    const char kFlush[] = "hostFlushSelf(1)";
    const char kStatus[] = "hostConnectionStatus(1)";
    const char kOwn[] = "hostOwnClientId(1)";
    // Builds the expected call-log entry. The records in the table all stand at the origin with
    // voice level 0, so the position part is fixed and a case adds only its radio commands, each
    // with a leading bar.
    const auto send = [](const std::string& text) {
        return "hostSendCommand(1, cmd-17, \"1:KX::position{0;0;0;0}" + text + "\", 0, null)";
    };
    struct Case {
        const char* name;
        RecordFields from;
        RecordFields to;
        Calls calls;
        bool microphoneOpen;
    };
    // The order of calls matters. Going from 1 to 2, or from 45 to 46 while keyed, closes the
    // microphone before opening it again, with a flush after each change, and one broadcast then
    // carries stopTransmit ahead of startTransmit. The other way round, the microphone would end
    // closed and peers would hear of the stop last. Retuning an idle radio sends nothing.
    const std::vector<Case> cases = {
        {"0 to 1 keys the short-range radio",
         {0, 0, 0, 0, 45, 32, 0, 0},
         {0, 0, 0, 0, 45, 32, 0, 1},
         {kStatus, kOpen, kFlush, kOwn, send("|KX::startTransmit{45,2000}|KX::freq{45,2000}")},
         true},
        {"0 to 2 keys the long-range radio",
         {0, 0, 0, 0, 45, 32, 0, 0},
         {0, 0, 0, 0, 45, 32, 0, 2},
         {kStatus, kOpen, kFlush, kOwn, send("|KX::startTransmit{32,10000}|KX::freq{32,10000}")},
         true},
        {"0 to 3 keys nothing", {0, 0, 0, 0, 45, 32, 0, 0}, {0, 0, 0, 0, 45, 32, 0, 3}, {kStatus, kOwn}, false},
        {"1 to 0 releases",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 45, 32, 0, 0},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"1 to 3 releases",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 45, 32, 0, 3},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"1 to 7 releases",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 45, 32, 0, 7},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"2 to 0 releases",
         {0, 0, 0, 0, 45, 32, 0, 2},
         {0, 0, 0, 0, 45, 32, 0, 0},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"2 to 3 releases",
         {0, 0, 0, 0, 45, 32, 0, 2},
         {0, 0, 0, 0, 45, 32, 0, 3},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"1 to 2 releases the short-range radio, then keys the long-range one",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 45, 32, 0, 2},
         {kStatus, kClose, kFlush, kOpen, kFlush, kOwn,
          send("|KX::stopTransmit{}|KX::startTransmit{32,10000}|KX::freq{32,10000}")},
         true},
        {"2 to 1 releases the long-range radio, then keys the short-range one",
         {0, 0, 0, 0, 45, 32, 0, 2},
         {0, 0, 0, 0, 45, 32, 0, 1},
         {kStatus, kClose, kFlush, kOpen, kFlush, kOwn,
          send("|KX::stopTransmit{}|KX::startTransmit{45,2000}|KX::freq{45,2000}")},
         true},
        {"retuning the keyed short-range radio keys it again",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 46, 32, 0, 1},
         {kStatus, kClose, kFlush, kOpen, kFlush, kOwn,
          send("|KX::stopTransmit{}|KX::startTransmit{46,2000}|KX::freq{46,2000}")},
         true},
        {"retuning the keyed long-range radio keys it again",
         {0, 0, 0, 0, 45, 32, 0, 2},
         {0, 0, 0, 0, 45, 33, 0, 2},
         {kStatus, kClose, kFlush, kOpen, kFlush, kOwn,
          send("|KX::stopTransmit{}|KX::startTransmit{33,10000}|KX::freq{33,10000}")},
         true},
        {"retuning and releasing stop the transmission once",
         {0, 0, 0, 0, 45, 32, 0, 1},
         {0, 0, 0, 0, 46, 32, 0, 0},
         {kStatus, kClose, kFlush, kOwn, send("|KX::stopTransmit{}")},
         false},
        {"retuning an idle radio", {0, 0, 0, 0, 45, 32, 0, 0}, {0, 0, 0, 0, 46, 33, 0, 0}, {kStatus, kOwn}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordWorld world;
        // This must come before the first record. In the case from 0 to 3 the plugin never sets
        // the variable, so the closed microphone expected there rests on this value.
        world.client.setSelfInt(10, 1);  // the user's microphone is push-to-talk, released
        world.record(c.from);
        // Drops the calls made in reaching the starting state, including the keying when that
        // state is 1 or 2, so that only the transition is compared.
        world.takeCalls();
        world.record(c.to);
        EXPECT_EQ(world.takeCalls(), c.calls);
        // Checks the state left behind as well as the calls, which matters where one record both
        // closes and opens the microphone.
        EXPECT_EQ(world.client.microphoneOpen(), c.microphoneOpen);
    }
}

}  // namespace
