// Applying one game record, the whole event as the Linux suite measures it, on the Windows
// build of interface 26: the record is put on the Windows clipboard outside the timed part,
// then the plugin's clipboard handler reads it back (OpenClipboard, CF_UNICODETEXT, UTF-8)
// and applies it on the null host. Its floor reads the clipboard through the same calls
// (FloorClipboard) and does the rest as FloorWorld does.

#include "bench_inputs.h"
#include "clipboard_writer.h"
#include "event_timing.h"
#include "floor_clipboard.h"
#include "floor_world.h"
#include "null_host.h"
#include "plugin_world26.h"
#include "summary_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

namespace {

// Under Wine the clipboard's calls alone take some 30 us and vary by a few from one run to the
// next; the per-peer part, some 10 ns for the floor, stands well above that only over
// thousands of peers.
const std::vector<long> kKnownPeers = {0, 256, 1024, 4096};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "record event setup: %s\n", what);
    std::abort();
}

const std::string& recordText(long index) {
    static const std::string records[2] = {listenerRecord(1), listenerRecord(0)};
    return records[index & 1];
}

struct Floor {
    FloorWorld world;
    FloorClipboard clipboard;

    void applyClipboard() {
        size_t size = 0;
        const char* text = clipboard.read(&size);
        world.applyClipboard(text, size);
    }
};

Floor& theFloor() {
    static Floor floor;
    return floor;
}

// What one side sent, and with how many host calls, for the records of the timed event.
struct Work {
    std::string sent;
    uint64_t calls = 0;
};

template <typename Reset, typename Apply>
Work recordWork(const WorldSetup& setup, Reset reset, Apply apply) {
    reset(setup);
    Work work;
    recordSentCommands(&work.sent);
    work.calls = hostCallCount();
    for (long i = 0; i < 4; ++i) {
        writeClipboard(recordText(i));
        apply();
    }
    work.calls = hostCallCount() - work.calls;
    recordSentCommands(nullptr);
    return work;
}

// A floor is only a floor if it does the plugin's work: the same records, with positional
// and radio peers known, must make it send the same commands with as many host calls.
void verifyFloorAgainstPlugin() {
    for (const WorldSetup& setup : {WorldSetup{4, 4}, WorldSetup{16}}) {
        PluginWorld26& plugin = PluginWorld26::instance();
        const Work onPlugin = recordWork(
            setup, [&](const WorldSetup& s) { plugin.reset(s); }, [&] { plugin.applyClipboard(); });
        Floor& floor = theFloor();
        const Work onFloor = recordWork(
            setup,
            [&](const WorldSetup& s) {
                if (!floor.world.start(s)) {
                    fail("the floor did not take every peer");
                }
            },
            [&] { floor.applyClipboard(); });
        if (onPlugin.sent.empty() || onPlugin.sent != onFloor.sent || onPlugin.calls != onFloor.calls) {
            std::fprintf(stderr, "plugin sent (%llu host calls):\n%sfloor sent (%llu host calls):\n%s",
                         static_cast<unsigned long long>(onPlugin.calls), onPlugin.sent.c_str(),
                         static_cast<unsigned long long>(onFloor.calls), onFloor.sent.c_str());
            fail("the floor does not do the plugin's work for a record");
        }
    }
}

void recordOnPlugin(benchmark::State& state) {
    PluginWorld26& world = PluginWorld26::instance();
    world.reset({static_cast<int>(state.range(0))});
    timeEventsAfter(
        state, [&](long i) { world.writeClipboard(recordText(i)); }, [&](long) { world.applyClipboard(); });
}

void recordOnFloor(benchmark::State& state) {
    static const bool verified = (verifyFloorAgainstPlugin(), true);
    (void)verified;
    Floor& floor = theFloor();
    if (!floor.world.start({static_cast<int>(state.range(0))})) {
        fail("the floor did not take every peer");
    }
    timeEventsAfter(
        state, [](long i) { writeClipboard(recordText(i)); }, [&](long) { floor.applyClipboard(); });
}

// What the two clock reads around an event add to its figure.
void timerOverhead(benchmark::State& state) {
    timeEventsAfter(
        state, [](long) {}, [](long) {});
}

bool registerRecordEvent() {
    describeEvent({"record", "apply one game record", "peer", "peers", Target::perUnitWithin3x});
    registerMeasured("record/plugin", recordOnPlugin, "peers", kKnownPeers)->UseManualTime();
    registerMeasured("record/floor", recordOnFloor, "peers", kKnownPeers)->UseManualTime();
    registerMeasured("timer_overhead", timerOverhead, nullptr, {})->UseManualTime();
    return true;
}

const bool registered = registerRecordEvent();

}  // namespace

}  // namespace bench
