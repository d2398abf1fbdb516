// Every event the plugin handles on the voice client's thread, at 1 to 256 players, each
// beside its floor: the same event done by FloorWorld with no Qt and no allocation. The voice
// channel event is interface 8's; the others both interfaces share.

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "bench_world.h"
#include "event_timing.h"
#include "floor_world.h"
#include "listener/self.h"
#include "null_host.h"
#include "radio/radio.h"
#include "radio/radio_inspector.h"
#include "summary_reporter.h"

#include <QString>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace bench {

namespace {

const std::vector<long> kKnownPeers = {0, 16, 64, 256};
const std::vector<long> kSenderPeers = {1, 16, 64, 256};
const std::vector<long> kReceivers = {1, 16, 64, 256};
const std::vector<long> kClipboardKiB = {16, 128, 1024};
const std::vector<long> kCommandMessages = {10, 100, 1000};
constexpr int kPeersBesideBadInput = 16;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "benchmark setup: %s\n", what);
    std::abort();
}

FloorWorld& floorWorld() {
    static FloorWorld world;
    return world;
}

// The floor's state for a setup, reached through the same events as the plugin's.
FloorWorld& resetFloor(const WorldSetup& setup) {
    FloorWorld& world = floorWorld();
    if (!world.start(setup)) {
        fail("the floor did not take every peer");
    }
    return world;
}

// A floor is only a floor if it does the plugin's work: the same inputs must make it send the
// same commands with the same number of host calls. Checked once, before the first floor runs.
void verifyFloorAgainstPlugin() {
    const WorldSetup setup{4, 4};
    std::vector<std::string> commands;
    for (int i = 0; i < 8; ++i) {
        commands.push_back(peerCommand(i, 1, i < 4 ? std::string() : frequencyReportOnLongRadio(), i == 7));
    }
    commands.push_back(peerCommand(5, 1, "|KX::stopTransmit{}"));
    commands.push_back(std::to_string(peerId(6)) + ":KX::stopTalk{}");
    const std::vector<std::string> records = {listenerRecord(1), listenerRecord(0, 2), listenerRecord(1, 1),
                                              listenerRecord(0)};
    std::string pluginSent;
    std::string floorSent;
    BenchWorld& plugin = BenchWorld::instance();
    plugin.reset(setup);
    recordSentCommands(&pluginSent);
    uint64_t pluginCalls = hostCallCount();
    for (const std::string& command : commands) {
        plugin.receive(command);
    }
    for (const std::string& record : records) {
        plugin.writeClipboard(QString::fromStdString(record));
        plugin.applyClipboard();
    }
    pluginCalls = hostCallCount() - pluginCalls;
    recordSentCommands(nullptr);

    FloorWorld& floor = resetFloor(setup);
    recordSentCommands(&floorSent);
    uint64_t floorCalls = hostCallCount();
    for (const std::string& command : commands) {
        floor.receiveCommand(command.data(), command.size());
    }
    for (const std::string& record : records) {
        floor.applyClipboard(record.data(), record.size());
    }
    floorCalls = hostCallCount() - floorCalls;
    recordSentCommands(nullptr);
    if (pluginSent.empty() || pluginSent != floorSent || pluginCalls != floorCalls) {
        std::fprintf(stderr, "plugin sent (%llu host calls):\n%sfloor sent (%llu host calls):\n%s",
                     static_cast<unsigned long long>(pluginCalls), pluginSent.c_str(),
                     static_cast<unsigned long long>(floorCalls), floorSent.c_str());
        fail("the floor does not do the plugin's work");
    }
}

FMOD::Channel voiceChannels[2];  // two voices the client may create for one speaker

// The same for the talk, voice-channel and idle events: a peer talks, an unknown client talks,
// voices come for radio peers (new, the same again, another), peers stop talking, the local
// player talks and stops, and the game goes idle with the peers listed.
void verifyRareEventsAgainstPlugin() {
    const WorldSetup setup{4, 4};
    const auto events = [](auto talk, auto voice, auto goIdle) {
        talk(peerId(0), true);
        talk(peerId(20), true);
        voice(peerId(4), &voiceChannels[0]);
        voice(peerId(4), &voiceChannels[0]);
        voice(peerId(5), &voiceChannels[1]);
        voice(peerId(4), &voiceChannels[1]);
        voice(peerId(1), &voiceChannels[0]);
        talk(peerId(5), false);
        talk(peerId(1), false);
        talk(kOwnId, false);
        talk(kOwnId, true);
        goIdle();
    };
    std::string pluginSent;
    std::string floorSent;
    setListedPeers(8);
    BenchWorld& plugin = BenchWorld::instance();
    plugin.reset(setup);
    recordSentCommands(&pluginSent);
    uint64_t pluginCalls = hostCallCount();
    events([&](ClientId c, bool on) { plugin.talkStatus(c, on); },
           [&](ClientId c, FMOD::Channel* v) { plugin.voiceChannelCreated(c, v); }, [&] { plugin.goIdle(); });
    pluginCalls = hostCallCount() - pluginCalls;
    recordSentCommands(nullptr);

    FloorWorld& floor = resetFloor(setup);
    recordSentCommands(&floorSent);
    uint64_t floorCalls = hostCallCount();
    events([&](ClientId c, bool on) { floor.talkStatus(c, on); },
           [&](ClientId c, FMOD::Channel* v) { floor.voiceChannelCreated(c, v); }, [&] { floor.goIdle(); });
    floorCalls = hostCallCount() - floorCalls;
    recordSentCommands(nullptr);
    setListedPeers(0);
    if (pluginSent.empty() || pluginSent != floorSent || pluginCalls != floorCalls) {
        std::fprintf(stderr, "plugin sent (%llu host calls):\n%sfloor sent (%llu host calls):\n%s",
                     static_cast<unsigned long long>(pluginCalls), pluginSent.c_str(),
                     static_cast<unsigned long long>(floorCalls), floorSent.c_str());
        fail("the floor does not do the plugin's work for talk, voice and idle events");
    }
}

// The floor's state for a setup, once it has shown that it does the plugin's work.
FloorWorld& verifiedFloor(const WorldSetup& setup) {
    static bool verified = false;
    if (!verified) {
        verified = true;
        verifyFloorAgainstPlugin();
        verifyRareEventsAgainstPlugin();
    }
    return resetFloor(setup);
}

// Two variants of an input, taken in turn: each event differs from the one before.
template <typename Text>
struct Alternating {
    Text texts[2];
    const Text& at(long index) const { return texts[index & 1]; }
};

// make(variant) builds the variant's text.
template <typename Make>
Alternating<std::string> alternate(Make make) {
    return {{make(1), make(0)}};
}

Alternating<QString> asQStrings(const Alternating<std::string>& texts) {
    return {{QString::fromStdString(texts.texts[0]), QString::fromStdString(texts.texts[1])}};
}

void recordOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({static_cast<int>(state.range(0))});
    const auto records = asQStrings(alternate([](int v) { return listenerRecord(v); }));
    timeEventsAfter(
        state, [&](long i) { world.writeClipboard(records.at(i)); }, [&](long) { world.applyClipboard(); });
}

void recordOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({static_cast<int>(state.range(0))});
    const auto records = alternate([](int v) { return listenerRecord(v); });
    timeEventsAfter(
        state, [](long) {},
        [&](long i) {
            const std::string& text = records.at(i);
            world.applyClipboard(text.data(), text.size());
        });
}

// The same sender, with the same text, whatever the number of peers: the one with the lowest
// id, which a lookup by id reaches only at the bottom of an ordered table.
constexpr int kSender = 0;

Alternating<std::string> commandsFrom(int sender, const std::string& extra) {
    return alternate([&](int v) { return peerCommand(sender, v, extra); });
}

void commandOnPlugin(benchmark::State& state, bool withRadioMessage) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({static_cast<int>(state.range(0))});
    if (withRadioMessage) {
        world.receive(peerCommand(kSender, 0, startTransmitOnLongRadio()));
        if (!world.self().longRange().hears(peerId(kSender))) {
            fail("the long-range radio does not hear the sender");
        }
    }
    const auto commands = commandsFrom(kSender, withRadioMessage ? frequencyReportOnLongRadio() : std::string());
    timeEvents(state, [&](long i) { world.receive(commands.at(i).c_str()); });
}

void commandOnFloor(benchmark::State& state, bool withRadioMessage) {
    FloorWorld& world = verifiedFloor({static_cast<int>(state.range(0))});
    if (withRadioMessage) {
        const std::string start = peerCommand(kSender, 0, startTransmitOnLongRadio());
        world.receiveCommand(start.data(), start.size());
    }
    const auto commands = commandsFrom(kSender, withRadioMessage ? frequencyReportOnLongRadio() : std::string());
    timeEvents(state, [&](long i) {
        const char* text = commands.at(i).c_str();
        world.receiveCommand(text, std::strlen(text));
    });
}

void refreshMixOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({0, static_cast<int>(state.range(0))});
    // The benchmark times the radio itself, which the entry points reach only with other work.
    Radio& radio = const_cast<Radio&>(world.self().longRange());
    if (RadioInspector(radio).heardPeers().size() != static_cast<size_t>(state.range(0))) {
        fail("the long-range radio does not hear every transmitting peer");
    }
    timeEvents(state, [&](long) { radio.refreshMix(); });
}

void refreshMixOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({0, static_cast<int>(state.range(0))});
    timeEvents(state, [&](long) { world.refreshLongRadioMix(); });
}

// The voice level changes between two broadcasts, so each one is composed and sent.
void broadcastOnPlugin(benchmark::State& state, int ownTransmitState) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({0, 0, ownTransmitState});
    Self& self = world.self();
    timeEvents(state, [&](long i) {
        self.setVoiceLevel(3 + (i & 1));
        self.broadcastState();
    });
}

void broadcastOnFloor(benchmark::State& state, int ownTransmitState) {
    FloorWorld& world = verifiedFloor({0, 0, ownTransmitState});
    timeEvents(state, [&](long i) {
        world.setVoiceLevel(3 + (i & 1));
        world.broadcast();
    });
}

Alternating<std::string> bigClipboards(long kib) {
    const size_t bytes = static_cast<size_t>(kib) * 1024;
    return alternate([bytes](int v) { return clipboardAround(bytes, listenerRecord(v)); });
}

void badClipboardOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({kPeersBesideBadInput});
    const auto texts = asQStrings(bigClipboards(state.range(0)));
    timeEventsAfter(
        state, [&](long i) { world.writeClipboard(texts.at(i)); }, [&](long) { world.applyClipboard(); });
}

void badClipboardOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({kPeersBesideBadInput});
    const auto texts = bigClipboards(state.range(0));
    timeEventsAfter(
        state, [](long) {},
        [&](long i) {
            const std::string& text = texts.at(i);
            world.applyClipboard(text.data(), text.size());
        });
}

Alternating<std::string> longCommands(long messages) {
    return alternate([messages](int v) { return commandOfMessages(kSender, static_cast<int>(messages), v); });
}

void badCommandOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({kPeersBesideBadInput});
    const auto commands = longCommands(state.range(0));
    timeEvents(state, [&](long i) { world.receive(commands.at(i).c_str()); });
}

void badCommandOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({kPeersBesideBadInput});
    const auto commands = longCommands(state.range(0));
    timeEvents(state, [&](long i) {
        const char* text = commands.at(i).c_str();
        world.receiveCommand(text, std::strlen(text));
    });
}

// The own client starts and stops talking in turn: each change is broadcast.
void ownTalkOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({static_cast<int>(state.range(0))});
    timeEvents(state, [&](long i) { world.talkStatus(kOwnId, (i & 1) != 0); });
}

void ownTalkOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({static_cast<int>(state.range(0))});
    timeEvents(state, [&](long i) { world.talkStatus(kOwnId, (i & 1) != 0); });
}

// A known peer starts talking: the plugin only sees that it knows the peer.
void peerTalkOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({static_cast<int>(state.range(0))});
    timeEvents(state, [&](long) { world.talkStatus(peerId(kSender), true); });
}

void peerTalkOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({static_cast<int>(state.range(0))});
    timeEvents(state, [&](long) { world.talkStatus(peerId(kSender), true); });
}

// A known peer stops talking and is dropped; its next position, outside the time, brings it back.
void peerStopsTalkingOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({static_cast<int>(state.range(0))});
    const auto commands = commandsFrom(kSender, std::string());
    timeEventsAfter(
        state, [&](long i) { world.receive(commands.at(i).c_str()); },
        [&](long) { world.talkStatus(peerId(kSender), false); });
}

void peerStopsTalkingOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({static_cast<int>(state.range(0))});
    const auto commands = commandsFrom(kSender, std::string());
    timeEventsAfter(
        state,
        [&](long i) {
            const std::string& text = commands.at(i);
            world.receiveCommand(text.data(), text.size());
        },
        [&](long) { world.talkStatus(peerId(kSender), false); });
}

// The client creates a voice for a peer the long-range radio hears, now one and now another,
// so that each carries the radio effect anew (interface 8).
void voiceChannelOnPlugin(benchmark::State& state) {
    BenchWorld& world = BenchWorld::instance();
    world.reset({0, static_cast<int>(state.range(0))});
    if (!world.self().longRange().hears(peerId(kSender))) {
        fail("the long-range radio does not hear the sender");
    }
    timeEvents(state, [&](long i) { world.voiceChannelCreated(peerId(kSender), &voiceChannels[i & 1]); });
}

void voiceChannelOnFloor(benchmark::State& state) {
    FloorWorld& world = verifiedFloor({0, static_cast<int>(state.range(0))});
    timeEvents(state, [&](long i) { world.voiceChannelCreated(peerId(kSender), &voiceChannels[i & 1]); });
}

// The idle timeout with that many peers known and listed by the client; the game's next
// record and the peers' positions, outside the time, start the player again.
void idleOnPlugin(benchmark::State& state) {
    const int peers = static_cast<int>(state.range(0));
    BenchWorld& world = BenchWorld::instance();
    setListedPeers(peers);
    timeEventsAfter(
        state, [&](long) { world.reset({peers}); }, [&](long) { world.goIdle(); });
    setListedPeers(0);
}

void idleOnFloor(benchmark::State& state) {
    const int peers = static_cast<int>(state.range(0));
    verifiedFloor({});
    setListedPeers(peers);
    FloorWorld* world = nullptr;
    timeEventsAfter(
        state, [&](long) { world = &resetFloor({peers}); }, [&](long) { world->goIdle(); });
    setListedPeers(0);
}

// What the two clock reads around a clipboard event add to its figure.
void timerOverhead(benchmark::State& state) {
    timeEventsAfter(
        state, [](long) {}, [](long) {});
}

template <typename OnPlugin, typename OnFloor>
void addEvent(const EventFamily& family, OnPlugin onPlugin, OnFloor onFloor, const char* argName,
              const std::vector<long>& counts, bool clipboard) {
    describeEvent(family);
    for (auto* b : {registerMeasured(family.name + "/plugin", onPlugin, argName, counts),
                    registerMeasured(family.name + "/floor", onFloor, argName, counts)}) {
        if (clipboard) {
            b->UseManualTime();
        }
    }
}

double at(const Fit& fit, double count) {
    return fit.fixed + fit.perUnit * count;
}

// The plugin's share of one core with 128 players in the channel: each of the 127 others
// sends 10 commands a second, and the game writes 30 records a second.
void printLoad(const SummaryReporter& summary, std::ostream& out) {
    const double peers = 127;
    const double commandsPerSecond = peers * 10;
    const double recordsPerSecond = 30;
    const Fit record = summary.fit("record", "plugin");
    const Fit position = summary.fit("command_position", "plugin");
    const Fit radio = summary.fit("command_radio", "plugin");
    const Fit mix = summary.fit("refresh_mix", "plugin");
    if (!record.measured || !position.measured || !radio.measured) {
        return;
    }
    const double recordNs = at(record, peers);
    char text[512];
    out << "\nShare of one core at 128 players (127 peers x 10 commands/s, 30 records/s):\n";
    const auto line = [&](const char* what, double commandNs) {
        const double busyNs = commandsPerSecond * commandNs + recordsPerSecond * recordNs;
        std::snprintf(text, sizeof text, "  %-58s %4.0f x %7.2f us + %2.0f x %7.2f us = %6.3f ms/s = %.3f %%\n", what,
                      commandsPerSecond, commandNs / 1e3, recordsPerSecond, recordNs / 1e3, busyNs / 1e6, busyNs / 1e7);
        out << text;
        return busyNs;
    };
    const double positionsOnly = line("every command a position only", at(position, peers));
    double worstNs = std::max(positionsOnly, line("every command a position and a frequency report", at(radio, peers)));
    if (mix.measured) {
        worstNs = std::max(worstNs, line("the same, while 16 peers transmit on the frequency",
                                         at(radio, peers) + at(mix, 16) - at(mix, 1)));
    }
    out << "  below 1 % of one core: " << (worstNs < 1e7 ? "met" : "NOT MET") << "\n";
}

bool registerEvents() {
    addEvent({"record", "apply one game record", "peer", "peers", Target::perUnitWithin3x}, recordOnPlugin,
             recordOnFloor, "peers", kKnownPeers, true);
    addEvent(
        {"command_position", "receive a position", "peer", "peers", Target::independentOfCount},
        [](benchmark::State& s) { commandOnPlugin(s, false); }, [](benchmark::State& s) { commandOnFloor(s, false); },
        "peers", kSenderPeers, false);
    addEvent(
        {"command_radio", "receive a position + radio message", "peer", "peers", Target::independentOfCount},
        [](benchmark::State& s) { commandOnPlugin(s, true); }, [](benchmark::State& s) { commandOnFloor(s, true); },
        "peers", kSenderPeers, false);
    addEvent({"refresh_mix", "refreshMix", "receiver", "receivers", Target::perUnitWithin3x}, refreshMixOnPlugin,
             refreshMixOnFloor, "receivers", kReceivers, false);
    addEvent(
        {"broadcast", "compose and send a broadcast", "", "", Target::none},
        [](benchmark::State& s) { broadcastOnPlugin(s, 0); }, [](benchmark::State& s) { broadcastOnFloor(s, 0); },
        nullptr, {}, false);
    addEvent(
        {"broadcast_keyed", "the same, with a radio keyed", "", "", Target::none},
        [](benchmark::State& s) { broadcastOnPlugin(s, 2); }, [](benchmark::State& s) { broadcastOnFloor(s, 2); },
        nullptr, {}, false);
    addEvent({"bad_clipboard", "near-miss clipboard text", "KiB", "KiB", Target::linearInSize}, badClipboardOnPlugin,
             badClipboardOnFloor, "kib", kClipboardKiB, true);
    addEvent({"bad_command", "command of many messages", "message", "messages", Target::linearInSize},
             badCommandOnPlugin, badCommandOnFloor, "messages", kCommandMessages, false);
    addEvent({"talk_own", "own talk status", "peer", "peers", Target::independentOfCount}, ownTalkOnPlugin,
             ownTalkOnFloor, "peers", kKnownPeers, false);
    addEvent({"talk_peer", "a known peer starts talking", "peer", "peers", Target::independentOfCount},
             peerTalkOnPlugin, peerTalkOnFloor, "peers", kSenderPeers, false);
    addEvent({"talk_peer_stop", "a known peer stops talking", "peer", "peers", Target::independentOfCount},
             peerStopsTalkingOnPlugin, peerStopsTalkingOnFloor, "peers", kSenderPeers, true);
    addEvent({"voice_channel", "voice channel of a radio peer", "receiver", "receivers", Target::independentOfCount},
             voiceChannelOnPlugin, voiceChannelOnFloor, "receivers", kReceivers, false);
    // Each idle event needs a player started again first: a bounded number of them.
    describeEvent({"idle", "going idle", "peer", "peers", Target::perUnitWithin3x});
    for (auto* b : {registerMeasured("idle/plugin", idleOnPlugin, "peers", kKnownPeers),
                    registerMeasured("idle/floor", idleOnFloor, "peers", kKnownPeers)}) {
        b->UseManualTime()->Iterations(400);
    }
    registerMeasured("timer_overhead", timerOverhead, nullptr, {})->UseManualTime();
    setSummaryEpilogue(printLoad);
    return true;
}

const bool registered = registerEvents();

}  // namespace

}  // namespace bench
