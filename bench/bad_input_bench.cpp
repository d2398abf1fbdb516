// The time to handle the largest bad inputs, from 1 KiB to 1 MiB, through the real path: the
// application clipboard and the command entry point of a plugin running in the simulated
// client. Each shape must cost the same per KiB at every size: a pattern search that retries
// from every character would grow with the square of the size.
#include "plugin_world.h"
#include "summary_reporter.h"

#include <benchmark/benchmark.h>

#include <QString>

#include <malloc.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const std::vector<long> kSizesKiB = {16, 64, 256, 1024};
const char kRecord[] = "[brix_ts3](52.5;-7.25;3;0){1;2;1;0}[/brix_ts3]";
const char kNearMiss[] = "[brix_ts3](52.5;-7.25;3;0){1;2;1;x}[/brix_ts3] ";
const char kPosition[] = "KX::position{10;0;0;2}";

std::string repeatedTo(const std::string& part, size_t bytes) {
    std::string text;
    text.reserve(bytes + part.size());
    while (text.size() < bytes) {
        text += part;
    }
    text.resize(bytes);
    return text;
}

std::string prose(size_t bytes) {
    return repeatedTo("lorem ipsum [brix_ts3] (1;2;3) {4;5} 0123456789 ", bytes);
}

size_t bytesOf(const benchmark::State& state) {
    return static_cast<size_t>(state.range(0)) * 1024;
}

// Listener at the origin, short radio on 0, long radio on 2, own client talking; peer 5 in
// the game's channel and known, client 9 in another channel.
void startGame(PluginWorld& world) {
    world.client.setPreprocessor("vad", "false");
    world.addPeer(5, world.gameChannel);
    world.addPeer(9, world.lobby);
    world.record(RecordFields{0, 0, 0, 0, 0, 2, 0, 0});
    world.talk(PluginWorld::kOwnId, true);
    world.peerCommand(std::string("5:") + kPosition);
}

void forgetRecords(PluginWorld& world) {
    world.client.clearCalls();
    world.client.clearSent();
    sim::audio().clearCalls();
}

struct Shape {
    const char* name;
    const char* title;
    bool clipboard;  // written to the clipboard, else received as a peer's command
    std::function<std::string(size_t)> text;
};

void onInput(benchmark::State& state, const Shape& shape) {
    PluginWorld world;
    startGame(world);
    const std::string text = shape.text(bytesOf(state));
    const QString clipboardText = shape.clipboard ? QString::fromStdString(text) : QString();
    for (auto _ : state) {
        if (shape.clipboard) {
            world.writeClipboard(clipboardText);
        } else {
            world.peerCommand(text);
        }
        forgetRecords(world);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytesOf(state)));
}

const std::vector<Shape> kShapes = {
    {"bad_clipboard_around", "clipboard: a record amid text", true,
     [](size_t n) { return prose(n / 2) + kRecord + prose(n / 2); }},
    {"bad_clipboard_no_record", "clipboard: text without a record", true, [](size_t n) { return prose(n); }},
    {"bad_clipboard_opening_tags", "clipboard: opening tags, then a record", true,
     [](size_t n) { return repeatedTo("[brix_ts3](", n) + kRecord; }},
    {"bad_clipboard_near_misses", "clipboard: near-miss records, then one", true,
     [](size_t n) { return repeatedTo(kNearMiss, n) + kRecord; }},
    {"bad_clipboard_digits", "clipboard: a tag and a run of digits", true,
     [](size_t n) { return "[brix_ts3](" + std::string(n, '7'); }},
    {"bad_command_after_position", "command: text after a position", false,
     [](size_t n) { return std::string("5:") + kPosition + prose(n); }},
    {"bad_command_no_position", "command: text without a position", false, [](size_t n) { return "5:" + prose(n); }},
    {"bad_command_digits", "command: digits without a colon", false, [](size_t n) { return std::string(n, '5'); }},
    {"bad_command_digit_runs", "command: digit runs without a colon", false,
     [](size_t n) { return repeatedTo(std::string(63, '5') + "x", n) + "5:" + kPosition; }},
    {"bad_command_messages", "command: a position and start messages", false,
     [](size_t n) { return std::string("5:") + kPosition + repeatedTo("|KX::startTransmit{0,2000}", n); }},
    {"bad_command_stranger", "command: from a client outside the channel", false,
     [](size_t n) { return std::string("9:") + kPosition + prose(n); }},
};

// Registered before main runs the suite.
const bool kRegistered = [] {
    // A text of a MiB and its copies are larger than glibc's mapping and trimming thresholds:
    // left alone, the heap hands the pages back after every event and faults them in again,
    // and the figures would measure the kernel. Pinned, they measure the plugin.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    for (const Shape& shape : kShapes) {
        bench::describeEvent({shape.name, shape.title, "KiB", "KiB", bench::Target::linearInSize});
        bench::registerMeasured(
            std::string(shape.name) + "/plugin", [shape](benchmark::State& s) { onInput(s, shape); }, "kib", kSizesKiB)
            ->Unit(benchmark::kMicrosecond);
    }
    return true;
}();

}  // namespace
