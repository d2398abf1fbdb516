// The simulator's own parts that decide what a session shows: the microphone model, the voice
// server's routing, the records the game writes, the lag figures, the scenario reader and
// the checks.

#include "common/lag_stats.h"
#include "common/network.h"
#include "common/traffic_meter.h"
#include "player/audio_capture.h"
#include "player/beep_catalog.h"
#include "player/client/sim_effects.h"
#include "player/client_audio_thread.h"
#include "player/fmod_playback.h"
#include "player/game_state.h"
#include "player/microphone.h"
#include "player/speech_signal.h"
#include "report/session_report.h"
#include "scenario/expectation_checker.h"
#include "scenario/radio_outputs.h"
#include "scenario/scenario_loader.h"
#include "scenario/traffic_checker.h"
#include "session/player_settings_file.h"
#include "session/voice_server.h"

#include <QFile>
#include <QJsonArray>
#include <QSettings>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <thread>

#include <string>
#include <vector>

namespace sim {
namespace {

// One row is one microphone from its start to its judged state. The defaults nullptr and -1 skip a
// setter, so such a row tests the settings the mode itself starts with.
struct MicrophoneCase {
    const char* name;
    MicrophoneMode mode;
    const char* vadSetTo;  // what the plugin set, nullptr: untouched
    int inputFlushed;      // -1: never flushed
    // This is the input, whether the user speaks or holds the talk key, while talking below is the
    // expected result. They differ when the plugin keys: speaking is false and talking is true.
    bool speaking;
    bool talking;
    const char* state;
};

// Voice is sent when the input is open and either voice activation is off or the user speaks. The
// state text names which of the three applies: "voice" for activation on, "open" for activation
// off, "closed" for a deactivated input.
TEST(Microphone, TalksAsVoiceActivationAndInputAllow) {
    const MicrophoneCase cases[] = {
        {"vad user silent", MicrophoneMode::VoiceActivation, nullptr, -1, false, false, "voice"},
        {"vad user speaking", MicrophoneMode::VoiceActivation, nullptr, -1, true, true, "voice"},
        {"vad user keyed: vad off, input open", MicrophoneMode::VoiceActivation, "false", 0, false, true, "open"},
        {"vad user released", MicrophoneMode::VoiceActivation, "true", 0, false, false, "voice"},
        {"ptt user idle", MicrophoneMode::PushToTalk, nullptr, -1, false, false, "closed"},
        {"ptt user holds the talk key", MicrophoneMode::PushToTalk, nullptr, -1, true, true, "open"},
        {"ptt user keyed", MicrophoneMode::PushToTalk, nullptr, 0, false, true, "open"},
        {"ptt user released", MicrophoneMode::PushToTalk, nullptr, 1, false, false, "closed"},
        {"open user", MicrophoneMode::Open, nullptr, -1, false, true, "open"},
        {"open user released by the plugin", MicrophoneMode::Open, nullptr, 1, true, false, "closed"},
        {"vad text other than true", MicrophoneMode::VoiceActivation, "True", 0, false, true, "open"},
    };
    // Each row gets a fresh microphone, so no setting carries over from the row before.
    for (const MicrophoneCase& row : cases) {
        Microphone microphone(row.mode);
        // Without a connection talking() is false whatever the other settings are, which would
        // hide every row that expects true.
        microphone.setConnected(true);
        // Activation counts as on only for the exact text "true". The row with "True" therefore
        // behaves like "false": the input is open and the silent user is heard.
        if (row.vadSetTo != nullptr) {
            microphone.setVad(row.vadSetTo);
        }
        // 0 opens the input and 1 deactivates it. In the row "open user released by the plugin"
        // the 1 wins over a speaking user: the state is closed and nothing is sent.
        if (row.inputFlushed >= 0) {
            microphone.flushInputDeactivated(row.inputFlushed);
        }
        microphone.setSpeaking(row.speaking);
        EXPECT_EQ(microphone.talking(), row.talking) << row.name;
        EXPECT_EQ(microphone.state().toStdString(), row.state) << row.name;
    }
}

// The open mode talks without any speech or key, so the connection is the only thing that can
// change the answer here. The first check covers a microphone that was never connected.
TEST(Microphone, SendsNothingWhileDisconnected) {
    Microphone microphone(MicrophoneMode::Open);
    EXPECT_FALSE(microphone.talking());
    microphone.setConnected(true);
    EXPECT_TRUE(microphone.talking());
    microphone.setConnected(false);
    EXPECT_FALSE(microphone.talking());
}

// The pair of both settings tells the modes apart: ("true", 0) waits for speech, ("false", 1) is
// shut until the talk key, ("false", 0) sends all the time. Neither value alone would do, since
// two modes share each of "false" and 0.
TEST(Microphone, StartsWithTheClientSettingsOfItsMode) {
    EXPECT_EQ(Microphone(MicrophoneMode::VoiceActivation).initialVad(), "true");
    EXPECT_EQ(Microphone(MicrophoneMode::VoiceActivation).initialInputDeactivated(), 0);
    EXPECT_EQ(Microphone(MicrophoneMode::PushToTalk).initialVad(), "false");
    EXPECT_EQ(Microphone(MicrophoneMode::PushToTalk).initialInputDeactivated(), 1);
    EXPECT_EQ(Microphone(MicrophoneMode::Open).initialVad(), "false");
    EXPECT_EQ(Microphone(MicrophoneMode::Open).initialInputDeactivated(), 0);
}

// Turns changes into texts such as "3 hears 2", listener first, so that a failed comparison prints
// readably. The order is kept, which makes the order of the server's changes part of what the
// tests below demand.
std::vector<std::string> describe(const std::vector<VoiceServer::VoiceChange>& changes) {
    std::vector<std::string> texts;
    for (const VoiceServer::VoiceChange& change : changes) {
        texts.push_back(std::to_string(change.listener) + (change.flowing ? " hears " : " stops hearing ") +
                        std::to_string(change.speaker));
    }
    return texts;
}

// takeVoiceChanges() hands over what changed since the last call and empties the list. Each step
// must therefore take its changes before the next one, or the texts of two steps would mix.
TEST(VoiceServer, AVoiceReachesTheSpeakersChannelWhileTheSpeakerTalks) {
    VoiceServer server;
    const ChannelId lobby = server.addChannel("Lobby", "");
    const ChannelId game = server.addChannel("PvP_VYN/RT", "7086");
    // Ids are given from 1 in the order of adding. 0 stays free as the answer for a client in no
    // channel.
    EXPECT_EQ(lobby, 1u);
    EXPECT_EQ(game, 2u);
    server.join(2, game);
    server.join(3, game);
    server.join(4, lobby);
    // Joining alone changes no voice, since nobody talks yet.
    EXPECT_TRUE(server.takeVoiceChanges().empty());

    // Client 3 is the only other one in the game channel; 4 sits in the lobby and 2 does not hear
    // itself.
    server.setTalking(2, true);
    EXPECT_EQ(describe(server.takeVoiceChanges()), (std::vector<std::string>{"3 hears 2"}));
    // A listener who enters while 2 is already talking hears it at once, without a new
    // setTalking().
    server.move(4, game);
    EXPECT_EQ(describe(server.takeVoiceChanges()), (std::vector<std::string>{"4 hears 2"}));
    server.move(3, lobby);
    EXPECT_EQ(describe(server.takeVoiceChanges()), (std::vector<std::string>{"3 stops hearing 2"}));
    // 2 still talks and hears 4 all the same: talking does not stop a client from listening. 3 is
    // back in the lobby and gets nothing.
    server.setTalking(4, true);
    EXPECT_EQ(describe(server.takeVoiceChanges()), (std::vector<std::string>{"2 hears 4"}));
    // The leaving client was both listener and speaker, so two flows end: its hearing of 4 and the
    // hearing of it by 4. They come in the order of the listeners, 2 before 4.
    server.leave(2);
    EXPECT_EQ(describe(server.takeVoiceChanges()),
              (std::vector<std::string>{"2 stops hearing 4", "4 stops hearing 2"}));
    EXPECT_TRUE(server.takeVoiceChanges().empty());
}

// The clients join as 5, 2, 3 but are expected as 2, 3, 5, so the lists come in ascending id order
// and not in the order of joining.
TEST(VoiceServer, ACommandGoesToEveryoneInTheSendersChannelTheSenderIncluded) {
    VoiceServer server;
    const ChannelId lobby = server.addChannel("Lobby", "");
    const ChannelId game = server.addChannel("PvP_VYN/RT", "7086");
    server.join(5, game);
    server.join(2, game);
    server.join(9, lobby);
    server.join(3, game);
    EXPECT_EQ(server.commandReceivers(2), (std::vector<ClientId>{2, 3, 5}));
    EXPECT_EQ(server.commandReceivers(9), (std::vector<ClientId>{9}));
    // The peers are the same channel without the asking client, unlike the receivers of a command.
    EXPECT_EQ(server.channelPeers(2), (std::vector<ClientId>{3, 5}));
    server.leave(5);
    EXPECT_EQ(server.commandReceivers(2), (std::vector<ClientId>{2, 3}));
    // A client that has left is in no channel, so its command reaches nobody, not even itself.
    EXPECT_EQ(server.commandReceivers(5), (std::vector<ClientId>{}));
    EXPECT_EQ(server.pathOf(server.channelOf(3)).toStdString(), "PvP_VYN/RT");
    EXPECT_EQ(server.channelOf(5), 0u);
}

// Two players' commands: alpha's reach three clients, bravo's one; "é" takes two bytes.
TrafficMeter sampleTraffic() {
    TrafficMeter meter;
    meter.add(0, 100, "héllo", 3);
    meter.add(0, 200, "héllo", 3);
    meter.add(1, 950, "x", 1);
    meter.add(0, 1050, "abababab", 3);
    meter.add(0, 1500, "héllo", 3);
    return meter;
}

TEST(TrafficMeter, CountsEachCommandOnceAndAgainForEveryClientItGoesTo) {
    struct Case {
        TrafficQuantity quantity;
        int sender;
        TrafficSpan span;
        long long total;
    };
    const double kNoEnd = TrafficSpan().untilMs;
    const Case cases[] = {
        {TrafficQuantity::Commands, 0, {0, kNoEnd}, 4},
        {TrafficQuantity::BytesSent, 0, {0, kNoEnd}, 26},
        {TrafficQuantity::Deliveries, 0, {0, kNoEnd}, 12},
        {TrafficQuantity::BytesDelivered, 0, {0, kNoEnd}, 78},
        {TrafficQuantity::Commands, 1, {0, kNoEnd}, 1},
        {TrafficQuantity::Commands, TrafficMeter::kEveryone, {0, kNoEnd}, 5},
        {TrafficQuantity::Deliveries, TrafficMeter::kEveryone, {0, kNoEnd}, 13},
        {TrafficQuantity::Commands, 0, {200, 1500}, 2},  // its start within, its end not
        {TrafficQuantity::Commands, 2, {0, kNoEnd}, 0},
    };
    const TrafficMeter meter = sampleTraffic();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "quantity " << static_cast<int>(c.quantity) << ", sender " << c.sender
                                        << ", from " << c.span.fromMs);
        EXPECT_EQ(meter.total(c.quantity, c.sender, c.span), c.total);
    }
    EXPECT_EQ(meter.perSecond(TrafficQuantity::Commands, TrafficMeter::kEveryone, 3),
              (std::vector<long long>{3, 2, 0}));
    EXPECT_EQ(meter.perSecond(TrafficQuantity::Deliveries, 0, 1),
              (std::vector<long long>{12}));  // later ones in the last
    EXPECT_EQ(meter.commonest(0), (std::pair<QString, int>{"héllo", 3}));
    EXPECT_EQ(meter.commonest(0, {150, 2000}), (std::pair<QString, int>{"héllo", 2}));
    EXPECT_EQ(meter.commonest(1).second, 0);  // no text came twice
    EXPECT_EQ(meter.lastMs(), 1500);
}

// Fixed seconds from 0 would split the busiest second of each of these in two.
TEST(TrafficMeter, TheBusiestSecondIsAWindowSlidingOverTheCommandsTimes) {
    struct Case {
        const char* name;
        std::vector<double> times;
        long long most;
        double fromMs;
    };
    const Case cases[] = {
        {"none", {}, 0, 0},
        {"one", {700}, 1, 700},
        {"across a second's edge", {600, 900, 1100, 1400, 2500}, 4, 600},
        {"a window holds less than 1 s", {0, 999.9, 1000}, 2, 0},
        {"the later of two", {0, 1000, 3000, 3100, 3999}, 3, 3000},
        {"out of order", {1400, 100, 1300, 1200, 5000}, 3, 1200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrafficMeter meter;
        for (double atMs : c.times) {
            meter.add(0, atMs, "KX::stopTalk{}", 2);
        }
        const TrafficPeak commands = meter.peak(TrafficQuantity::Commands, 0);
        EXPECT_EQ(commands.amount, c.most);
        EXPECT_EQ(commands.fromMs, c.fromMs);
        EXPECT_EQ(meter.peak(TrafficQuantity::Deliveries, TrafficMeter::kEveryone).amount, 2 * c.most);
    }
    // Within a span only: the window from 600 ms loses the command before it starts.
    TrafficMeter meter;
    for (double atMs : {600.0, 900.0, 1100.0, 1400.0}) {
        meter.add(0, atMs, "x", 1);
    }
    const TrafficPeak later = meter.peak(TrafficQuantity::Commands, 0, {700, 5000});
    EXPECT_EQ(later.amount, 3);
    EXPECT_EQ(later.fromMs, 900);
}

TEST(TrafficChecker, TellsWhatEachBoundAllowsAndWhatWasFound) {
    struct Case {
        TrafficBound bound;
        bool passed;
        const char* expected;
        const char* found;
    };
    const auto bound = [](int player, TrafficQuantity quantity, bool perSecond, long long atMost, int fromMs = 0,
                          std::optional<int> untilMs = std::nullopt) {
        TrafficBound made;
        made.player = player;
        made.quantity = quantity;
        made.perSecond = perSecond;
        made.atMost = atMost;
        made.fromMs = fromMs;
        made.untilMs = untilMs;
        return made;
    };
    const int server = TrafficBound::kServer;
    const Case cases[] = {
        {bound(0, TrafficQuantity::Commands, false, 4), true, "alpha sends at most 4 commands over the session",
         "alpha sent 4 commands, 3 of them héllo"},
        {bound(0, TrafficQuantity::Commands, false, 1, 0, 1000), false, "alpha sends at most 1 command from 0 s to 1 s",
         "alpha sent 2 commands, 2 of them héllo"},
        {bound(0, TrafficQuantity::Commands, true, 3), true, "alpha sends at most 3 commands in any one second",
         "alpha sent 3 commands in the second from 0.1 s"},
        {bound(1, TrafficQuantity::BytesSent, false, 0, 1000), true, "bravo sends at most 0 bytes from 1 s to the end",
         "bravo sent 0 bytes"},
        {bound(TrafficBound::kEveryPlayer, TrafficQuantity::Commands, false, 1), false,
         "every player sends at most 1 command over the session",
         "the most: alpha sent 4 commands, 3 of them héllo; 1 of 2 players went beyond"},
        {bound(TrafficBound::kEveryPlayer, TrafficQuantity::Commands, false, 4), true,
         "every player sends at most 4 commands over the session", "the most: alpha sent 4 commands, 3 of them héllo"},
        {bound(server, TrafficQuantity::Commands, true, 3), false,
         "the server receives at most 3 commands in any one second",
         "the server received 4 commands in the second from 0.1 s"},
        {bound(server, TrafficQuantity::Deliveries, false, 13), true,
         "the server sends out at most 13 deliveries over the session", "the server sent out 13 deliveries"},
        {bound(server, TrafficQuantity::BytesDelivered, false, 60, 0, 1200), false,
         "the server sends out at most 60 bytes from 0 s to 1.2 s", "the server sent out 61 bytes"},
    };
    Scenario scenario;
    scenario.durationMs = 2000;
    scenario.players = {PlayerSetup{"alpha", 2, "Lobby", MicrophoneMode::VoiceActivation, {}},
                        PlayerSetup{"bravo", 3, "Lobby", MicrophoneMode::VoiceActivation, {}}};
    const TrafficMeter meter = sampleTraffic();
    const TrafficChecker checker(scenario, meter);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        const CheckOutcome outcome = checker.judge(c.bound);
        EXPECT_EQ(outcome.passed, c.passed);
        EXPECT_EQ(outcome.expected.toStdString(), c.expected);
        EXPECT_EQ(outcome.found.toStdString(), c.found);
        EXPECT_EQ(checker.toldAtMs(c.bound), c.bound.untilMs.value_or(2000));
    }
    EXPECT_EQ(checker.subject(cases[0].bound).toStdString(), "alpha");
    EXPECT_EQ(checker.subject(cases[4].bound).toStdString(), "every player");
    EXPECT_EQ(checker.subject(cases[6].bound).toStdString(), "server");
}

// A delay depends on the seed, the path, the two clients and the running number alone. The
// networks are const here, so asking for delays cannot shift later ones, and a session can be
// repeated from its seed.
TEST(Network, DrawsEachPathsDelaysFromItsRangeAndTheSeed) {
    const NetworkSetup setup;
    const Network first(setup, 7);
    const Network again(setup, 7);
    const Network other(setup, 8);
    int differing = 0;
    for (uint64_t n = 0; n < 200; ++n) {
        const std::pair<NetworkPath, DelayRange> paths[] = {
            {NetworkPath::Command, setup.command}, {NetworkPath::Voice, setup.voice}, {NetworkPath::Move, setup.move}};
        for (const auto& path : paths) {
            const double delay = first.delayMs(path.first, 2, 3, n);
            EXPECT_GE(delay, path.second.minMs);
            EXPECT_LE(delay, path.second.maxMs);
            EXPECT_EQ(delay, again.delayMs(path.first, 2, 3, n));
            // Counts the draws that another seed changes. A few may agree by chance, so this is a
            // sum and not a check for each draw.
            differing += delay != other.delayMs(path.first, 2, 3, n) ? 1 : 0;
        }
    }
    // There are 200 numbers on 3 paths, 600 draws in all. More than 590 must differ, which leaves
    // room for at most 9 equal ones.
    EXPECT_GT(differing, 590);
}

// delayMs() draws each delay by itself; deliveryMs() also remembers earlier deliveries and holds
// back one that would overtake them. That memory is why this network is not const and why the
// calls must be made in sending order.
TEST(Network, KeepsTheServersOrderWhereARealServerKeepsIt) {
    Network network(NetworkSetup{}, 3);
    double lastVoice = 0;
    double lastOrdered = 0;
    for (int i = 0; i < 400; ++i) {
        const double sent = i * 2.0;  // closer together than the delays differ
        // Commands and moves from any sender reach one receiver over one ordered connection.
        const double command = network.deliveryMs(NetworkPath::Command, static_cast<ClientId>(2 + i % 3), 9, sent);
        // The move comes from client 5 and the command from 2, 3 or 4, all at the same moment. It
        // still may not arrive before the command, because the order belongs to the receiver and
        // not to the sender.
        const double move = network.deliveryMs(NetworkPath::Move, 5, 9, sent);
        EXPECT_GE(command, lastOrdered);
        EXPECT_GE(move, command);
        // The move is the later of the two in each round, so it is the bound for the command of
        // the next one.
        lastOrdered = move;
        // A voice keeps its own order per speaker and listener.
        const double voice = network.deliveryMs(NetworkPath::Voice, 2, 9, sent);
        EXPECT_GE(voice, lastVoice);
        // Keeping the order may only delay a voice further. It never arrives sooner than 20 ms
        // after it was sent.
        EXPECT_GE(voice, sent + 20);
        lastVoice = voice;
    }
}

// Voice and commands are not ordered against each other, so the plugin has to cope with both
// orders. The test shows that a run really contains both.
TEST(Network, AVoiceMayComeBeforeOrAfterTheCommandSentWithIt) {
    Network network(NetworkSetup{}, 3);
    int voiceFirst = 0;
    int commandFirst = 0;
    // 400 different listeners give 400 independent pairs. With one listener, the order kept from
    // earlier deliveries would influence the later ones.
    for (ClientId listener = 100; listener < 500; ++listener) {
        const double command = network.deliveryMs(NetworkPath::Command, 2, listener, 1000);
        const double voice = network.deliveryMs(NetworkPath::Voice, 2, listener, 1000);
        (voice < command ? voiceFirst : commandFirst) += 1;
    }
    // At least 21 of the 400 pairs must fall on each side. A tie counts as the command coming
    // first.
    EXPECT_GT(voiceFirst, 20);
    EXPECT_GT(commandFirst, 20);
}

// The record holds the position and direction in round brackets, then the two frequencies and two
// more numbers in braces, the key last.
TEST(GameState, WritesTheRecordAsAGameScriptDoes) {
    GameState game;
    game.apply(GameUpdate{Point{52.5, -7.25, 3}, 270, 45, 32, 1, 0});
    EXPECT_EQ(game.recordText().toStdString(), "[brix_ts3](52.5;-7.25;3;270){45;32;1;0}[/brix_ts3]");
    // An update carries only the fields that are set, and apply() leaves the others as they were.
    // So the second record repeats position, direction and frequencies, and only its last number
    // goes from 0 to 2.
    GameUpdate keyOnly;
    keyOnly.key = 2;
    game.apply(keyOnly);
    EXPECT_EQ(game.recordText().toStdString(), "[brix_ts3](52.5;-7.25;3;270){45;32;1;2}[/brix_ts3]");
}

// The rows cover where plain number formatting goes wrong: 1e6 must not turn into an exponent,
// 123.4567 is rounded up to 123.457, trailing zeros are dropped, and -0.0004 rounds to "0" without
// a minus sign.
TEST(GameState, CoordinatesArePlainDecimalsWithAtMostThreePlaces) {
    const std::pair<double, const char*> cases[] = {
        {0, "0"},         {25, "25"},     {-0.5, "-0.5"}, {123.4567, "123.457"},
        {1e6, "1000000"}, {0.00001, "0"}, {-0.0004, "0"}, {1234567.25, "1234567.25"},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(recordCoordinate(row.first).toStdString(), row.second) << row.first;
    }
}

// Each process sends its figures as JSON, and the merge must work on the distribution. Percentiles
// of two processes cannot be combined afterwards from the finished percentiles.
TEST(LagStats, MergesAcrossProcessesThroughJson) {
    LagStats first;
    for (int i = 0; i < 99; ++i) {
        first.add(0.2);
    }
    LagStats second;
    second.add(7.5);
    second.add(-1);  // a clock step never counts as negative lag
    LagStats merged;
    merged.merge(LagStats::fromJson(first.toJson()));
    merged.merge(LagStats::fromJson(second.toJson()));
    // 99 values, the 7.5 and the negative one make 101: a negative lag is counted as an event and
    // not thrown away.
    EXPECT_EQ(merged.count(), 101);
    EXPECT_DOUBLE_EQ(merged.maxMs(), 7.5);
    EXPECT_NEAR(merged.percentileMs(0.5), 0.25, 1e-9);  // the 0.2 ms bucket ends at 0.25
    // 0.995 of 101 values is 100.495, so the percentile falls on the last and largest one, the
    // 7.5.
    EXPECT_NEAR(merged.percentileMs(0.995), 7.5, 1e-9);
    // The -1 enters the sum as 0, which leaves (19.8 + 7.5) / 101, about 0.27 ms.
    EXPECT_NEAR(merged.meanMs(), (99 * 0.2 + 7.5) / 101, 1e-9);
}

// A session whose events came far later than scripted says that the machine could not keep
// up, with its own status; the same failures at a lag the checks allow are the plugin's.
TEST(SessionReport, FailedChecksUnderAHeavyLagAreTheMachinesNotThePlugins) {
    struct Case {
        const char* name;
        double lagMs;
        bool checkPassed;
        bool problem;
        int status;
    };
    const Case cases[] = {
        {"failed, kept up", 120, false, false, 1},
        {"failed at the limit", 250, false, false, 1},
        {"failed beyond it", 251, false, false, 4},
        {"passed beyond it", 5000, true, false, 0},
        {"a fault of the plugin beyond it", 5000, false, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scenario scenario;
        PlayerSetup alpha;
        alpha.name = "alpha";
        alpha.id = 2;
        scenario.players.push_back(alpha);
        SessionReport report(scenario, false, true);
        LagStats relayed;
        relayed.add(3);
        relayed.add(c.lagMs);
        report.summary(
            0, QJsonObject{{"lag", QJsonObject{{"scheduled", LagStats().toJson()}, {"relayed", relayed.toJson()}}}});
        report.outcome(1000, "alpha",
                       CheckOutcome{c.checkPassed, "alpha hears bravo", "no voice of bravo reaches alpha"});
        if (c.problem) {
            report.problem("alpha: 1 sound was never released");
        }
        EXPECT_EQ(report.keptUp(), c.lagMs <= 250);
        testing::internal::CaptureStdout();
        EXPECT_EQ(report.finish(2000), c.status);
        const std::string json = testing::internal::GetCapturedStdout();
        EXPECT_NE(json.find(c.lagMs <= 250 ? "\"keptUp\": true" : "\"keptUp\": false"), std::string::npos) << json;
    }
}

// googletest makes a new fixture for each test, so each has a directory of its own, which is
// removed with its contents when the fixture goes.
class ScenarioFile : public ::testing::Test {
protected:
    // Puts the text into one fixed file and returns its path, which also begins the loader's error
    // lines. Opening for writing only empties an existing file, so a test may call this again in a
    // loop.
    QString write(const char* text) {
        const QString path = directory.path() + "/scenario.json";
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        // The QFile is closed as the method returns, which writes out what it still buffers. The
        // caller can load the path at once.
        return path;
    }
    QTemporaryDir directory;
};

// The entries stand in the file as 900, 0, 900, so the test fails if the loader keeps the file's
// order or breaks the tie at 900 the other way round.
TEST_F(ScenarioFile, ReadsChannelsPlayersAndATimelineInTimeOrder) {
    const QString path = write(R"({
      "channels": [{"path": "PvP_VYN/RT", "password": "7086"}, {"path": "Lobby"}],
      "players": [
        {"name": "alpha", "id": 2, "channel": "Lobby", "microphone": "ptt", "game": {"short": 45}},
        {"name": "bravo", "id": 3, "channel": "PvP_VYN/RT"}
      ],
      "timeline": [
        {"at": 900, "player": "bravo", "expect": [{"hears": "alpha", "overRadio": "short", "volume": 0.5},
                                                  {"beep": "none", "within": 300}]},
        {"at": 0, "until": 2000, "player": "alpha", "stream": {"every": 250, "path": [[10, 0, 0]], "key": "short"}},
        {"at": 900, "player": "alpha", "speak": true, "until": 1500}
      ]
    })");
    Scenario scenario;
    QString error;
    // Loading is an ASSERT, as are the sizes below, because the lines after them index into the
    // lists and would read past their end.
    ASSERT_TRUE(ScenarioLoader::load(path, &scenario, &error)) << error.toStdString();
    ASSERT_EQ(scenario.channels.size(), 3u);
    EXPECT_EQ(scenario.channels[0].path.toStdString(), "PvP_VYN");  // a parent left out, created first
    EXPECT_EQ(scenario.channels[1].path.toStdString(), "PvP_VYN/RT");
    EXPECT_EQ(scenario.channels[1].password.toStdString(), "7086");
    EXPECT_EQ(scenario.channels[2].path.toStdString(), "Lobby");
    ASSERT_EQ(scenario.players.size(), 2u);
    EXPECT_EQ(scenario.players[0].microphone, MicrophoneMode::PushToTalk);
    EXPECT_EQ(scenario.players[0].game.shortFrequency, 45);
    // bravo names no microphone in the file, so this is the default.
    EXPECT_EQ(scenario.players[1].microphone, MicrophoneMode::VoiceActivation);

    ASSERT_EQ(scenario.timeline.size(), 3u);
    EXPECT_EQ(scenario.timeline[0].kind, ActionKind::Stream);
    EXPECT_EQ(scenario.timeline[0].stream.everyMs, 250);
    ASSERT_EQ(scenario.timeline[0].stream.path.size(), 1u);
    EXPECT_EQ(scenario.timeline[0].stream.path[0].x, 10);
    // The key name "short" of the stream arrives as the number that the game record carries, here
    // 1.
    EXPECT_EQ(scenario.timeline[0].update.key, 1);
    EXPECT_EQ(scenario.timeline[1].kind, ActionKind::Expect);  // same time: file order
    EXPECT_EQ(scenario.timeline[2].kind, ActionKind::Speak);
    EXPECT_EQ(scenario.timeline[2].untilMs, 1500);

    // The "expect" list of one timeline entry stays together as the checks of one action. Both are
    // bravo's, the player named by the entry.
    const std::vector<Check>& checks = scenario.timeline[1].checks;
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(checks[0].kind, CheckKind::HearsRadio);
    // Players in a check are positions in scenario.players, not client ids: bravo is 1 although
    // its id is 3, and alpha is 0 although its id is 2.
    EXPECT_EQ(checks[0].player, 1);
    EXPECT_EQ(checks[0].other, 0);
    EXPECT_EQ(checks[0].text.toStdString(), "short");
    EXPECT_EQ(checks[0].value, 0.5);
    EXPECT_EQ(checks[1].kind, CheckKind::Beep);
    EXPECT_EQ(checks[1].withinMs, 300);
    // The last event is the end of the stream at 2000, given by its "until". It is neither the
    // latest start, 900, nor the end of the speech, 1500; so 2000 + 500.
    EXPECT_EQ(scenario.durationMs, 2500);  // half a second after the last event
}

// Here each optional form is read once in its short and once in its long version: a command as a
// bare text or as an object, "expect" as a single check and not a list, and a network with just
// one of its paths given.
TEST_F(ScenarioFile, ReadsTheNetworkRawCommandsAndClientsWithoutThePlugin) {
    const QString path = write(R"({
      "network": {"voice": [0, 80]},
      "channels": [{"path": "Lobby"}],
      "players": [
        {"name": "alpha", "id": 2, "channel": "Lobby", "says": "bravo two, moving to the ridge"},
        {"name": "mallory", "id": 9, "channel": "Lobby", "plugin": false}
      ],
      "timeline": [
        {"at": 100, "player": "mallory", "command": "2:KX::stopTalk{}"},
        {"at": 200, "player": "mallory", "command": {"text": "ab", "repeat": 3, "connection": "other"}},
        {"at": 300, "player": "alpha", "expect": {"gone": "mallory"}}
      ]
    })");
    Scenario scenario;
    QString error;
    ASSERT_TRUE(ScenarioLoader::load(path, &scenario, &error)) << error.toStdString();
    // A range is written as [fewest, most], and 0 is allowed as the fewest.
    EXPECT_EQ(scenario.network.voice.minMs, 0);
    EXPECT_EQ(scenario.network.voice.maxMs, 80);
    EXPECT_EQ(scenario.network.command.minMs, NetworkSetup().command.minMs);  // the rest keep their defaults
    EXPECT_EQ(scenario.network.move.maxMs, NetworkSetup().move.maxMs);
    EXPECT_TRUE(scenario.players[0].plugin);
    EXPECT_FALSE(scenario.players[1].plugin);
    EXPECT_EQ(scenario.players[0].says.toStdString(), "bravo two, moving to the ridge");
    EXPECT_TRUE(scenario.players[1].says.isEmpty());  // speaks its name and call sign
    ASSERT_EQ(scenario.timeline.size(), 3u);
    EXPECT_EQ(scenario.timeline[0].kind, ActionKind::Command);
    EXPECT_EQ(scenario.timeline[0].text.toStdString(), "2:KX::stopTalk{}");
    // A command given as a bare text is sent once and over the connection in use. Only the object
    // form can say otherwise, as the next entry does.
    EXPECT_EQ(scenario.timeline[0].repeat, 1);
    EXPECT_FALSE(scenario.timeline[0].otherConnection);
    EXPECT_EQ(scenario.timeline[1].text.toStdString(), "ab");
    EXPECT_EQ(scenario.timeline[1].repeat, 3);
    EXPECT_TRUE(scenario.timeline[1].otherConnection);
    ASSERT_EQ(scenario.timeline[2].checks.size(), 1u);
    EXPECT_EQ(scenario.timeline[2].checks[0].kind, CheckKind::Gone);
    // mallory is the second player, so the check holds 1 and not the id 9.
    EXPECT_EQ(scenario.timeline[2].checks[0].other, 1);
}

TEST_F(ScenarioFile, ReadsTrafficBoundsOfPlayersEveryPlayerAndTheServer) {
    const QString path = write(R"({
      "channels": [{"path": "Lobby"}],
      "players": [{"name": "alpha", "id": 2, "channel": "Lobby"}, {"name": "bravo", "id": 3, "channel": "Lobby"}],
      "duration": 5000,
      "traffic": [
        {"player": "bravo", "sendsAtMost": 4, "sendsAtMostPerSecond": 2, "from": 1000, "until": 4000},
        {"player": "*", "sendsAtMostBytes": 900},
        {"serverReceivesAtMost": 40, "serverReceivesAtMostPerSecond": 9, "serverDeliversAtMost": 80,
         "serverDeliversAtMostPerSecond": 18, "serverDeliversAtMostBytes": 7000}
      ]
    })");
    struct Wanted {
        int player;
        TrafficQuantity quantity;
        bool perSecond;
        long long atMost;
        int fromMs;
        std::optional<int> untilMs;
        const char* field;
    };
    const int server = TrafficBound::kServer;
    const Wanted wanted[] = {
        {1, TrafficQuantity::Commands, false, 4, 1000, 4000, "traffic[0].sendsAtMost"},
        {1, TrafficQuantity::Commands, true, 2, 1000, 4000, "traffic[0].sendsAtMostPerSecond"},
        {TrafficBound::kEveryPlayer, TrafficQuantity::BytesSent, false, 900, 0, std::nullopt,
         "traffic[1].sendsAtMostBytes"},
        {server, TrafficQuantity::Commands, false, 40, 0, std::nullopt, "traffic[2].serverReceivesAtMost"},
        {server, TrafficQuantity::Commands, true, 9, 0, std::nullopt, "traffic[2].serverReceivesAtMostPerSecond"},
        {server, TrafficQuantity::Deliveries, false, 80, 0, std::nullopt, "traffic[2].serverDeliversAtMost"},
        {server, TrafficQuantity::Deliveries, true, 18, 0, std::nullopt, "traffic[2].serverDeliversAtMostPerSecond"},
        {server, TrafficQuantity::BytesDelivered, false, 7000, 0, std::nullopt, "traffic[2].serverDeliversAtMostBytes"},
    };
    Scenario scenario;
    QString error;
    ASSERT_TRUE(ScenarioLoader::load(path, &scenario, &error)) << error.toStdString();
    ASSERT_EQ(scenario.traffic.size(), std::size(wanted));
    for (size_t i = 0; i < std::size(wanted); ++i) {
        SCOPED_TRACE(wanted[i].field);
        const TrafficBound& bound = scenario.traffic[i];
        EXPECT_EQ(bound.player, wanted[i].player);
        EXPECT_EQ(bound.quantity, wanted[i].quantity);
        EXPECT_EQ(bound.perSecond, wanted[i].perSecond);
        EXPECT_EQ(bound.atMost, wanted[i].atMost);
        EXPECT_EQ(bound.fromMs, wanted[i].fromMs);
        EXPECT_EQ(bound.untilMs, wanted[i].untilMs);
        EXPECT_EQ(bound.field.toStdString(), wanted[i].field);
    }
}

TEST_F(ScenarioFile, RefusesTrafficBoundsThatCannotBeJudged) {
    const char* kHead = R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
                          "duration": 3000, "traffic": )";
    const std::pair<const char*, const char*> cases[] = {
        {R"("a")", "traffic: must be a list of bounds"},
        {R"([7])", "traffic[0]: must be an object such as"},
        {R"([{"player": "a"}])", "traffic[0]: bounds nothing; give one of sendsAtMost,"},
        {R"([{"player": "a", "sendsAtMots": 1}])", "traffic[0].sendsAtMots: unknown field; expected one of from,"},
        {R"([{"sendsAtMostPerSecond": 1}])", "traffic[0].sendsAtMostPerSecond: bounds a player: give \"player\""},
        {R"([{"player": "*", "serverDeliversAtMost": 1}])",
         "traffic[0].serverDeliversAtMost: bounds the server, which names no player"},
        {R"([{"player": "b", "sendsAtMost": 1}])", "traffic[0].player: \"b\" is not one of the scenario's players"},
        {R"([{"player": "a", "sendsAtMostBytes": "many"}])",
         "traffic[0].sendsAtMostBytes: must be a whole number, not \"many\""},
        {R"([{"serverReceivesAtMost": -3}])", "traffic[0].serverReceivesAtMost: must be from 0 to"},
        {R"([{"serverReceivesAtMost": 3, "from": 2000, "until": 2000}])",
         "traffic[0].until: 2000 ms is not after \"from\" (2000 ms)"},
        {R"([{"serverReceivesAtMost": 3, "until": 3001}])",
         "traffic[0].until: 3001 ms is after the end of the scenario (duration 3000 ms)"},
        {R"([{"serverReceivesAtMost": 3, "from": 3000}])",
         "traffic[0].from: 3000 ms is not before the end of the scenario (duration 3000 ms)"},
    };
    for (const auto& row : cases) {
        const QString path = write((QString(kHead) + row.first + "}").toUtf8().constData());
        Scenario scenario;
        QString error;
        EXPECT_FALSE(ScenarioLoader::load(path, &scenario, &error)) << row.second;
        EXPECT_NE(error.indexOf(row.second), -1) << error.toStdString();
        EXPECT_TRUE(error.startsWith(path + ":2: traffic")) << error.toStdString();
        EXPECT_EQ(error.count('\n'), 0) << error.toStdString();
    }
}

// The loader collects mistakes instead of stopping at the first, and sorts them by line, so
// "network" and "description" come last because they stand last. Lines count from 1 at the opening
// brace, which makes the layout of this text part of the test.
TEST_F(ScenarioFile, TellsEveryMistakeAtOnceInTheOrderOfTheLines) {
    const QString path = write(R"({
      "channels": [{"path": "Lobby"}],
      "players": [{"name": "alpha", "id": 2, "channel": "Nowhere"}],
      "timeline": [
        {"at": -5, "player": "alpha", "speak": true},
        {"at": 10, "player": "alpha", "speak": true}
      ],
      "network": {"move": [30, 10]},
      "description": 5
    })");
    Scenario scenario;
    QString error;
    ASSERT_FALSE(ScenarioLoader::load(path, &scenario, &error));
    const QStringList lines = error.split('\n');
    // Exactly four parts also means that the error has no line break at its end, that the valid
    // entry at 10 is not blamed, and that alpha's unknown channel causes no further errors where
    // the timeline names alpha.
    ASSERT_EQ(lines.size(), 4) << error.toStdString();
    EXPECT_EQ(lines[0].toStdString(),
              (path + ":3: players[0].channel: \"Nowhere\" is not one of the scenario's channels").toStdString());
    // The upper limit of 86400000 ms is one day: 24 * 60 * 60 * 1000.
    EXPECT_EQ(lines[1].toStdString(), (path + ":5: timeline[0].at: must be from 0 to 86400000, not -5").toStdString());
    EXPECT_EQ(lines[2].toStdString(),
              (path + ":8: network.move: the most (10 ms) is below the fewest (30 ms)").toStdString());
    EXPECT_EQ(lines[3].toStdString(), (path + ":9: description: must be a text, not 5").toStdString());
}

TEST_F(ScenarioFile, NamesTheFieldOfAMistake) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"channels": [{"path": "A//B"}], "players": [{"name": "a", "id": 1, "channel": "A"}]})",
         "channels[0].path: \"A//B\" is no channel path"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a b", "id": 1, "channel": "A"}]})",
         "players[0].name: \"a b\" is no valid name"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 70000, "channel": "A"}]})",
         "players[0].id: must be from 1 to 65535, not 70000"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A", "says": ["hi"]}]})",
         "players[0].says: must be a text, not a list"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"hears": "a", "in3d": true}}]})",
         "timeline[0].expect.hears: a player never hears their own voice"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"volume": 0.5}}]})",
         "timeline[0].expect.volume: belongs to \"overRadio\", which is missing"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "connection": "back"}]})",
         "timeline[0].connection: a has not lost the connection"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "until": 5, "player": "a", "speak": true}]})",
         "timeline[0].until: 5 ms is not after \"at\" (5 ms)"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A", "settings": 5}]})",
         "players[0].settings: must be an object such as {\"longRadioEar\": \"left\"}, not 5"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A",
             "settings": {"longRadioPan": "left"}}]})",
         "players[0].settings.longRadioPan: unknown field; expected one of longRadioEar, longRadioVolume, "
         "shortRadioEar, shortRadioVolume"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A",
             "settings": {"longRadioEar": true}}]})",
         "players[0].settings.longRadioEar: must be a text or a number, as the file holds it, not true"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}, {"name": "b", "id": 2, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"hears": "b", "in3d": true, "ear": "left"}}]})",
         "timeline[0].expect.ear: belongs to \"overRadio\", \"hiss\" or \"beep\", which are missing"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"hiss": 0.1, "level": 0.5}}]})",
         "timeline[0].expect.level: belongs to \"overRadio\" or \"beep\", which are missing"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"hiss": 0.1, "ear": "middle"}}]})",
         "timeline[0].expect.ear: must be one of \"left\", \"right\", \"both\", not \"middle\""},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"beep": "any", "level": -1}}]})",
         "timeline[0].expect.level: must be 0 or more"},
        {R"({"channels": [{"path": "A"}], "players": [{"name": "a", "id": 1, "channel": "A"}],
            "timeline": [{"at": 5, "player": "a", "expect": {"beep": "none", "ear": "left"}}]})",
         "timeline[0].expect.ear: no beep plays in any ear or at any level"},
    };
    for (const auto& row : cases) {
        const QString path = write(row.first);
        Scenario scenario;
        QString error;
        EXPECT_FALSE(ScenarioLoader::load(path, &scenario, &error)) << row.second;
        EXPECT_NE(error.indexOf(row.second), -1) << error.toStdString();
        EXPECT_TRUE(error.startsWith(path)) << error.toStdString();
    }
}

// A listener's answer with one voice in it, as a player process sends it: the short-range
// radio hisses for a strongest signal of 0.75 and the strongest announced to it is given.
QJsonObject snapshotWith(ClientId speaker, const QJsonObject& voice, double announcedStrongest = 0.75) {
    // Voices are keyed by the client id as a text. Passing an id other than alpha's 2 thus gives
    // an answer in which alpha is not on the server.
    return QJsonObject{{"voices", QJsonObject{{QString::number(speaker), voice}}},
                       {"announced", QJsonObject{{"short", announcedStrongest}}},
                       {"gone", QJsonObject{}},
                       {"hiss", QJsonObject{{"short", 0.05625}, {"long", 0.0}}},
                       {"microphone", "voice"},
                       {"beeps", QJsonArray{}},
                       {"log", QJsonArray{}}};
}

// signal: the strongest on the radio as the hiss tells it; ownSignal: the speaker's own.
QJsonObject voice(const char* kind, const char* radio, QJsonValue ownSignal, QJsonValue signal, bool distorted,
                  QJsonArray position) {
    // "muted" is derived from the kind, so the two can never contradict each other. The kind is
    // wrapped in a QString because == on two char pointers would compare addresses and not texts.
    return QJsonObject{{"kind", kind},           {"muted", QString(kind) == "muted"},
                       {"placed", true},         {"position", position},
                       {"distorted", distorted}, {"radio", radio},
                       {"signal", signal},       {"ownSignal", ownSignal}};
}

// Alpha (client 2) and bravo (client 3) in the lobby.
Scenario alphaAndBravo() {
    Scenario scenario;
    scenario.players = {PlayerSetup{"alpha", 2, "Lobby", MicrophoneMode::VoiceActivation, {}},
                        PlayerSetup{"bravo", 3, "Lobby", MicrophoneMode::VoiceActivation, {}}};
    return scenario;
}

// Bravo hears alpha over the short-range radio with about that volume.
Check bravoHearsAlphaOnShort(double volume) {
    Check radio;
    radio.kind = CheckKind::HearsRadio;
    radio.player = 1;
    radio.other = 0;
    radio.text = "short";
    radio.value = volume;
    return radio;
}

TEST(ExpectationChecker, JudgesWhatTheListenerHears) {
    const Scenario scenario = alphaAndBravo();
    const ExpectationChecker checker(scenario);
    const Check radio = bravoHearsAlphaOnShort(0.75);
    Check weaker = radio;
    weaker.value = 0.5;
    Check anyRadio = radio;
    anyRadio.text = "any";
    anyRadio.distorted = false;
    Check in3d;
    in3d.kind = CheckKind::Hears3d;
    in3d.player = 1;
    in3d.other = 0;
    in3d.position = Point{0, -8, 0};
    Check silent = in3d;
    silent.kind = CheckKind::DoesNotHear;
    silent.position.reset();

    const QJsonObject strongest = voice("radio", "short", 0.75, 0.75, true, {0, 0, 0});
    const QJsonObject overShort = voice("radio", "short", 0.5, 0.75, true, {0, 0, 0});
    const QJsonObject over3d = voice("3d", "", QJsonValue(), QJsonValue(), false, {0, -8.04, 0});
    const QJsonObject muted = voice("muted", "", QJsonValue(), QJsonValue(), false, {0, -400, 0});
    struct Case {
        const Check& check;
        QJsonObject heard;
        double announcedStrongest;
        bool passed;
        const char* expected;
        const char* found;
    };
    const Case cases[] = {
        {radio, strongest, 0.75, true, "bravo hears alpha over the short-range radio with volume about 0.75",
         "bravo hears alpha over the short-range radio, volume 0.75, distorted"},
        {weaker, overShort, 0.75, true, "bravo hears alpha over the short-range radio with volume about 0.5",
         "bravo hears alpha over the short-range radio, volume 0.5 (the hiss tells a strongest signal of 0.75), "
         "distorted"},
        {radio, voice("radio", "short", 0.75, 0.6, true, {0, 0, 0}), 0.75, false,
         "bravo hears alpha over the short-range radio with volume about 0.75",
         "bravo hears alpha over the short-range radio, volume 0.75 (the hiss tells a strongest signal of 0.6), "
         "distorted"},
        {weaker, voice("radio", "short", 0.5, 0.3, true, {0, 0, 0}), 0.75, false,
         "bravo hears alpha over the short-range radio with volume about 0.5",
         "bravo hears alpha over the short-range radio, volume 0.5 (the hiss tells a strongest signal of 0.3), "
         "distorted"},
        {radio, voice("radio", "long", 0.75, 0.75, true, {0, 0, 0}), 0.75, false,
         "bravo hears alpha over the short-range radio with volume about 0.75",
         "bravo hears alpha over the long-range radio, volume 0.75 (the hiss tells a strongest signal of 0.75), "
         "distorted"},
        {weaker, voice("radio", "short", 0.45, 0.45, true, {0, 0, 0}), 0.45, false,
         "bravo hears alpha over the short-range radio with volume about 0.5",
         "bravo hears alpha over the short-range radio, volume 0.45, distorted"},
        {anyRadio, strongest, 0.75, false, "bravo hears alpha over a radio with volume about 0.75, not distorted",
         "bravo hears alpha over the short-range radio, volume 0.75, distorted"},
        {in3d, over3d, 0.75, true, "bravo hears alpha in 3D at about (0, -8, 0)",
         "bravo hears alpha in 3D at (0, -8.04, 0)"},
        {in3d, strongest, 0.75, false, "bravo hears alpha in 3D at about (0, -8, 0)",
         "bravo hears alpha over the short-range radio, volume 0.75, distorted"},
        {silent, muted, 0.75, true, "bravo does not hear alpha", "bravo has alpha muted while alpha talks"},
        {silent, over3d, 0.75, false, "bravo does not hear alpha", "bravo hears alpha in 3D at (0, -8.04, 0)"},
        {silent, QJsonObject(), 0.75, true, "bravo does not hear alpha", "alpha is not on bravo's server"},
    };
    for (const Case& row : cases) {
        const QJsonObject snapshot = row.heard.isEmpty() ? snapshotWith(9, over3d, row.announcedStrongest)
                                                         : snapshotWith(2, row.heard, row.announcedStrongest);
        const CheckOutcome outcome = checker.judge(row.check, snapshot, "Lobby");
        EXPECT_EQ(outcome.passed, row.passed) << row.found;
        EXPECT_EQ(outcome.expected.toStdString(), row.expected);
        EXPECT_EQ(outcome.found.toStdString(), row.found);
    }
}

// Near a full signal the hiss hardly changes with it: interface 26's hiss, measured in the
// audio within 5 % of its level, reads back as a signal far off. There the level must agree:
// a signal of 0.989 whose hiss is measured 2.2 % too loud (read as 0.965) holds on interface
// 26, not on interface 8, whose hiss is the volume the plugin set; 7 % too loud (0.94) holds
// on neither. Beside a stronger speaker the hiss may tell more, not less.
TEST(ExpectationChecker, AMeasuredHissAgreesInLevelNearAFullSignal) {
    const Scenario scenario = alphaAndBravo();
    const ExpectationChecker checker(scenario);
    const Check radio = bravoHearsAlphaOnShort(0.99);
    const struct {
        int api;
        double fromHiss;
        double strongest;  // announced on the radio; the speaker's own is 0.989
        bool passed;
    } cases[] = {
        {26, 0.965, 0.989, true}, {8, 0.965, 0.989, false}, {26, 0.94, 0.989, false}, {26, 0.975, 0.989, true},
        {8, 0.975, 0.989, true},  {26, 0.995, 1.0, true},   {26, 0.965, 1.0, true},   {26, 0.93, 1.0, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE("interface " + std::to_string(row.api) + ", the hiss reads " + std::to_string(row.fromHiss) +
                     ", the strongest " + std::to_string(row.strongest));
        QJsonObject snapshot =
            snapshotWith(2, voice("radio", "short", 0.989, row.fromHiss, true, {0, 0, 0}), row.strongest);
        snapshot["api"] = row.api;
        EXPECT_EQ(checker.judge(radio, snapshot, "Lobby").passed, row.passed);
    }
}

// The passing answer is built first, and the failing ones each add back a single trace of alpha.
// That way a failed row points to one rule.
TEST(ExpectationChecker, AGoneClientIsNeitherInViewNorNamedNorHeard) {
    Scenario scenario;
    scenario.players = {PlayerSetup{"alpha", 2, "Lobby", MicrophoneMode::VoiceActivation, {}},
                        PlayerSetup{"bravo", 3, "Lobby", MicrophoneMode::VoiceActivation, {}}};
    const ExpectationChecker checker(scenario);
    Check gone;
    gone.kind = CheckKind::Gone;
    gone.player = 1;
    gone.other = 0;
    // Takes the answer by value, so the field is removed from a copy that is then returned.
    const auto without = [](QJsonObject snapshot, const char* field) {
        snapshot.remove(field);
        return snapshot;
    };
    QJsonObject left =
        without(snapshotWith(9, voice("3d", "", QJsonValue(), QJsonValue(), false, {0, 0, 0})), "announced");
    // snapshotWith() gives the short-range radio a hiss, but with nobody announced any more a hiss
    // would be a trace of the client that left. Both radios are therefore set silent.
    left["hiss"] = QJsonObject{{"short", 0.0}, {"long", 0.0}};
    QJsonObject named = left;
    // The plugin used alpha's id 2 in a call at 2.000 s, after alpha had left at 1500 ms. The text
    // of that call is passed on in the finding.
    named["gone"] = QJsonObject{{"2", QJsonObject{{"since", 1500}, {"named", "hostUnmuteClients(1, [2]) at 2.000 s"}}}};
    QJsonObject ghost = left;
    ghost["hiss"] = QJsonObject{{"short", 0.3}, {"long", 0.0}};
    // A nullptr means that the check passes. The second row shows that a muted voice counts as
    // still being there: it is enough that the client is in view.
    const std::pair<QJsonObject, const char*> cases[] = {
        {left, nullptr},
        {snapshotWith(2, voice("muted", "", QJsonValue(), QJsonValue(), false, {0, 0, 0})),
         "alpha is still on bravo's server"},
        {named, "bravo's plugin still names alpha after alpha left: hostUnmuteClients(1, [2]) at 2.000 s"},
        {ghost, "bravo's short-range radio hisses at 0.3 with nobody in view transmitting on it"},
    };
    for (const auto& row : cases) {
        const CheckOutcome outcome = checker.judge(gone, row.first, "Lobby");
        EXPECT_EQ(outcome.expected.toStdString(), "bravo's plugin no longer knows alpha");
        EXPECT_EQ(outcome.passed, row.second == nullptr) << outcome.found.toStdString();
        // A passing row has no text to compare, and a std::string must not be compared with a null
        // pointer.
        if (row.second != nullptr) {
            EXPECT_EQ(outcome.found.toStdString(), row.second);
        }
    }
}

// Interface 26 numbers the wrong-password error anew and measures the hiss in the audio: a log
// check names interface 8's code and holds for the interface's own; a hiss holds within 5 %.
TEST(ExpectationChecker, TakesTheInterfacesOwnCodeAndMeasuredHiss) {
    Scenario scenario;
    scenario.players = {PlayerSetup{"alpha", 2, "Lobby", MicrophoneMode::VoiceActivation, {}}};
    const ExpectationChecker checker(scenario);
    Check log;
    log.kind = CheckKind::Log;
    log.player = 0;
    // The check is written with interface 8's code, 769. For interface 26 the checker looks for
    // 781 in its place, and a logged 769 no longer counts.
    log.text = "TS3 function return 769";
    log.withinMs = 500;
    Check hiss;
    hiss.kind = CheckKind::Hiss;
    hiss.player = 0;
    hiss.text = "short";
    // Within 5 % means 0.015 either way, so interface 26 passes from 0.285 to 0.315. Interface 8
    // reports its volume directly and is held closer: 0.304 passes and 0.31 does not.
    hiss.value = 0.3;
    // Builds bravo-free answers that differ in three things only: the interface, the one logged
    // line and the short-range hiss. The "api" field is what tells the checker which rules apply.
    const auto answer = [](int api, const char* logged, double shortHiss) {
        QJsonObject snapshot = snapshotWith(9, QJsonObject());
        snapshot["api"] = api;
        snapshot["log"] = QJsonArray{QJsonObject{{"t", 100}, {"text", logged}}};
        snapshot["hiss"] = QJsonObject{{"short", shortHiss}, {"long", 0.0}};
        return snapshot;
    };
    // A code must match as a whole number: the row with 7690 fails though its digits begin with
    // 769. Rows for a log check leave the hiss at 0 and rows for the hiss leave the log text
    // empty, as the other check does not look at them.
    const struct {
        const Check& check;
        int api;
        const char* logged;
        double shortHiss;
        bool passed;
    } cases[] = {
        {log, 8, "self:59 TS3 function return 769", 0, true},
        {log, 8, "self:59 TS3 function return 781", 0, false},
        {log, 26, "self:59 TS3 function return 781", 0, true},
        {log, 26, "self:59 TS3 function return 769", 0, false},
        {log, 26, "self:59 TS3 function return 7690", 0, false},
        {hiss, 8, "", 0.304, true},
        {hiss, 8, "", 0.31, false},
        {hiss, 26, "", 0.314, true},
        {hiss, 26, "", 0.286, true},
        {hiss, 26, "", 0.316, false},
        {hiss, 26, "", 0.284, false},
    };
    for (const auto& row : cases) {
        const CheckOutcome outcome = checker.judge(row.check, answer(row.api, row.logged, row.shortHiss), "Lobby");
        EXPECT_EQ(outcome.passed, row.passed) << "interface " << row.api << ": " << outcome.found.toStdString();
    }
}

// A stand-in for an interface-26 plugin: changes speaker 5's voice only, adds uniform noise
// within ±kNoise of full scale to the mix.
constexpr double kNoise = 0.3;
// Written by the audio thread and read by the waiting test, hence atomic.
std::atomic<int> mixesSeen{0};
// The audio thread takes plain function pointers, so this cannot capture anything. Halving is
// integer division that drops the rest: 1 becomes 0 and 480 becomes 240, which the capture is
// checked against later.
void editVoice(uint64_t, uint16_t client, short* samples, int frames, int) {
    if (client == 5) {
        for (int i = 0; i < frames; ++i) {
            samples[i] = static_cast<short>(samples[i] / 2);
        }
    }
}
// Adds its noise to every channel with a xorshift generator. The start value is fixed, so each run
// produces the same noise and the tolerances of the test do not depend on chance.
void addNoise(uint64_t, short* samples, int frames, int channels, const unsigned int*, unsigned int* fill) {
    // The state lives on between blocks, otherwise each block would repeat the same noise. It must
    // not start at 0, because xorshift would then give 0 for ever.
    static uint32_t state = 12345;
    for (int i = 0; i < frames * channels; ++i) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // 4294967295 is the largest 32-bit value, so the quotient lies in 0 to 1 and the result in
        // -1 to 1. Times 0.3 * 32767 that is at most about 9830 in a sample.
        const double uniform = static_cast<double>(state) / 4294967295.0 * 2 - 1;
        samples[i] = static_cast<short>(std::lround(samples[i] + uniform * kNoise * 32767));
    }
    *fill = 3;
    // Counted after the block is finished, so the test never counts a mix that is still being
    // written.
    ++mixesSeen;
}

// A phrase that tells its own samples apart: sample k is k + 1.
std::vector<short> countingPhrase(int length) {
    std::vector<short> phrase(static_cast<size_t>(length));
    for (int k = 0; k < length; ++k) {
        // The length must stay within 32767, the largest short, or the samples would no longer
        // tell themselves apart.
        phrase[static_cast<size_t>(k)] = static_cast<short>(k + 1);
    }
    return phrase;
}

TEST(ClientAudioThread, MeasuresWhichVoicesThePluginChangedAndTheNoiseItAdded) {
    std::atomic<int> changes{0};
    SpeechSignal speech;
    speech.setPhrase(5, countingPhrase(30000));  // longer than the test runs
    QTemporaryDir dir;
    const QString capturePath = dir.filePath("capture.bin");
    std::FILE* captureFile = std::fopen(QFile::encodeName(capturePath).constData(), "wb");
    ASSERT_NE(captureFile, nullptr);
    ClientAudioThread audio(
        &editVoice, &addNoise, 1, [&changes] { ++changes; }, speech);
    audio.captureTo(captureFile);
    std::map<ClientId, ClientAudioThread::Voice> voices;
    voices[5].position = Vector3{0, 0, 0};
    voices[6].position = Vector3{3, 4, 0};
    voices[7].muted = true;  // never handed over: the client plays no muted voice
    // Two radios should hiss; the measured noise is shared out by their levels.
    audio.setVoices(voices, true, {{"short", 0.3 * 0.6}, {"long", 0.3 * 0.8}});
    audio.start();
    for (int wait = 0; wait < 300 && mixesSeen < 15; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const ClientAudioThread::Measure measure = audio.measure();
    audio.stop();
    std::fclose(captureFile);
    EXPECT_GE(mixesSeen.load(), 15);
    EXPECT_GT(changes.load(), 0);
    EXPECT_EQ(measure.edited, (std::set<ClientId>{5}));
    EXPECT_NEAR(measure.noise, kNoise, kNoise * 0.02);
    ASSERT_EQ(measure.shares.size(), 2u);
    EXPECT_NEAR(measure.shares.at("short"), kNoise * 0.6, kNoise * 0.02);
    EXPECT_NEAR(measure.shares.at("long"), kNoise * 0.8, kNoise * 0.02);

    // The capture holds what the plugin made of the sound: only the voice it changed, said
    // from the start of its phrase, and the noise it added to the mix.
    AudioCapture capture;
    ASSERT_TRUE(capture.read(capturePath));
    int voiceBlocks = 0;
    double noisePower = 0;
    size_t noiseSamples = 0;
    for (const AudioCapture::Block& block : capture.blocks()) {
        if (block.speaker == AudioCapture::kMix) {
            ASSERT_EQ(block.channels, 2);
            for (short sample : block.samples) {
                noisePower += static_cast<double>(sample) * sample;
            }
            noiseSamples += block.samples.size();
            continue;
        }
        ASSERT_EQ(block.speaker, 5) << "a voice the plugin left alone was kept";
        ASSERT_EQ(block.channels, 1);
        ASSERT_EQ(block.samples.size(), 480u);
        if (voiceBlocks++ == 0) {
            EXPECT_EQ(block.samples[0], 0);  // (0 + 1) / 2
            EXPECT_EQ(block.samples[479], 240);
        }
    }
    EXPECT_GE(voiceBlocks, 15);
    ASSERT_GT(noiseSamples, 0u);
    EXPECT_NEAR(std::sqrt(noisePower / noiseSamples) * std::sqrt(3.0) / 32767, kNoise, kNoise * 0.05);
}

// For an interface-8 plugin the simulated audio system plays what the plugin created in it:
// the distortion on the voices whose channel carries one, kept from block to block, and each
// noise oscillator at its volume on every channel.
TEST(FmodPlayback, DistortsTheVoicesWithTheEffectAndAddsEveryNoiseAtItsVolume) {
    FmodPlayback playback;
    const std::vector<short> clean = countingPhrase(960);
    // The phrase is cut into two blocks of 480, which are played one after the other and later
    // compared with the uncut version.
    std::vector<short> first(clean.begin(), clean.begin() + 480);
    std::vector<short> second(clean.begin() + 480, clean.end());
    std::vector<short> other = first;
    // The first argument names the speakers whose voice is distorted, the second the volumes of
    // the noises. voice() then changes the given buffer in place.
    playback.set({5}, {});
    playback.voice(5, first.data(), 480, 1);
    playback.voice(5, second.data(), 480, 1);
    playback.voice(6, other.data(), 480, 1);
    EXPECT_EQ(other, std::vector<short>(clean.begin(), clean.begin() + 480));  // no effect on its channel
    // Block by block as in one go: the effect keeps its memory.
    std::vector<short> whole = clean;
    // A fresh effect runs over all 960 samples at once and serves as the reference. If playback
    // started the effect anew for each block, the second half would differ.
    SimEffects::Distortion effect;
    effect.run(whole.data(), 960);
    EXPECT_EQ(first, std::vector<short>(whole.begin(), whole.begin() + 480));
    EXPECT_EQ(second, std::vector<short>(whole.begin() + 480, whole.end()));

    std::vector<short> quiet(960, 0);
    unsigned int fill = 0;
    // The count is in frames: 480 frames of 2 channels fill the 960 samples.
    playback.mix(quiet.data(), 480, 2, &fill);
    EXPECT_EQ(quiet, std::vector<short>(960, 0));  // no oscillator plays
    EXPECT_EQ(fill, 0u);
    // set() replaces both lists, so this call also takes the distortion away from speaker 5, which
    // the end of the test relies on.
    playback.set({}, {0.3, 0.4});
    std::vector<short> mixed(96000, 0);
    playback.mix(mixed.data(), 48000, 2, &fill);
    double power = 0;
    // Steps over whole frames and sums one channel only, which is why the power is divided by
    // 48000 frames and not by 96000 samples.
    for (size_t i = 0; i < mixed.size(); i += 2) {
        ASSERT_EQ(mixed[i], mixed[i + 1]) << "the noise differs between the channels";
        power += static_cast<double>(mixed[i]) * mixed[i];
    }
    // Two uniform noises add by power: sqrt(0.3^2 + 0.4^2) / sqrt(3) of full scale.
    EXPECT_NEAR(std::sqrt(power / 48000) / 32767, 0.5 / std::sqrt(3.0), 0.01);
    // The mask stayed 0 while nothing was played and is set once noise has gone into the mix.
    EXPECT_EQ(fill, 3u);
    std::vector<short> voiceAgain(clean.begin(), clean.begin() + 480);
    playback.voice(5, voiceAgain.data(), 480, 1);
    EXPECT_EQ(voiceAgain, std::vector<short>(clean.begin(), clean.begin() + 480));  // the effect is gone
}

// A player process may end in the middle of a write, so a torn last block must cost only that
// block and not the whole capture.
TEST(AudioCapture, ACutOffFileKeepsItsWholeBlocksAndAStrangeOneIsRefused) {
    QTemporaryDir dir;
    const QString path = dir.filePath("capture.bin");
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "wb");
    ASSERT_NE(file, nullptr);
    AudioCapture::writeHead(file, 1234.5);
    AudioCapture::writeBlock(file, 9, 1, 4800, std::vector<short>(480, 7));
    // The mix starts at sample 5280, right after the 480 samples of the voice at 4800. Its 960
    // values are 480 frames of 2 channels.
    AudioCapture::writeBlock(file, AudioCapture::kMix, 2, 5280, std::vector<short>(960, -3));
    std::fclose(file);
    QFile cut(path);
    // Ten bytes are five 16-bit samples, so the cut lies inside the mix block. That block is
    // dropped as a whole, and the voice before it stays complete.
    ASSERT_TRUE(cut.resize(cut.size() - 10));
    AudioCapture capture;
    ASSERT_TRUE(capture.read(path));
    EXPECT_EQ(capture.startMs(), 1234.5);
    ASSERT_EQ(capture.blocks().size(), 1u);
    EXPECT_EQ(capture.blocks()[0].speaker, 9);
    EXPECT_EQ(capture.blocks()[0].firstSample, 4800);
    EXPECT_EQ(capture.blocks()[0].samples, std::vector<short>(480, 7));

    QFile strange(dir.filePath("strange.bin"));
    ASSERT_TRUE(strange.open(QIODevice::WriteOnly));
    // The text is longer than a head, so it must be refused for what it holds and not for being
    // too short.
    strange.write("RIFF....WAVEfmt and more than a head");
    strange.close();
    EXPECT_FALSE(capture.read(strange.fileName()));
    EXPECT_FALSE(capture.read(dir.filePath("missing.bin")));
}

// A speaker says its phrase, pauses, and says it again; one without a phrase has a
// speech-like signal of its own.
TEST(SpeechSignal, RepeatsThePhraseWithAPauseAndGivesTheOthersASignalOfTheirOwn) {
    SpeechSignal speech;
    speech.setPhrase(5, countingPhrase(1000));
    const long long period = 1000 + SpeechSignal::kPauseSamples;
    const std::pair<long long, short> cases[] = {{0, 1},      {999, 1000},       {1000, 0}, {period - 1, 0},
                                                 {period, 1}, {period + 41, 42}, {-1, 0}};
    for (const auto& row : cases) {
        EXPECT_EQ(speech.at(5, row.first), row.second) << "sample " << row.first;
    }
    EXPECT_EQ(speech.say(5, period - 2, 4), (std::vector<short>{0, 0, 1, 2}));
    EXPECT_EQ(speech.say(6, 100, 2),
              (std::vector<short>{SpeechSignal::synthetic(6, 100), SpeechSignal::synthetic(6, 101)}));
    double difference = 0;
    double power = 0;
    for (long long sample = 0; sample < 4800; ++sample) {
        EXPECT_EQ(speech.at(6, sample), SpeechSignal::synthetic(6, sample));
        difference += std::abs(SpeechSignal::synthetic(7, sample) - SpeechSignal::synthetic(6, sample));
        power += std::abs(SpeechSignal::synthetic(6, sample));
    }
    EXPECT_GT(power / 4800, 500);
    EXPECT_GT(difference / 4800, 500);
    speech.setPhrase(5, {});
    EXPECT_FALSE(speech.hasPhrase(5));
}

// A player's settings pass to its file as the scenario gives them, whatever they hold; the
// checks of where a radio is heard take an ear and a level.
TEST_F(ScenarioFile, ReadsAPlayersSettingsAndWhereItHearsARadio) {
    const QString path = write(R"({
      "channels": [{"path": "Lobby"}],
      "players": [
        {"name": "lead", "id": 2, "channel": "Lobby",
         "settings": {"longRadioEar": "left", "longRadioVolume": 50, "shortRadioEar": "sideways", "shortRadioVolume": "250 %"}},
        {"name": "hq", "id": 3, "channel": "Lobby"}
      ],
      "timeline": [
        {"at": 5, "player": "lead", "expect": [
          {"hears": "hq", "overRadio": "long", "ear": "left", "level": 0.5},
          {"hiss": 0.1, "radio": "long", "ear": "left"},
          {"beep": "long-end", "ear": "right", "level": 1.5, "within": 200}]}
      ]
    })");
    Scenario scenario;
    QString error;
    ASSERT_TRUE(ScenarioLoader::load(path, &scenario, &error)) << error.toStdString();
    const std::map<QString, QString> settings{{"longRadioEar", "left"},
                                              {"longRadioVolume", "50"},
                                              {"shortRadioEar", "sideways"},
                                              {"shortRadioVolume", "250 %"}};
    EXPECT_EQ(scenario.players[0].settings, settings);
    EXPECT_TRUE(scenario.players[1].settings.empty());
    const std::vector<Check>& checks = scenario.timeline[0].checks;
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].kind, CheckKind::HearsRadio);
    EXPECT_EQ(checks[0].ear, QString("left"));
    EXPECT_EQ(checks[0].level, 0.5);
    EXPECT_EQ(checks[1].kind, CheckKind::Hiss);
    EXPECT_EQ(checks[1].ear, QString("left"));
    EXPECT_FALSE(checks[1].level);
    EXPECT_EQ(checks[2].kind, CheckKind::Beep);
    EXPECT_EQ(checks[2].ear, QString("right"));
    EXPECT_EQ(checks[2].level, 1.5);
}

// The expectation the simulator measures against reads the keys as the plugin documents them.
TEST(RadioOutputs, ReadsEachSetsEarAndVolumeAsThePluginTakesThem) {
    const RadioOutputs outputs = RadioOutputs::fromSettings({{"shortRadioEar", "RIGHT"},
                                                             {"shortRadioVolume", "150%"},
                                                             {"longRadioEar", "Left"},
                                                             {"longRadioVolume", "050"}});
    EXPECT_EQ(outputs.of("short").ear, "right");
    EXPECT_EQ(outputs.of("short").gain, 1.5);
    EXPECT_EQ(outputs.of("long").ear, "left");
    EXPECT_EQ(outputs.of("long").gain, 0.5);
    EXPECT_TRUE(outputs.of("long").reaches(0));
    EXPECT_FALSE(outputs.of("long").reaches(1));
    // A volume as the plugin's log line writes it, with a space before the %.
    for (const char* written : {"25 %", "25\t%", "25  %", "25%"}) {
        EXPECT_EQ(RadioOutputs::fromSettings({{"shortRadioVolume", written}}).of("short").gain, 0.25) << written;
    }
    // None of these is a value the plugin takes: each keeps the default, both ears at 100 %.
    for (const char* bad : {"sideways", "", " left", "201", "-5", "50.5", "25 %%", "% 25", "2 5", "%", "1000"}) {
        const RadioOutputs kept = RadioOutputs::fromSettings({{"shortRadioEar", bad}, {"shortRadioVolume", bad}});
        EXPECT_EQ(kept.of("short").ear, "both") << bad;
        EXPECT_EQ(kept.of("short").gain, 1.0) << bad;
    }
    const RadioOutputs none = RadioOutputs::fromSettings({});
    EXPECT_TRUE(none.of("short").reaches(0) && none.of("short").reaches(1));
    const RadioOutputs carried = RadioOutputs::fromJson(outputs.toJson());
    EXPECT_EQ(carried.of("short").ear, "right");
    EXPECT_EQ(carried.of("long").gain, 0.5);
}

// A variable of the player's environment sets its key over the file's, as the plugin reads them.
TEST(RadioOutputs, ThePlayersVariablesWinOverTheFile) {
    const RadioOutputs outputs =
        RadioOutputs::fromSetup({{"shortRadioEar", "right"}, {"longRadioEar", "left"}, {"longRadioVolume", "150"}},
                                {{"VALDRA_LONG_RADIO_EAR", "right"}, {"VALDRA_SHORT_RADIO_VOLUME", "50"}});
    EXPECT_EQ(outputs.of("short").ear, "right");
    EXPECT_EQ(outputs.of("short").gain, 0.5);
    EXPECT_EQ(outputs.of("long").ear, "right");
    EXPECT_EQ(outputs.of("long").gain, 1.5);
    // A variable set to a value the plugin does not take keeps the default, whatever the file says.
    const RadioOutputs kept = RadioOutputs::fromSetup({{"longRadioEar", "left"}}, {{"VALDRA_LONG_RADIO_EAR", ""}});
    EXPECT_EQ(kept.of("long").ear, "both");
}

TEST_F(ScenarioFile, ReadsAPlayersEnvironmentAndSettingsChangedBetweenGames) {
    const QString path = write(R"({
      "channels": [{"path": "Lobby"}],
      "players": [
        {"name": "lead", "id": 2, "channel": "Lobby",
         "environment": {"VALDRA_LONG_RADIO_EAR": "right", "VALDRA_SHORT_RADIO_VOLUME": 50}}
      ],
      "timeline": [
        {"at": 0, "until": 2000, "player": "lead", "stream": {"every": 200}},
        {"at": 1500, "until": 3000, "player": "lead", "stream": {"every": 200}},
        {"at": 5000, "player": "lead", "settings": {"shortRadioEar": "left", "longRadioVolume": 25}},
        {"at": 14000, "player": "lead", "game": {"key": "none"}},
        {"at": 20000, "player": "lead", "settings": {}}
      ]
    })");
    Scenario scenario;
    QString error;
    ASSERT_TRUE(ScenarioLoader::load(path, &scenario, &error)) << error.toStdString();
    const std::map<QString, QString> environment{{"VALDRA_LONG_RADIO_EAR", "right"},
                                                 {"VALDRA_SHORT_RADIO_VOLUME", "50"}};
    EXPECT_EQ(scenario.players[0].environment, environment);
    ASSERT_EQ(scenario.timeline.size(), 5u);
    EXPECT_EQ(scenario.timeline[2].kind, ActionKind::Settings);
    const std::map<QString, QString> settings{{"longRadioVolume", "25"}, {"shortRadioEar", "left"}};
    EXPECT_EQ(scenario.timeline[2].settings, settings);
    EXPECT_EQ(scenario.timeline[4].kind, ActionKind::Settings);
    EXPECT_TRUE(scenario.timeline[4].settings.empty());
}

// The records around a change must pause for the plugin's end of a game and some room: the
// second stream takes over from the first at 1500 ms, so the records end at 3000 ms.
TEST_F(ScenarioFile, ASettingsChangeFallsBetweenTwoGames) {
    struct Case {
        int secondGameMs;
        bool accepted;
    };
    for (const Case c : {Case{13999, false}, Case{14000, true}, Case{4000, false}}) {
        const QString text = QString(R"({
          "channels": [{"path": "Lobby"}],
          "players": [{"name": "lead", "id": 2, "channel": "Lobby"}],
          "timeline": [
            {"at": 0, "until": 30000, "player": "lead", "stream": {"every": 200}},
            {"at": 1500, "until": 3000, "player": "lead", "stream": {"every": 200}},
            {"at": 3500, "player": "lead", "settings": {"shortRadioEar": "left"}},
            {"at": %1, "player": "lead", "game": {"key": "none"}}
          ]
        })")
                                 .arg(c.secondGameMs);
        const QByteArray bytes = text.toUtf8();
        Scenario scenario;
        QString error;
        EXPECT_EQ(ScenarioLoader::load(write(bytes.constData()), &scenario, &error), c.accepted)
            << c.secondGameMs << ": " << error.toStdString();
        if (!c.accepted) {
            EXPECT_TRUE(error.contains(QString("timeline[2].settings: lead's game goes on through it: its records at "
                                               "3000 ms and %1 ms")
                                           .arg(c.secondGameMs)))
                << error.toStdString();
        }
    }
}

// What the file holds is what the INI reader gives back, to the character, and only its
// owner may read it.
TEST(PlayerSettingsFile, QtsReaderGivesBackEveryValueAsWritten) {
    QTemporaryDir folder;
    const std::map<QString, QString> settings{{"longRadioEar", "left"},
                                              {"longRadioVolume", "25 %"},
                                              {"shortRadioEar", " a, \"b\\"},
                                              {"shortRadioVolume", ""}};
    QString error;
    ASSERT_TRUE(PlayerSettingsFile::write(folder.path(), settings, &error)) << error.toStdString();
    const QString path = folder.filePath("valdra_radio/settings.ini");
    QSettings read(path, QSettings::IniFormat);
    for (const auto& setting : settings) {
        EXPECT_EQ(read.value(setting.first).toString(), setting.second) << setting.first.toStdString();
    }
    EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_EQ(PlayerSettingsFile::text({{"longRadioEar", "left"}}), QByteArray("[General]\nlongRadioEar=left\n"));
}

// The beep of a set in one ear or at another volume is a stereo copy of the beep's own file:
// told apart by what it holds, where, and how loud.
TEST(BeepCatalog, TellsWhereAndHowLoudACopyOfABeepPlaysIt) {
    QFile resource(":/simulator/rbt_short.wav");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray original = resource.readAll();
    std::vector<short> mono(static_cast<size_t>((original.size() - 44) / 2));
    std::memcpy(mono.data(), original.constData() + 44, mono.size() * 2);
    const auto copy = [&mono](double left, double right) {
        std::vector<short> stereo;
        for (short sample : mono) {
            stereo.push_back(static_cast<short>(std::lround(sample * left)));
            stereo.push_back(static_cast<short>(std::lround(sample * right)));
        }
        QByteArray bytes("RIFF");
        const auto append = [&bytes](uint32_t value, int size) {
            for (int i = 0; i < size; ++i) {
                bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
            }
        };
        const uint32_t data = static_cast<uint32_t>(stereo.size() * 2);
        append(36 + data, 4);
        bytes.append("WAVEfmt ");
        append(16, 4), append(1, 2), append(2, 2), append(44100, 4), append(44100 * 4, 4), append(4, 2), append(16, 2);
        bytes.append("data");
        append(data, 4);
        bytes.append(reinterpret_cast<const char*>(stereo.data()), static_cast<int>(data));
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    };
    const BeepCatalog catalog;
    const struct {
        std::vector<unsigned char> bytes;
        const char* name;
        const char* ear;
        double level;
    } cases[] = {
        {std::vector<unsigned char>(original.begin(), original.end()), "short-end", "both", 1},
        {copy(0.5, 0), "short-end", "left", 0.5},
        {copy(0, 1.5), "short-end", "right", 1.5},
        {copy(0.25, 0.25), "short-end", "both", 0.25},
        {copy(0, 0), "short-end", "", 0},
        {copy(0.5, 0.25), "unknown", "both", 1},  // not one of the copies a set plays
    };
    for (const auto& row : cases) {
        const BeepCatalog::Heard heard = catalog.identifyPlaced(row.bytes);
        EXPECT_EQ(heard.name, row.name) << row.ear << " " << row.level;
        EXPECT_EQ(heard.ear, row.ear) << row.name << " " << row.level;
        EXPECT_NEAR(heard.level, row.level, 0.001) << row.name << " " << row.ear;
    }
}

// A beep file as a set turned up past 100 % makes it: the mono beep times each ear's gain,
// rounded and saturating at full scale, as 16-bit stereo at the beep's rate.
std::vector<unsigned char> saturatedCopy(const QByteArray& original, double left, double right) {
    const int rate = qFromLittleEndian<qint32>(reinterpret_cast<const uchar*>(original.constData() + 24));
    std::vector<short> stereo;
    for (int at = 44; at + 2 <= original.size(); at += 2) {
        const short sample = qFromLittleEndian<qint16>(reinterpret_cast<const uchar*>(original.constData() + at));
        for (double gain : {left, right}) {
            stereo.push_back(static_cast<short>(std::clamp(std::round(sample * gain), -32768.0, 32767.0)));
        }
    }
    QByteArray bytes("RIFF");
    const auto append = [&bytes](uint32_t value, int size) {
        for (int i = 0; i < size; ++i) {
            bytes.append(static_cast<char>(value >> (8 * i) & 0xFF));
        }
    };
    const uint32_t data = static_cast<uint32_t>(stereo.size() * 2);
    append(36 + data, 4);
    bytes.append("WAVEfmt ");
    append(16, 4), append(1, 2), append(2, 2), append(static_cast<uint32_t>(rate), 4),
        append(static_cast<uint32_t>(rate) * 4, 4), append(4, 2), append(16, 2);
    bytes.append("data");
    append(data, 4);
    bytes.append(reinterpret_cast<const char*>(stereo.data()), static_cast<int>(data));
    return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// The long-range end beep peaks at 0.541 of full scale: from about 185 % its loudest samples
// clip, and the beep is still told by the samples that did not.
TEST(BeepCatalog, TellsABeepTurnedUpUntilItClips) {
    QFile resource(":/simulator/rbt_long.wav");
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    const QByteArray original = resource.readAll();
    const BeepCatalog catalog;
    const struct {
        double left;
        double right;
        const char* name;
        const char* ear;
        double level;
    } cases[] = {
        {1.5, 1.5, "long-end", "both", 1.5}, {1.85, 1.85, "long-end", "both", 1.85},
        {1.9, 0, "long-end", "left", 1.9},   {0, 1.95, "long-end", "right", 1.95},
        {2, 2, "long-end", "both", 2},       {2, 1.5, "unknown", "both", 1},  // not a copy a set plays
        {0, 2, "long-end", "right", 2},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(std::to_string(row.left) + " left, " + std::to_string(row.right) + " right");
        const std::vector<unsigned char> bytes = saturatedCopy(original, row.left, row.right);
        const BeepCatalog::Heard heard = catalog.identifyPlaced(bytes);
        EXPECT_EQ(heard.name, row.name);
        EXPECT_EQ(heard.ear, row.ear);
        EXPECT_NEAR(heard.level, row.level, 0.001);
    }
    // Clipped it is: otherwise this would tell nothing.
    const std::vector<unsigned char> loudest = saturatedCopy(original, 2, 2);
    int clipped = 0;
    for (size_t at = 44; at + 2 <= loudest.size(); at += 2) {
        clipped += qFromLittleEndian<qint16>(loudest.data() + at) == 32767 ? 1 : 0;
    }
    EXPECT_GT(clipped, 0);
}

// A stand-in for an interface-26 plugin with a set in the left ear at half its volume: speaker
// 5's voice through the known radio effect at half, and noise in the left channel only.
constexpr double kLeftNoise = 0.1;
std::atomic<int> leftMixesSeen{0};
void editAtHalf(uint64_t, uint16_t client, short* samples, int frames, int) {
    static SimEffects::Distortion effect = SimEffects::interface26Effect();
    if (client == 5) {
        for (int i = 0; i < frames; ++i) {
            samples[i] = static_cast<short>(std::lround(effect.next(samples[i] / 32768.0f) * 32768.0 * 0.5));
        }
    }
}
void addLeftNoise(uint64_t, short* samples, int frames, int channels, const unsigned int*, unsigned int* fill) {
    static uint32_t state = 54321;
    for (int i = 0; i < frames; ++i) {
        state = state * 1664525u + 1013904223u;
        const double uniform = state / 2147483648.0 - 1;
        samples[i * channels] = static_cast<short>(std::lround(samples[i * channels] + uniform * kLeftNoise * 32767));
    }
    *fill = 3;
    ++leftMixesSeen;
}

// A stand-in for a plugin that halves speaker 5's voice, and counts the mixes.
std::atomic<int> mixesCounted{0};
void halveFive(uint64_t, uint16_t client, short* samples, int frames, int) {
    for (int i = 0; i < frames && client == 5; ++i) {
        samples[i] = static_cast<short>(samples[i] / 2);
    }
}
void countMixes(uint64_t, short*, int, int, const unsigned int*, unsigned int*) {
    ++mixesCounted;
}
void waitForMixes(int more) {
    const int until = mixesCounted + more;
    for (int wait = 0; wait < 500 && mixesCounted < until; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// A radio voice muted and unmuted again while its speaker pauses: the client played nothing of
// it meanwhile, so it is still the voice the plugin changed, not a voice left as it came.
TEST(ClientAudioThread, AVoiceUnmutedInAPauseIsStillTheOneThePluginChanged) {
    SpeechSignal speech;
    std::vector<short> phrase(48000 * 6, 0);  // 50 ms of tone, then a long pause
    for (size_t k = 0; k < 2400; ++k) {
        phrase[k] = static_cast<short>(std::lround(6000 * std::sin(2 * M_PI * 700 * static_cast<double>(k) / 48000)));
    }
    speech.setPhrase(5, phrase);
    ClientAudioThread audio(&halveFive, &countMixes, 1, nullptr, speech);
    std::map<ClientId, ClientAudioThread::Voice> voices;
    voices[5].position = Vector3{0, 0, 0};
    audio.setVoices(voices, true, std::map<std::string, double>{});
    audio.start();
    waitForMixes(10);
    EXPECT_EQ(audio.measure().edited, std::set<ClientId>{5}) << "changed, and then in a pause";
    voices[5].muted = true;
    audio.setVoices(voices, true, std::map<std::string, double>{});
    waitForMixes(10);
    voices[5].muted = false;
    audio.setVoices(voices, true, std::map<std::string, double>{});
    waitForMixes(5);
    const ClientAudioThread::Measure unmuted = audio.measure();
    audio.setVoices(voices, false, std::map<std::string, double>{});
    waitForMixes(3);
    const ClientAudioThread::Measure disconnected = audio.measure();
    audio.stop();
    EXPECT_EQ(unmuted.edited, std::set<ClientId>{5}) << "unmuted in the pause";
    EXPECT_TRUE(disconnected.edited.empty()) << "no voice plays without a connection";
}

TEST(ClientAudioThread, MeasuresARadioVoicesLevelAndChannelAndEachChannelsNoise) {
    SpeechSignal speech;
    std::vector<short> tone(48000);
    for (size_t k = 0; k < tone.size(); ++k) {
        tone[k] = static_cast<short>(std::lround(6000 * std::sin(2 * M_PI * 700 * static_cast<double>(k) / 48000)));
    }
    speech.setPhrase(5, tone);
    ClientAudioThread audio(&editAtHalf, &addLeftNoise, 1, nullptr, speech);
    std::map<ClientId, ClientAudioThread::Voice> voices;
    voices[5].position = Vector3{-0.01f, 0, 0};
    voices[6].position = Vector3{0, 0, 0};  // unchanged: no radio voice
    ClientAudioThread::NoiseByChannel expected;
    expected[0]["long"] = 0.2 * 0.5;
    audio.setVoices(voices, true, expected);
    audio.start();
    for (int wait = 0; wait < 300 && leftMixesSeen < 20; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const ClientAudioThread::Measure measure = audio.measure();
    audio.stop();
    ASSERT_EQ(measure.sounds.size(), 1u);
    EXPECT_NEAR(measure.sounds.at(5).level, 0.5, 0.01);
    EXPECT_NEAR(measure.sounds.at(5).leftShare, 1, 1e-6);
    EXPECT_NEAR(measure.channelShares[0].at("long"), kLeftNoise, kLeftNoise * 0.03);
    EXPECT_TRUE(measure.channelShares[1].empty());
    EXPECT_NEAR(measure.shares.at("long"), kLeftNoise, kLeftNoise * 0.03);
    const std::array<double, 2> left = ClientAudioThread::placement(Vector3{-0.01f, 0, 0});
    EXPECT_NEAR(left[1], 0, 1e-12);
    const std::array<double, 2> centre = ClientAudioThread::placement(Vector3{0, 0, 0});
    EXPECT_EQ(centre[0], centre[1]);
}

// A radio voice's ear is where the plugin placed it and the channel that carries it; its level
// is its set's volume; a hiss and a beep are judged in their ear.
TEST(ExpectationChecker, JudgesTheEarAndLevelARadioIsHeardAt) {
    const Scenario scenario = alphaAndBravo();
    const ExpectationChecker checker(scenario);
    Check onRight = bravoHearsAlphaOnShort(0.75);
    onRight.ear = "right";
    onRight.level = 1.5;
    Check silentOnLeft = bravoHearsAlphaOnShort(0.75);
    silentOnLeft.value.reset();
    silentOnLeft.ear = "left";
    silentOnLeft.level = 0;
    const auto heard = [](const char* ear, const char* channels, QJsonValue level, QJsonArray position) {
        QJsonObject voice = ::sim::voice("radio", "short", 0.75, 0.75, true, position);
        voice["ear"] = ear;
        voice["channels"] = channels;
        voice["level"] = level;
        return voice;
    };
    const struct {
        const Check& check;
        QJsonObject voice;
        bool passed;
        const char* found;
    } cases[] = {
        {onRight, heard("right", "right", 1.49, {0.01, 0, 0}), true,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in the right ear, carried by "
         "the right channel, at 149 %"},
        {onRight, heard("right", "left", 1.49, {0.01, 0, 0}), false,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in the right ear, carried by "
         "the left channel, at 149 %"},
        {onRight, heard("both", "both", 1.49, {0, 0, 0}), false,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in both ears, carried by both "
         "channels, at 149 %"},
        {onRight, heard("right", "right", 1.0, {0.01, 0, 0}), false,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in the right ear, carried by "
         "the right channel, at 100 %"},
        {onRight, heard("right", "", QJsonValue(), {0.01, 0, 0}), false,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in the right ear, carried by "
         "no channel yet, at no level yet"},
        {silentOnLeft, heard("left", "none", 0.0, {-0.01, 0, 0}), true,
         "bravo hears alpha over the short-range radio, volume 0.75, distorted; placed in the left ear, carried by "
         "no channel: it is silent, at 0 %"},
    };
    for (const auto& row : cases) {
        const CheckOutcome outcome = checker.judge(row.check, snapshotWith(2, row.voice), "Lobby");
        EXPECT_EQ(outcome.passed, row.passed) << row.found;
        EXPECT_EQ(outcome.found.toStdString(), row.found);
    }
    EXPECT_EQ(checker.expected(onRight).toStdString(),
              "bravo hears alpha over the short-range radio in the right ear at about 150 % with volume about 0.75");

    Check hiss;
    hiss.kind = CheckKind::Hiss;
    hiss.player = 1;
    hiss.text = "long";
    hiss.value = 0.1025;
    hiss.ear = "left";
    Check none = hiss;
    none.value = 0;
    none.ear = "right";
    Check everywhere = hiss;
    everywhere.ear = "both";
    QJsonObject snapshot = snapshotWith(2, QJsonObject());
    snapshot["hissByEar"] = QJsonObject{{"left", QJsonObject{{"short", 0.0}, {"long", 0.1025}}},
                                        {"right", QJsonObject{{"short", 0.084}, {"long", 0.0}}}};
    const CheckOutcome inLeft = checker.judge(hiss, snapshot, "Lobby");
    EXPECT_TRUE(inLeft.passed);
    EXPECT_EQ(inLeft.expected.toStdString(),
              "bravo hears a hiss of about 0.102 on the long-range radio in the left ear");
    EXPECT_EQ(inLeft.found.toStdString(),
              "bravo's hiss: in the left ear 0 on the short-range radio, 0.1025 on the long-range radio");
    EXPECT_TRUE(checker.judge(none, snapshot, "Lobby").passed);
    EXPECT_FALSE(checker.judge(everywhere, snapshot, "Lobby").passed);
    // No hiss in an ear: not even noise that should come from no radio there.
    Check quietRight = none;
    quietRight.text = "any";
    QJsonObject quiet = snapshot;
    quiet["hissByEar"] = QJsonObject{{"left", QJsonObject{{"short", 0.0}, {"long", 0.1025}}},
                                     {"right", QJsonObject{{"short", 0.0}, {"long", 0.0}}}};
    QJsonObject strayNoise = snapshot;
    strayNoise["hissByEar"] = QJsonObject{{"left", QJsonObject{{"short", 0.0}, {"long", 0.1025}}},
                                          {"right", QJsonObject{{"short", 0.0}, {"long", 0.0}, {"unknown", 0.1025}}}};
    EXPECT_TRUE(checker.judge(quietRight, quiet, "Lobby").passed);
    EXPECT_FALSE(checker.judge(quietRight, snapshot, "Lobby").passed);  // the short-range set's hiss
    const CheckOutcome stray = checker.judge(quietRight, strayNoise, "Lobby");
    EXPECT_FALSE(stray.passed);
    EXPECT_EQ(stray.expected.toStdString(), "bravo hears no hiss in the right ear");
    EXPECT_EQ(stray.found.toStdString(),
              "bravo's hiss: in the right ear 0 on the short-range radio, 0 on the long-range "
              "radio, 0.1025 from no radio that should hiss there");

    Check beep;
    beep.kind = CheckKind::Beep;
    beep.player = 1;
    beep.text = "long-end";
    beep.ear = "left";
    beep.level = 0.5;
    const auto beeped = [&snapshot](const char* ear, double level) {
        QJsonObject answer = snapshot;
        answer["beeps"] =
            QJsonArray{QJsonObject{{"t", 900}, {"beep", "long-end"}, {"played", true}, {"ear", ear}, {"level", level}}};
        return answer;
    };
    EXPECT_TRUE(checker.judge(beep, beeped("left", 0.5), "Lobby").passed);
    EXPECT_FALSE(checker.judge(beep, beeped("both", 0.5), "Lobby").passed);
    const CheckOutcome louder = checker.judge(beep, beeped("left", 1), "Lobby");
    EXPECT_FALSE(louder.passed);
    EXPECT_EQ(louder.expected.toStdString(),
              "bravo heard the end beep of the long-range radio in the left ear at about 50 % in the last 1000 ms");
    EXPECT_EQ(louder.found.toStdString(),
              "bravo heard the end beep of the long-range radio in the left ear at 100 % at 0.900 s");
}

// ---- the info panel: a whole line of the own client's panel, as the player reads it
TEST(ExpectationChecker, AnInfoPanelLineIsMatchedWhole) {
    const Scenario scenario = alphaAndBravo();
    const ExpectationChecker checker(scenario);
    Check line;
    line.kind = CheckKind::InfoPanel;
    line.player = 0;
    line.text = "the game channel: in it";
    const QJsonArray inIt{"Valdra radio 1.0.0", "the game: the last record 0 s ago", "the game channel: in it"};
    const QJsonArray notInIt{"Valdra radio 1.0.0", "the game channel: not in it, wrong password"};
    const QJsonArray longer{"the game channel: in it, twice"};
    const struct {
        const char* what;
        QJsonObject snapshot;
        bool passed;
        const char* found;
    } cases[] = {
        {"shown", QJsonObject{{"infoPanel", inIt}, {"pluginApi", 26}}, true,
         "alpha's info panel shows \"the game channel: in it\""},
        {"another line", QJsonObject{{"infoPanel", notInIt}, {"pluginApi", 26}}, false,
         "alpha's info panel shows \"Valdra radio 1.0.0\" | \"the game channel: not in it, wrong password\""},
        {"a line that only begins alike", QJsonObject{{"infoPanel", longer}, {"pluginApi", 26}}, false,
         "alpha's info panel shows \"the game channel: in it, twice\""},
        {"nothing shown", QJsonObject{{"infoPanel", QJsonArray{}}, {"pluginApi", 26}}, false,
         "alpha's plugin shows nothing in the info panel"},
        {"an early client", QJsonObject{{"infoPanel", QJsonArray{}}, {"pluginApi", 8}}, true,
         "not judged: plugin interface 8 has no info panel"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const CheckOutcome outcome = checker.judge(line, c.snapshot, "PvP_VYN/RT");
        EXPECT_EQ(outcome.passed, c.passed);
        EXPECT_EQ(outcome.expected, "alpha's info panel shows \"the game channel: in it\"");
        EXPECT_EQ(outcome.found, c.found);
    }
}

}  // namespace
}  // namespace sim
