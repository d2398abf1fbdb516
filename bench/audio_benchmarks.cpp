// The interface-26 audio callbacks' bodies, each beside its floor (audio_floor.h): one radio
// voice, one hiss in both ears and in one, and what a busy 10 ms costs: 32 radio voices and
// both radios hissing.
// Blocks are 10 ms at 48 kHz, the client's own; each iteration starts from a fresh copy of
// the same input, on both sides, so that repeated processing never drifts into silence or
// onto the sample limits.

#include "allocation_counter.h"
#include "audio_floor.h"
#include "mixer/radio_mixer.h"
#include "summary_reporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace bench {

namespace {

constexpr uint64_t kConnection = 1;
constexpr int kFrames = 480;  // 10 ms at 48 kHz
constexpr int kVoices = 32;
// Fractions of full scale. The mixer gets them through setNoise and the floors as an amplitude
// times kFullScale, so one constant sets the level on both sides.
constexpr float kShortRangeHiss = 0.15f;
constexpr float kLongRangeHiss = 0.30625f;
constexpr unsigned kAllHoldData = 0xFFFFFFFFu;
constexpr unsigned kStereoSpeakers[2] = {0x1u, 0x2u};  // front left, front right
constexpr double kPi = 3.14159265358979323846;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "audio benchmark setup: %s\n", what);
    std::abort();
}

// Speech-like: a few partials across the voice band and beyond it, at a normal talking level.
const std::vector<short>& voiceInput() {
    static const std::vector<short> samples = [] {
        std::vector<short> v(kFrames);
        for (int i = 0; i < kFrames; ++i) {
            const double t = i / kSampleRate;
            // The four amplitudes add up to 0.50, so the wave stays within half of kFullScale and
            // leaves headroom for hiss on top.
            const double x = 0.20 * std::sin(2 * kPi * 180 * t) + 0.15 * std::sin(2 * kPi * 650 * t) +
                             0.10 * std::sin(2 * kPi * 1400 * t) + 0.05 * std::sin(2 * kPi * 5200 * t);
            v[static_cast<size_t>(i)] = static_cast<short>(std::lround(x * kFullScale));
        }
        return v;
    }();
    return samples;
}

// The client's mix of the voices it placed: stereo, already at a normal level.
const std::vector<short>& mixInput() {
    static const std::vector<short> samples = [] {
        std::vector<short> v(2 * kFrames);
        for (size_t i = 0; i < v.size(); ++i) {
            // Both channels of a frame take the same mono sample: entries 6 and 7 read voice
            // sample 3.
            v[i] = voiceInput()[i / 2];
        }
        return v;
    }();
    return samples;
}

// Keeps the 16-bit scale: a sample of 1200 becomes 1200.0f. The floors clamp at the 16-bit limits
// and take amplitudes in the same units.
std::vector<float> asFloats(const std::vector<short>& samples) {
    return std::vector<float>(samples.begin(), samples.end());
}

// Kept for the whole program: its 65536 speakers are 2 MB, built once.
RadioMixer& mixer() {
    // Not deleted, so no destructor runs at exit. The checks and the benchmarks share this one
    // object, which is why mixerWith resets it.
    static RadioMixer* instance = new RadioMixer;
    return *instance;
}

// Returns the same shared object each time, so a second call replaces the setup an earlier caller
// relied on. Voices get client ids 1 to `voices`, the ids processVoice must later be given.
RadioMixer& mixerWith(int voices, bool shortRangeHiss, bool longRangeHiss) {
    RadioMixer& m = mixer();
    m.reset();
    m.setConnection(kConnection);
    for (int v = 0; v < voices; ++v) {
        // Voices alternate between the two radios: v = 0 puts client 1 on radio 0, v = 1 puts
        // client 2 on radio 1.
        m.setVoiceEffect(v % 2, static_cast<uint16_t>(v + 1), true);
    }
    m.setNoise(0, shortRangeHiss ? kShortRangeHiss : 0.0f);
    m.setNoise(1, longRangeHiss ? kLongRangeHiss : 0.0f);
    return m;
}

// A floor is only a floor if it does the mixer's work: the same voice comes out, sample for
// sample, and the same hiss, within one step of a sample and at the same level.
void verifyFloors() {
    // The library may call a benchmark function several times, so the flag limits the checks to
    // one run. Setting it first is enough because a failed check aborts. Benchmarks call this
    // before mixerWith, since the checks reconfigure the shared mixer.
    static bool verified = false;
    if (verified) {
        return;
    }
    verified = true;
    RadioMixer& m = mixerWith(1, true, false);
    std::vector<short> voice = voiceInput();
    m.processVoice(kConnection, 1, voice.data(), kFrames, 1);
    const VoiceEffect effect;
    VoiceEffect::State state;
    std::vector<float> floorVoiced = asFloats(voiceInput());
    floorVoice(effect, state, floorVoiced.data(), kFrames);
    for (int i = 0; i < kFrames; ++i) {
        // The cast drops the fraction, so 100.7 counts as 100 and must equal the mixer's 16-bit
        // sample exactly; there is no tolerance here.
        if (static_cast<short>(floorVoiced[static_cast<size_t>(i)]) != voice[static_cast<size_t>(i)]) {
            fail("the voice floor does not do the mixer's work");
        }
    }

    // One second at 48 kHz. The mixer and the floor draw from separate generators, so their noise
    // cannot be compared sample by sample; a long run lets the overall levels be compared instead.
    const int frames = 48000;
    std::vector<short> mixed(static_cast<size_t>(frames) * 2, 0);
    unsigned mask = kAllHoldData;
    m.processMix(kConnection, mixed.data(), frames, 2, nullptr, &mask);
    std::vector<float> floorMixed(mixed.size(), 0.0f);
    HissGenerator generator(12345);
    floorHiss(generator, kShortRangeHiss * kFullScale, floorMixed.data(), frames, 2);
    double plugin = 0, floor = 0;
    for (size_t i = 0; i < mixed.size(); ++i) {
        plugin += static_cast<double>(mixed[i]) * mixed[i];
        floor += static_cast<double>(floorMixed[i]) * floorMixed[i];
        // For an odd index, i - i % 2 is the left sample of the same frame, so 7 is compared with
        // 6: the mixer's hiss must be equal in both ears. The floor's noise must stay within its
        // amplitude.
        if (std::fabs(floorMixed[i]) > kShortRangeHiss * kFullScale || mixed[i] != mixed[i - i % 2]) {
            fail("the hiss floor does not do the mixer's work");
        }
    }
    // Both sums cover the same number of samples, so the root of their ratio is the ratio of RMS
    // levels. A limit of 0.02 accepts energy ratios from about 0.96 to 1.04.
    if (std::fabs(std::sqrt(plugin / floor) - 1) > 0.02) {
        fail("the hiss floor is not at the mixer's level");
    }

    // From here radio 0 plays in the left ear, so processMix is given the speaker list that tells
    // it which channel that is. Both buffers are cleared because the hiss is added to what they
    // hold.
    m.setOutput(0, Ear::Left, 1.0f);
    std::fill(mixed.begin(), mixed.end(), 0);
    m.processMix(kConnection, mixed.data(), frames, 2, kStereoSpeakers, &mask);
    std::fill(floorMixed.begin(), floorMixed.end(), 0.0f);
    floorHissInChannel(generator, kShortRangeHiss * kFullScale, floorMixed.data(), frames, 2, 0);
    plugin = 0, floor = 0;
    for (size_t i = 0; i < mixed.size(); i += 2) {
        plugin += static_cast<double>(mixed[i]) * mixed[i];
        floor += static_cast<double>(floorMixed[i]) * floorMixed[i];
        // In interleaved stereo, i + 1 is the right sample. It started at zero and must still be
        // exactly zero.
        if (mixed[i + 1] != 0 || floorMixed[i + 1] != 0.0f) {
            fail("a hiss in the left ear reaches the right");
        }
    }
    if (std::fabs(std::sqrt(plugin / floor) - 1) > 0.02) {
        fail("the one-ear hiss floor is not at the mixer's level");
    }
}

// Heap blocks per iteration, beside each figure: the callbacks must show none.
template <typename Body>
void timeBlocks(benchmark::State& state, Body body) {
    // Callers allocate their buffers before this point, so the difference counts blocks requested
    // while the loop runs. kAvgIterations divides it by the iterations: 3000 blocks over 1000
    // iterations show as 3.
    const uint64_t before = allocationCount();
    for (auto _ : state) {
        body();
        // Makes the compiler treat memory as read here, so the samples that the body wrote cannot
        // be dropped as unused.
        benchmark::ClobberMemory();
    }
    state.counters["allocs"] =
        benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void voiceOnPlugin(benchmark::State& state) {
    verifyFloors();
    RadioMixer& m = mixerWith(1, false, false);
    const std::vector<short>& input = voiceInput();
    std::vector<short> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        m.processVoice(kConnection, 1, block.data(), kFrames, 1);
    });
}

void voiceOnFloor(benchmark::State& state) {
    verifyFloors();
    const VoiceEffect effect;
    // Lives outside the loop, so the filters carry on from one block to the next while the samples
    // are restored.
    VoiceEffect::State memory;
    const std::vector<float> input = asFloats(voiceInput());
    std::vector<float> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        floorVoice(effect, memory, block.data(), kFrames);
    });
}

void hissOnPlugin(benchmark::State& state) {
    verifyFloors();
    RadioMixer& m = mixerWith(0, true, false);
    const std::vector<short>& input = mixInput();
    std::vector<short> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        // Passed by address, so each iteration starts from a new value and not from whatever the
        // last call left in it.
        unsigned mask = kAllHoldData;
        m.processMix(kConnection, block.data(), kFrames, 2, nullptr, &mask);
    });
}

void hissOnFloor(benchmark::State& state) {
    verifyFloors();
    HissGenerator generator(1);
    const std::vector<float> input = asFloats(mixInput());
    std::vector<float> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        floorHiss(generator, kShortRangeHiss * kFullScale, block.data(), kFrames, 2);
    });
}

// The same hiss in the left ear alone, the mixer told the speakers.
void hissInOneEarOnPlugin(benchmark::State& state) {
    verifyFloors();
    RadioMixer& m = mixerWith(0, true, false);
    // Must follow mixerWith, which begins by resetting the mixer.
    m.setOutput(0, Ear::Left, 1.0f);
    const std::vector<short>& input = mixInput();
    std::vector<short> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        unsigned mask = kAllHoldData;
        m.processMix(kConnection, block.data(), kFrames, 2, kStereoSpeakers, &mask);
    });
}

void hissInOneEarOnFloor(benchmark::State& state) {
    verifyFloors();
    HissGenerator generator(1);
    const std::vector<float> input = asFloats(mixInput());
    std::vector<float> block(input.size());
    timeBlocks(state, [&] {
        std::copy(input.begin(), input.end(), block.begin());
        floorHissInChannel(generator, kShortRangeHiss * kFullScale, block.data(), kFrames, 2, 0);
    });
}

void busyOnPlugin(benchmark::State& state) {
    verifyFloors();
    RadioMixer& m = mixerWith(kVoices, true, true);
    const std::vector<short>& voice = voiceInput();
    const std::vector<short>& mix = mixInput();
    std::vector<std::vector<short>> voices(kVoices, std::vector<short>(voice.size()));
    std::vector<short> block(mix.size());
    timeBlocks(state, [&] {
        for (int v = 0; v < kVoices; ++v) {
            std::vector<short>& samples = voices[static_cast<size_t>(v)];
            std::copy(voice.begin(), voice.end(), samples.begin());
            m.processVoice(kConnection, static_cast<uint16_t>(v + 1), samples.data(), kFrames, 1);
        }
        std::copy(mix.begin(), mix.end(), block.begin());
        unsigned mask = kAllHoldData;
        m.processMix(kConnection, block.data(), kFrames, 2, nullptr, &mask);
    });
}

void busyOnFloor(benchmark::State& state) {
    verifyFloors();
    const VoiceEffect effect;
    // Each voice needs its own filter memory; sharing one would let the end of one speaker's block
    // run into the next speaker's.
    std::vector<VoiceEffect::State> memories(kVoices);
    HissGenerator first(1), second(2);
    const std::vector<float> voice = asFloats(voiceInput());
    const std::vector<float> mix = asFloats(mixInput());
    std::vector<std::vector<float>> voices(kVoices, std::vector<float>(voice.size()));
    std::vector<float> block(mix.size());
    timeBlocks(state, [&] {
        for (int v = 0; v < kVoices; ++v) {
            std::vector<float>& samples = voices[static_cast<size_t>(v)];
            std::copy(voice.begin(), voice.end(), samples.begin());
            floorVoice(effect, memories[static_cast<size_t>(v)], samples.data(), kFrames);
        }
        std::copy(mix.begin(), mix.end(), block.begin());
        // With noise inside its amplitude, the peaks add up to at most 0.50 + 0.15 + 0.30625 =
        // 0.95625 of full scale, so the clamp is computed but leaves the samples unchanged.
        floorTwoHisses(first, kShortRangeHiss * kFullScale, second, kLongRangeHiss * kFullScale, block.data(), kFrames,
                       2);
    });
}

void addAudioEvent(const EventFamily& family, void (*onPlugin)(benchmark::State&), void (*onFloor)(benchmark::State&)) {
    describeEvent(family);
    registerMeasured(family.name + "/plugin", onPlugin, nullptr, {});
    registerMeasured(family.name + "/floor", onFloor, nullptr, {});
}

bool registerAudioEvents() {
    addAudioEvent({"audio_voice", "radio voice: 1 speaker, 10 ms mono", "", "", Target::none}, voiceOnPlugin,
                  voiceOnFloor);
    addAudioEvent({"audio_hiss", "hiss: 10 ms stereo mix", "", "", Target::none}, hissOnPlugin, hissOnFloor);
    addAudioEvent({"audio_hiss_one_ear", "hiss in one ear: 10 ms stereo mix", "", "", Target::none},
                  hissInOneEarOnPlugin, hissInOneEarOnFloor);
    addAudioEvent({"audio_busy", "32 radio voices + 2 hisses, 10 ms", "", "", Target::none}, busyOnPlugin, busyOnFloor);
    return true;
}

// Its initialiser does the registering, so the benchmarks are known before main runs them. The
// mixer and the inputs are not built until a benchmark asks for them.
const bool registered = registerAudioEvents();

}  // namespace

}  // namespace bench
