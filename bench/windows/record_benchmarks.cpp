// Reading the game's record, the core's part of a record event that needs no host: the
// plugin's reader (readers::findGameRecord) beside its floor (scanRecord), on one record and
// on near-miss clipboard text of growing size. The Linux suite times the whole event through
// the Qt clipboard; these are the same texts (bench_inputs.h).

#include "allocation_counter.h"
#include "bench_inputs.h"
#include "floor_text.h"
#include "readers/record_reader.h"
#include "summary_reporter.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace bench {

namespace {

const std::vector<long> kClipboardKiB = {16, 128, 1024};

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "record benchmark setup: %s\n", what);
    std::abort();
}

// Two texts taken in turn, so that no event repeats the one before.
struct Texts {
    std::string texts[2];
    const std::string& at(long index) const { return texts[index & 1]; }
};

Texts records() {
    return {{listenerRecord(1), listenerRecord(0)}};
}

Texts clipboards(long kib) {
    const size_t bytes = static_cast<size_t>(kib) * 1024;
    return {{clipboardAround(bytes, listenerRecord(1)), clipboardAround(bytes, listenerRecord(0))}};
}

// A floor is only a floor if it finds what the reader finds.
void verifyFloor(const Texts& texts) {
    for (const std::string& text : texts.texts) {
        const std::optional<readers::GameRecord> read = readers::findGameRecord(text);
        RawRecord raw;
        if (!read || !scanRecord(text.data(), text.size(), &raw)) {
            fail("a record was not found");
        }
        if (read->position.x != raw.x || read->position.y != raw.y || read->position.z != raw.z ||
            read->heading != raw.heading || read->shortFrequency != raw.shortFrequency ||
            read->longFrequency != raw.longFrequency || read->voiceLevel != raw.voiceLevel ||
            static_cast<int>(read->transmitState) != raw.transmitState) {
            fail("the floor does not read the record the reader reads");
        }
    }
}

template <typename Read>
void timeReads(benchmark::State& state, const Texts& texts, Read read) {
    verifyFloor(texts);
    const uint64_t before = allocationCount();
    long index = 0;
    for (auto _ : state) {
        read(texts.at(++index));
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void readOnPlugin(benchmark::State& state, const Texts& texts) {
    timeReads(state, texts, [](const std::string& text) {
        auto record = readers::findGameRecord(text);
        benchmark::DoNotOptimize(record);
    });
}

void readOnFloor(benchmark::State& state, const Texts& texts) {
    timeReads(state, texts, [](const std::string& text) {
        RawRecord record;
        benchmark::DoNotOptimize(scanRecord(text.data(), text.size(), &record));
        benchmark::DoNotOptimize(record);
    });
}

bool registerRecordEvents() {
    describeEvent({"record_read", "read one game record", "", "", Target::none});
    registerMeasured("record_read/plugin", [](benchmark::State& s) { readOnPlugin(s, records()); }, nullptr, {});
    registerMeasured("record_read/floor", [](benchmark::State& s) { readOnFloor(s, records()); }, nullptr, {});

    describeEvent({"bad_clipboard_read", "near-miss clipboard text, read", "KiB", "KiB", Target::linearInSize});
    registerMeasured(
        "bad_clipboard_read/plugin", [](benchmark::State& s) { readOnPlugin(s, clipboards(s.range(0))); }, "kib",
        kClipboardKiB);
    registerMeasured(
        "bad_clipboard_read/floor", [](benchmark::State& s) { readOnFloor(s, clipboards(s.range(0))); }, "kib",
        kClipboardKiB);
    return true;
}

const bool registered = registerRecordEvents();

}  // namespace

}  // namespace bench
