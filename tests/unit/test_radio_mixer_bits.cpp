// The mixer's output to the bit. A random script of settings, voices and mixes, of every block
// shape, gain, ear and layout, is folded into one fingerprint that is written here: both
// builds of the audio (the SSE2 one and the portable one, each its own test program) and every
// platform must give exactly it. A change meant to alter the sound changes the fingerprints,
// and they are written again; any other change must leave them as they are.

#include "mixer/radio_mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kConnection = 5;
constexpr int kMaxFrames = 1000;
constexpr int kMaxChannels = 8;

// A sequence of its own, so that the script is the same on every platform and library.
class Script {
public:
    explicit Script(uint64_t seed) : state(seed) {}

    uint32_t next() {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        return static_cast<uint32_t>((state * 0x2545F4914F6CDD1Dull) >> 32);
    }
    int below(int bound) { return static_cast<int>(next() % static_cast<uint32_t>(bound)); }
    float within(float low, float high) { return low + (high - low) * static_cast<float>(next() >> 8) / 16777216.0f; }

private:
    uint64_t state;
};

// FNV-1a over the samples and masks a script's blocks come out as.
class Fingerprint {
public:
    void add(uint32_t value) {
        for (int byte = 0; byte < 4; ++byte) {
            hash = (hash ^ ((value >> (8 * byte)) & 0xFFu)) * 0x100000001B3ull;
        }
    }
    void add(const std::vector<short>& samples) {
        for (short s : samples) {
            add(static_cast<uint32_t>(static_cast<uint16_t>(s)));
        }
    }
    std::string text() const {
        char out[24];
        std::snprintf(out, sizeof out, "0x%016llX", static_cast<unsigned long long>(hash));
        return out;
    }

private:
    uint64_t hash = 0xCBF29CE484222325ull;
};

// The speaker arrays a client may hand over, for each channel count (nullptr: none).
const unsigned* speakersFor(int channels, int pick) {
    static const unsigned kStereo[] = {0x1, 0x2};
    static const unsigned kSwapped[] = {0x2, 0x1};
    static const unsigned kCentres[] = {0x4, 0x8, 0x100};
    static const unsigned kQuad[] = {0x1, 0x2, 0x1000, 0x20000};
    static const unsigned kFivePointOne[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20};
    static const unsigned kSevenPointOne[] = {0x1, 0x2, 0x4, 0x8, 0x10, 0x20, 0x200, 0x400};
    static const unsigned kMono[] = {0x4};
    if (pick == 0) {
        return nullptr;
    }
    switch (channels) {
        case 1:
            return kMono;
        case 2:
            return pick == 1 ? kStereo : kSwapped;
        case 3:
            return kCentres;
        case 4:
            return kQuad;
        case 6:
            return kFivePointOne;
        case 8:
            return kSevenPointOne;
        default:
            return nullptr;
    }
}

// Quiet voices, full-range noise, signals at the limits and silence: every clip and saturation.
std::vector<short> block(Script& script, int samples) {
    std::vector<short> out(static_cast<size_t>(samples));
    const int kind = script.below(5);
    for (short& s : out) {
        const int noise = static_cast<int>(static_cast<int16_t>(script.next() >> 16));
        s = static_cast<short>(kind == 0   ? noise
                               : kind == 1 ? noise / 64
                               : kind == 2 ? (script.below(2) == 0 ? 32767 : -32768)
                               : kind == 3 ? 0
                                           : noise / 4);
    }
    return out;
}

int frameCount(Script& script) {
    switch (script.below(4)) {
        case 0:
            return 480;
        case 1:
            return script.below(8);  // shorter than the four-frame path, or nothing
        default:
            return script.below(kMaxFrames + 1);
    }
}

float gainOf(Script& script) {
    switch (script.below(5)) {
        case 0:
            return 1.0f;
        case 1:
            return std::nanf("");
        case 2:
            return script.within(1.5f, 2.5f);  // saturating, and beyond the kept range
        default:
            return script.within(-0.5f, 2.0f);
    }
}

// Each draw of the script in a statement of its own: the order of a call's arguments is the
// compiler's to choose.
void settle(RadioMixer& mixer, Script& script) {
    int radio = script.below(3);
    if (script.below(8) == 0) {
        radio -= 1;  // now and then one that is none
    }
    switch (script.below(4)) {
        case 0: {
            const uint16_t client = static_cast<uint16_t>(script.below(4));
            const bool on = script.below(3) != 0;
            mixer.setVoiceEffect(radio, client, on);
            break;
        }
        case 1:
            mixer.setNoise(radio, script.below(4) == 0 ? 0.0f : script.within(-0.2f, 1.3f));
            break;
        case 2: {
            const Ear ear = static_cast<Ear>(script.below(4));
            mixer.setOutput(radio, ear, gainOf(script));
            break;
        }
        default:
            if (script.below(20) == 0) {
                mixer.reset();
                mixer.setConnection(kConnection);
            }
            break;
    }
}

struct ScriptRun {
    std::string fingerprint;
    int voicesChanged = 0;  // blocks the script's steps changed, of each callback
    int mixesChanged = 0;
};

// The script's steps, each block's output and mask into the fingerprint.
ScriptRun played(uint64_t seed, int steps) {
    Script script(seed);
    ScriptRun out;
    RadioMixer mixer;
    mixer.setConnection(kConnection);
    Fingerprint fingerprint;
    for (int step = 0; step < steps; ++step) {
        settle(mixer, script);
        const int frames = frameCount(script);
        const int channels = 1 + script.below(kMaxChannels);
        std::vector<short> samples = block(script, frames * channels);
        const std::vector<short> in = samples;
        if (script.below(2) == 0) {
            const uint16_t client = static_cast<uint16_t>(script.below(4));
            mixer.processVoice(kConnection, client, samples.data(), frames, channels);
            out.voicesChanged += samples != in;
        } else {
            unsigned mask = script.next();
            const bool masked = script.below(6) != 0;
            const unsigned* speakers = speakersFor(channels, script.below(3));
            mixer.processMix(kConnection, samples.data(), frames, channels, speakers, masked ? &mask : nullptr);
            fingerprint.add(mask);
            out.mixesChanged += samples != in;
        }
        fingerprint.add(samples);
    }
    out.fingerprint = fingerprint.text();
    return out;
}

struct ScriptCase {
    uint64_t seed;
    const char* fingerprint;
};

void PrintTo(const ScriptCase& c, std::ostream* out) {
    *out << "seed " << c.seed;
}

class MixerBits : public ::testing::TestWithParam<ScriptCase> {};

// A fifth of the steps at least give each callback something to do: the script reaches the
// effect and the hiss, not only the blocks left alone.
TEST_P(MixerBits, EveryPathGivesTheSameSamples) {
    const int steps = 3000;
    const ScriptRun script = played(GetParam().seed, steps);
    EXPECT_EQ(script.fingerprint, GetParam().fingerprint);
    EXPECT_GT(script.voicesChanged, steps / 5);
    EXPECT_GT(script.mixesChanged, steps / 5);
}

INSTANTIATE_TEST_SUITE_P(Scripts, MixerBits,
                         ::testing::Values(ScriptCase{1, "0x524C41C9880E60AD"}, ScriptCase{2, "0xCBA59A39E1C3ABDB"},
                                           ScriptCase{0x5EED5EED, "0x429BEB4B6B88D8B8"}),
                         [](const ::testing::TestParamInfo<ScriptCase>& info) {
                             return "seed" + std::to_string(info.param.seed);
                         });

}  // namespace
