// Each radio's output as the player sets it: an ear and a volume. Both ears at full volume is
// the mixer as it was, bit for bit; one ear puts the hiss in that ear's speakers alone; the
// volume scales the radio's voices and its hiss.

#include "mixer/radio_mixer.h"
#include "test_radio_mixer_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

using namespace mixertest;

namespace {

constexpr uint64_t kConnection = 11;
constexpr uint16_t kSpeaker = 42;
constexpr uint16_t kOther = 43;

// Speakers by their bits in the Windows speaker layout.
constexpr unsigned kFrontLeft = 0x1, kFrontRight = 0x2, kFrontCentre = 0x4, kLowFrequency = 0x8;
constexpr unsigned kBackLeft = 0x10, kBackRight = 0x20, kBackCentre = 0x100;
constexpr unsigned kSideLeft = 0x200, kSideRight = 0x400;
constexpr unsigned kTopFrontLeft = 0x1000, kTopBackRight = 0x20000;

struct Layout {
    const char* name;
    std::vector<unsigned> speakers;  // empty: the client hands over no speaker array
    int channels;

    const unsigned* array() const { return speakers.empty() ? nullptr : speakers.data(); }
};

const Layout kMono{"mono", {kFrontCentre}, 1};
const Layout kStereo{"stereo", {kFrontLeft, kFrontRight}, 2};
const Layout kStereoUnnamed{"stereo_without_speakers", {}, 2};
const Layout kFivePointOne{
    "five_point_one", {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kBackLeft, kBackRight}, 6};
const Layout kFivePointOneSide{
    "five_point_one_side", {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kSideLeft, kSideRight}, 6};
const Layout kSevenPointOne{
    "seven_point_one",
    {kFrontLeft, kFrontRight, kFrontCentre, kLowFrequency, kBackLeft, kBackRight, kSideLeft, kSideRight},
    8};

// A speech-like voice on each channel, channels apart by a little noise.
std::vector<short> voiceBlock(int frames, int channels, uint32_t seed) {
    const std::vector<short> voice = sine(700, 0.3, frames);
    const std::vector<short> noise = randomSamples(frames * channels, seed);
    std::vector<short> block(noise.size());
    for (size_t i = 0; i < block.size(); ++i) {
        block[i] = static_cast<short>(voice[i / static_cast<size_t>(channels)] / 2 + noise[i] / 16);
    }
    return block;
}

// A mixer on our connection with a speaker that radio `radio` gives the effect and both radios hissing.
void prepare(RadioMixer& mixer, int radio, float shortRangeHiss, float longRangeHiss) {
    mixer.setConnection(kConnection);
    mixer.setVoiceEffect(radio, kSpeaker, true);
    mixer.setNoise(0, shortRangeHiss);
    mixer.setNoise(1, longRangeHiss);
}

std::vector<short> voiceThrough(RadioMixer& mixer, std::vector<short> block, int channels, uint16_t client = kSpeaker) {
    mixer.processVoice(kConnection, client, block.data(), static_cast<int>(block.size()) / channels, channels);
    return block;
}

struct Mixed {
    std::vector<short> samples;
    unsigned mask;
};

// Blocks of 480 frames in a row (the last one shorter, to take the mixer off its four-frame path).
Mixed mixThrough(RadioMixer& mixer, std::vector<short> block, const Layout& layout, unsigned mask) {
    const int frames = static_cast<int>(block.size()) / layout.channels;
    for (int at = 0; at < frames; at += 480) {
        const int count = frames - at < 480 ? frames - at : 480;
        mixer.processMix(kConnection, block.data() + static_cast<size_t>(at) * static_cast<size_t>(layout.channels),
                         count, layout.channels, layout.array(), &mask);
    }
    return {block, mask};
}

// ---- Both ears at full volume: as it was.

struct SameCase {
    const char* name;
    void (*setOutputs)(RadioMixer&);
};

void PrintTo(const SameCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerOutputUnchanged : public ::testing::TestWithParam<std::tuple<SameCase, Layout>> {};

// The same voices and mix, bit for bit, as a mixer whose outputs were never set: with one
// radio, the other or both hissing and giving the effect, on channels that held data or not.
TEST_P(MixerOutputUnchanged, BothEarsAtFullVolumeIsTheMixerAsItWas) {
    const SameCase& c = std::get<0>(GetParam());
    const Layout& layout = std::get<1>(GetParam());
    for (int radio : {0, 1}) {
        for (const auto& levels :
             {std::make_pair(0.2f, 0.0f), std::make_pair(0.0f, 0.3f), std::make_pair(0.2f, 0.3f)}) {
            RadioMixer plain, set;
            c.setOutputs(set);
            prepare(plain, radio, levels.first, levels.second);
            prepare(set, radio, levels.first, levels.second);
            for (int round = 0; round < 3; ++round) {
                const std::vector<short> in = voiceBlock(1443, layout.channels, static_cast<uint32_t>(round + 1));
                ASSERT_EQ(voiceThrough(set, in, layout.channels), voiceThrough(plain, in, layout.channels));
                const unsigned mask = round == 1 ? 0u : 0xFFFFFFFAu;
                const Mixed expected = mixThrough(plain, in, layout, mask);
                const Mixed got = mixThrough(set, in, layout, mask);
                ASSERT_EQ(got.samples, expected.samples) << "radio " << radio << ", round " << round;
                ASSERT_EQ(got.mask, expected.mask);
                ASSERT_NE(got.samples, in);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, MixerOutputUnchanged,
                         ::testing::Combine(
                             ::
                                 testing::Values(SameCase{"never_set", [](RadioMixer&) {}},
                                                 SameCase{"set_both_at_one",
                                                          [](RadioMixer& m) {
                                                              m.setOutput(0, Ear::Both, 1.0f);
                                                              m.setOutput(1, Ear::Both, 1.0f);
                                                          }},
                                                 SameCase{"set_elsewhere_and_back",
                                                          [](RadioMixer& m) {
                                                              m.setOutput(0, Ear::Left, 0.3f);
                                                              m.setOutput(1, Ear::Right, 2.0f);
                                                              m.setOutput(0, Ear::Both, 1.0f);
                                                              m.setOutput(1, Ear::Both, 1.0f);
                                                          }},
                                                 SameCase{"nan_gain_and_unknown_ear",
                                                          [](RadioMixer& m) {
                                                              m.setOutput(0, static_cast<Ear>(7), std::nanf(""));
                                                              m.setOutput(1, static_cast<Ear>(-1), 1.0f);
                                                          }},
                                                 SameCase{"radio_out_of_range",
                                                          [](RadioMixer& m) {
                                                              for (int radio : {-1, 2, 1000}) {
                                                                  m.setOutput(radio, Ear::Left, 0.0f);
                                                              }
                                                          }},
                                                 SameCase{
                                                     "set_then_reset",
                                                     [](RadioMixer& m) {
                                                         m.setOutput(0, Ear::Left, 0.5f);
                                                         m.setOutput(1, Ear::Right, 0.0f);
                                                         m.reset();
                                                     }}),
                             ::testing::Values(kMono, kStereo, kStereoUnnamed, kFivePointOne, kSevenPointOne)),
                         [](const ::testing::TestParamInfo<std::tuple<SameCase, Layout>>& info) {
                             return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

// ---- One ear.

struct EarCase {
    const char* name;
    Layout layout;
    Ear ear;
    std::set<int> reached;  // the channels the hiss goes into
};

void PrintTo(const EarCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerOutputEar : public ::testing::TestWithParam<EarCase> {};

// A one-ear radio's hiss: in the channels of its ear exactly as both ears would have it there,
// and nothing at all in the others. The voice is the client's to place: one ear leaves it as
// both ears do.
TEST_P(MixerOutputEar, PutsTheHissInTheEarsChannelsAlone) {
    const EarCase& c = GetParam();
    const int channels = c.layout.channels;
    for (int radio : {0, 1}) {
        RadioMixer both, placed;
        prepare(both, radio, radio == 0 ? 0.25f : 0.0f, radio == 1 ? 0.25f : 0.0f);
        prepare(placed, radio, radio == 0 ? 0.25f : 0.0f, radio == 1 ? 0.25f : 0.0f);
        placed.setOutput(radio, c.ear, 1.0f);
        const std::vector<short> in = voiceBlock(1443, channels, 21);
        EXPECT_EQ(voiceThrough(placed, in, channels), voiceThrough(both, in, channels));
        const std::vector<short> everywhere = mixThrough(both, in, c.layout, 0xFFFFFFFFu).samples;
        const std::vector<short> out = mixThrough(placed, in, c.layout, 0xFFFFFFFFu).samples;
        for (int ch = 0; ch < channels; ++ch) {
            const bool reached = c.reached.count(ch) != 0;
            EXPECT_EQ(channel(out, channels, ch), channel(reached ? everywhere : in, channels, ch))
                << "radio " << radio << ", channel " << ch << (reached ? " (reached)" : " (not reached)");
        }
        EXPECT_NE(out, in);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, MixerOutputEar,
    ::testing::Values(
        EarCase{"stereo_left", kStereo, Ear::Left, {0}}, EarCase{"stereo_right", kStereo, Ear::Right, {1}},
        EarCase{"stereo_swapped_right", {"swapped", {kFrontRight, kFrontLeft}, 2}, Ear::Right, {0}},
        EarCase{"five_point_one_left", kFivePointOne, Ear::Left, {0, 4}},
        EarCase{"five_point_one_right", kFivePointOne, Ear::Right, {1, 5}},
        EarCase{"five_point_one_side_left", kFivePointOneSide, Ear::Left, {0, 4}},
        EarCase{"seven_point_one_right", kSevenPointOne, Ear::Right, {1, 5, 7}},
        EarCase{"top_speakers_left",
                {"top", {kFrontLeft, kFrontRight, kTopFrontLeft, kTopBackRight}, 4},
                Ear::Left,
                {0, 2}},
        // Where the ear has no channel, every channel: else the radio could not be heard.
        EarCase{"mono_left", kMono, Ear::Left, {0}},
        EarCase{"mono_front_left_right", {"mono_left_speaker", {kFrontLeft}, 1}, Ear::Right, {0}},
        EarCase{"no_speaker_array_left", kStereoUnnamed, Ear::Left, {0, 1}},
        EarCase{"centre_speakers_only_right",
                {"centres", {kFrontCentre, kLowFrequency, kBackCentre}, 3},
                Ear::Right,
                {0, 1, 2}},
        EarCase{
            "left_speakers_only_right", {"lefts", {kFrontLeft, kFrontCentre, kBackLeft}, 3}, Ear::Right, {0, 1, 2}}),
    [](const ::testing::TestParamInfo<EarCase>& info) { return std::string(info.param.name); });

// Two radios, one in each ear and one in both: each channel gets the radios that reach it,
// summed as both ears would sum them, and the radios' noises stay apart.
TEST(MixerOutput, TwoRadiosInTheirOwnEars) {
    const std::vector<short> silence(480 * 2 * 20, 0);
    RadioMixer first, second, together;
    prepare(first, 0, 0.2f, 0.0f);
    prepare(second, 0, 0.0f, 0.3f);
    prepare(together, 0, 0.2f, 0.3f);
    together.setOutput(0, Ear::Left, 1.0f);
    together.setOutput(1, Ear::Right, 1.0f);
    const std::vector<short> out = mixThrough(together, silence, kStereo, 0xFFFFFFFFu).samples;
    EXPECT_EQ(channel(out, 2, 0), channel(mixThrough(first, silence, kStereo, 0xFFFFFFFFu).samples, 2, 0));
    EXPECT_EQ(channel(out, 2, 1), channel(mixThrough(second, silence, kStereo, 0xFFFFFFFFu).samples, 2, 1));

    RadioMixer both, leftAndBoth;
    prepare(both, 0, 0.2f, 0.3f);
    prepare(leftAndBoth, 0, 0.2f, 0.3f);
    leftAndBoth.setOutput(0, Ear::Left, 1.0f);
    const Layout layout = kFivePointOne;
    const std::vector<short> in(480 * 6 * 10, 0);
    const std::vector<short> summed = mixThrough(both, in, layout, 0xFFFFFFFFu).samples;
    const std::vector<short> mixed = mixThrough(leftAndBoth, in, layout, 0xFFFFFFFFu).samples;
    RadioMixer longRangeAlone;
    prepare(longRangeAlone, 0, 0.0f, 0.3f);
    const std::vector<short> alone = mixThrough(longRangeAlone, in, layout, 0xFFFFFFFFu).samples;
    for (int ch = 0; ch < 6; ++ch) {
        const bool left = ch == 0 || ch == 4;
        EXPECT_EQ(channel(mixed, 6, ch), channel(left ? summed : alone, 6, ch)) << "channel " << ch;
    }
}

struct FillCase {
    const char* name;
    Layout layout;
    unsigned before;
    unsigned after;
};

void PrintTo(const FillCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerOutputFill : public ::testing::TestWithParam<FillCase> {};

// A left-ear radio writes only the left channels that held no data, and marks only those; a
// channel it does not reach keeps whatever it held, and its bit.
TEST_P(MixerOutputFill, WritesOnlyTheEmptyChannelsItReaches) {
    const FillCase& c = GetParam();
    const int channels = c.layout.channels;
    RadioMixer mixer;
    prepare(mixer, 0, 0.1f, 0.0f);
    mixer.setOutput(0, Ear::Left, 1.0f);
    const short leftover = 20000;
    GuardedBlock block(481, channels);
    block.fill(std::vector<short>(block.size(), leftover));
    unsigned mask = c.before;
    mixer.processMix(kConnection, block.data(), 481, channels, c.layout.array(), &mask);
    EXPECT_EQ(mask, c.after);
    EXPECT_TRUE(block.guardsIntact());
    const std::vector<short> out = block.contents();
    for (int ch = 0; ch < channels; ++ch) {
        const std::vector<short> samples = channel(out, channels, ch);
        const bool reached = (c.layout.speakers[static_cast<size_t>(ch)] & (kFrontLeft | kBackLeft)) != 0;
        const bool heldData = ch >= 32 || (c.before >> ch & 1u) != 0;
        if (!reached) {
            EXPECT_EQ(samples, std::vector<short>(481, leftover)) << "channel " << ch;
            continue;
        }
        double mean = 0;
        for (short s : samples) {
            mean += s / 481.0;
            ASSERT_LE(std::abs(s - (heldData ? leftover : 0)), 0.1 * kFullScale) << "channel " << ch;
        }
        EXPECT_NEAR(mean, heldData ? leftover : 0, 0.02 * kFullScale) << "channel " << ch;
        EXPECT_NE(samples, std::vector<short>(481, heldData ? leftover : 0)) << "channel " << ch;
    }
}

std::vector<unsigned> alternating(int channels) {
    std::vector<unsigned> speakers;
    for (int c = 0; c < channels; ++c) {
        speakers.push_back(c % 2 == 0 ? kBackLeft : kBackRight);
    }
    return speakers;
}

INSTANTIATE_TEST_SUITE_P(
    Masks, MixerOutputFill,
    ::testing::Values(FillCase{"stereo_empty", kStereo, 0x0u, 0x1u}, FillCase{"stereo_full", kStereo, 0x3u, 0x3u},
                      FillCase{"stereo_left_held", kStereo, 0x1u, 0x1u},
                      FillCase{"five_point_one_empty", kFivePointOne, 0x0u, 0x11u},
                      FillCase{"five_point_one_some", kFivePointOne, 0x22u, 0x33u},
                      FillCase{"many_channels", {"many", alternating(34), 34}, 0x0u, 0x55555555u},
                      FillCase{"many_channels_high_bits", {"many", alternating(34), 34}, 0xC0000002u, 0xD5555557u}),
    [](const ::testing::TestParamInfo<FillCase>& info) { return std::string(info.param.name); });

// ---- The volume.

struct GainCase {
    const char* name;
    float gain;
    float kept;  // the gain it is taken as
};

void PrintTo(const GainCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerOutputGain : public ::testing::TestWithParam<GainCase> {};

// The voice a radio gives the effect, times its gain: the effect's own samples scaled, off by
// at most the step a sample is rounded to; 0 silences it.
TEST_P(MixerOutputGain, ScalesTheRadiosVoices) {
    const GainCase& c = GetParam();
    for (int channels : {1, 2}) {
        for (int radio : {0, 1}) {
            RadioMixer plain, scaled;
            prepare(plain, radio, 0, 0);
            prepare(scaled, radio, 0, 0);
            scaled.setOutput(radio, Ear::Both, c.gain);
            scaled.setOutput(1 - radio, Ear::Both, 1.7f);  // the other radio's gain is not this voice's
            for (int round = 0; round < 3; ++round) {
                const std::vector<short> in = voiceBlock(1443, channels, static_cast<uint32_t>(round + 5));
                const std::vector<short> unit = voiceThrough(plain, in, channels);
                const std::vector<short> out = voiceThrough(scaled, in, channels);
                ASSERT_GT(rms(unit), 1000);
                // Each sample rounded towards zero, before and after the scaling.
                const float step = std::max(c.kept, 1.0f);
                for (size_t i = 0; i < out.size(); ++i) {
                    ASSERT_LT(std::fabs(out[i] - unit[i] * c.kept), step) << i;
                }
                EXPECT_EQ(voiceThrough(scaled, in, channels, kOther), in);
            }
        }
    }
}

// The hiss times its gain: each sample the unit gain's scaled, off by at most a step. The gain
// shows in the level, and a level kept to full scale can still be doubled.
TEST_P(MixerOutputGain, ScalesTheRadiosHiss) {
    const GainCase& c = GetParam();
    for (const Layout& layout : {kMono, kStereo, kFivePointOne}) {
        for (Ear ear : {Ear::Both, Ear::Left}) {
            RadioMixer plain, scaled;
            prepare(plain, 0, 0.0f, 0.2f);
            prepare(scaled, 0, 0.0f, 0.2f);
            plain.setOutput(1, ear, 1.0f);
            scaled.setOutput(1, ear, c.gain);
            scaled.setOutput(0, ear, 0.3f);  // the other radio's gain is not this hiss's
            // Silence in channels that held no data: the hiss alone, and their bits.
            const std::vector<short> in(static_cast<size_t>(4800 * layout.channels), 0);
            const Mixed unit = mixThrough(plain, in, layout, 0x0u);
            const Mixed out = mixThrough(scaled, in, layout, 0x0u);
            const float step = std::max(c.kept, 1.0f);
            for (size_t i = 0; i < unit.samples.size(); ++i) {
                ASSERT_LT(std::fabs(out.samples[i] - unit.samples[i] * c.kept), step) << i;
            }
            EXPECT_NEAR(rms(out.samples), c.kept * rms(unit.samples), 0.01 * rms(unit.samples) + 1);
            EXPECT_EQ(out.mask, c.kept > 0 ? unit.mask : 0u);
            EXPECT_NE(unit.mask, 0u);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Gains, MixerOutputGain,
                         ::testing::Values(GainCase{"half", 0.5f, 0.5f}, GainCase{"tenth", 0.1f, 0.1f},
                                           GainCase{"one_and_a_half", 1.5f, 1.5f}, GainCase{"double", 2.0f, 2.0f},
                                           GainCase{"zero", 0.0f, 0.0f}, GainCase{"above_double", 7.0f, 2.0f},
                                           GainCase{"negative", -1.0f, 0.0f}, GainCase{"nan", std::nanf(""), 1.0f},
                                           GainCase{"infinite", INFINITY, 2.0f}),
                         [](const ::testing::TestParamInfo<GainCase>& info) { return std::string(info.param.name); });

// Gain 0 is no hiss: the mix and the mask as they came, even with channels that held no data.
TEST(MixerOutput, GainZeroLeavesTheMixAlone) {
    RadioMixer mixer;
    prepare(mixer, 0, 0.5f, 0.5f);
    mixer.setOutput(0, Ear::Both, 0.0f);
    mixer.setOutput(1, Ear::Right, 0.0f);
    const std::vector<short> in = voiceBlock(480, 2, 3);
    const Mixed out = mixThrough(mixer, in, kStereo, 0x1u);
    EXPECT_EQ(out.samples, in);
    EXPECT_EQ(out.mask, 0x1u);
}

// Twice a level of half full scale is full scale, to the bit; twice full scale saturates at
// the sample limits and never wraps round.
TEST(MixerOutput, DoubleGainDoublesTheHissAndSaturates) {
    RadioMixer half, full, doubled;
    prepare(half, 0, 0.5f, 0.0f);
    prepare(full, 0, 1.0f, 0.0f);
    prepare(doubled, 0, 1.0f, 0.0f);
    half.setOutput(0, Ear::Both, 2.0f);
    doubled.setOutput(0, Ear::Left, 2.0f);
    for (const Layout& layout : {kMono, kStereo}) {
        const std::vector<short> in(static_cast<size_t>(48000 * layout.channels), 0);
        EXPECT_EQ(mixThrough(half, in, layout, 0xFFFFFFFFu).samples, mixThrough(full, in, layout, 0xFFFFFFFFu).samples);
    }
    RadioMixer reference;
    prepare(reference, 0, 1.0f, 0.0f);
    const std::vector<short> in(48000 * 2, 0);
    const std::vector<short> unit = channel(mixThrough(reference, in, kStereo, 0xFFFFFFFFu).samples, 2, 0);
    const std::vector<short> out = mixThrough(doubled, in, kStereo, 0xFFFFFFFFu).samples;
    const std::vector<short> left = channel(out, 2, 0);
    long atLimits = 0;
    for (size_t i = 0; i < left.size(); ++i) {
        const int expected = std::abs(unit[i]) >= 16384 ? (unit[i] > 0 ? 32767 : -32768) : 2 * unit[i];
        ASSERT_LE(std::abs(left[i] - expected), 2) << i;
        atLimits += left[i] == 32767 || left[i] == -32768;
    }
    EXPECT_NEAR(atLimits, 24000, 1000);  // half the uniform noise lies beyond the limits
    EXPECT_EQ(channel(out, 2, 1), std::vector<short>(48000, 0));
}

// A voice that both radios give the effect takes the short-range radio's gain, whichever set
// turned on first; a voice of the long-range radio alone takes that radio's.
TEST(MixerOutput, AVoiceOnBothRadiosTakesTheShortRangeGain) {
    RadioMixer both, shortRange, longRange;
    for (RadioMixer* m : {&both, &shortRange, &longRange}) {
        m->setConnection(kConnection);
        m->setOutput(0, Ear::Left, 0.5f);
        m->setOutput(1, Ear::Right, 2.0f);
    }
    both.setVoiceEffect(1, kSpeaker, true);
    both.setVoiceEffect(0, kSpeaker, true);
    shortRange.setVoiceEffect(0, kSpeaker, true);
    longRange.setVoiceEffect(1, kSpeaker, true);
    const std::vector<short> in = voiceBlock(960, 1, 9);
    const std::vector<short> half = voiceThrough(shortRange, in, 1);
    const std::vector<short> doubled = voiceThrough(longRange, in, 1);
    EXPECT_EQ(voiceThrough(both, in, 1), half);
    EXPECT_NE(half, doubled);
    EXPECT_NEAR(rms(doubled), 4 * rms(half), 0.01 * rms(doubled));
}

// ---- The audio thread.

// Settings change while the callbacks run: a block sees each radio's ear whole, before or
// after a change, so its hiss is in both channels alike, or in the left alone, or in the right
// alone; and once the main thread settles, its last word arrives.
TEST(MixerOutputThreads, CallbacksSeeEachEarWhole) {
    RadioMixer mixer;
    prepare(mixer, 0, 0.3f, 0.0f);
    std::atomic<bool> settled{false};
    std::atomic<bool> finished{false};
    std::atomic<long> blocks{0};
    std::atomic<long> faults{0};

    std::thread audio([&] {
        const std::vector<short> voice = voiceBlock(480, 1, 8);
        std::vector<short> block;
        std::vector<short> mix;
        for (;;) {
            const bool last = settled.load(std::memory_order_acquire);
            block = voice;
            mixer.processVoice(kConnection, kSpeaker, block.data(), 480, 1);
            const bool voiceSilenced = std::all_of(block.begin(), block.end(), [](short s) { return s == 0; });
            mix.assign(480 * 2, 0);
            unsigned mask = 0xFFFFFFFFu;
            mixer.processMix(kConnection, mix.data(), 480, 2, kStereo.speakers.data(), &mask);
            bool same = true, leftSilent = true, rightSilent = true;
            for (size_t i = 0; i < mix.size(); i += 2) {
                same = same && mix[i] == mix[i + 1];
                leftSilent = leftSilent && mix[i] == 0;
                rightSilent = rightSilent && mix[i + 1] == 0;
            }
            faults += !(same || leftSilent || rightSilent);
            blocks.fetch_add(1, std::memory_order_relaxed);
            if (last && voiceSilenced && leftSilent && rightSilent) {
                break;
            }
        }
        finished.store(true, std::memory_order_release);
    });

    const Ear ears[] = {Ear::Both, Ear::Left, Ear::Right};
    const float gains[] = {1.0f, 0.5f, 2.0f, 0.25f};
    long flips = 0;
    while (flips < 20000 || blocks.load(std::memory_order_relaxed) < 200) {
        mixer.setOutput(0, ears[flips % 3], gains[flips & 3]);
        ++flips;
    }
    mixer.setOutput(0, Ear::Right, 0.0f);
    settled.store(true, std::memory_order_release);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (!finished.load(std::memory_order_acquire)) {
        mixer.setConnection(0);  // nothing stops the loop otherwise; the test has failed anyway
        std::abort();
    }
    audio.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GE(blocks.load(), 200);
}

// Every one-ear and every gain path a callback may take, many times over: not one block from the heap.
TEST(MixerOutputAllocation, CallbacksAllocateNothing) {
    RadioMixer mixer;
    prepare(mixer, 0, 0.3f, 0.1f);
    mixer.setVoiceEffect(1, kOther, true);
    const Layout layouts[] = {kMono, kStereo, kStereoUnnamed, kFivePointOne, kSevenPointOne};
    std::vector<short> block(4096 * 8, 1000);
    const Ear ears[] = {Ear::Both, Ear::Left, Ear::Right};

    const uint64_t before = heapBlocks();
    for (int round = 0; round < 60; ++round) {
        for (const Layout& layout : layouts) {
            for (int frames : {0, 1, 480, 4096}) {
                unsigned mask = round % 2 == 0 ? 0u : 0xFFFFFFFFu;
                for (uint16_t client : {kSpeaker, kOther}) {
                    mixer.processVoice(kConnection, client, block.data(), frames, layout.channels);
                }
                mixer.processMix(kConnection, block.data(), frames, layout.channels, layout.array(), &mask);
            }
        }
        mixer.setOutput(round % 2, ears[round % 3], 0.5f * static_cast<float>(round % 5));
    }
    const uint64_t during = heapBlocks() - before;
    { std::vector<int> counted(1); }
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(heapBlocks() - before, 1u) << "the counter must see the heap";
}

}  // namespace
