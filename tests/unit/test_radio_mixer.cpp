// The two callbacks' bodies as the voice client's audio thread runs them: block shapes, the
// voices and connections left alone, the effect given once and restarted clean, the state
// published from another thread, and no allocation.

#include "mixer/radio_mixer.h"
#include "test_radio_mixer_support.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ostream>
#include <thread>
#include <tuple>

using namespace mixertest;

namespace {

// Runs processVoice and processMix of one RadioMixer on made-up blocks and compares the samples
// with what must come out. The fixture hands each test a mixer already on kConnection; a test then
// sets effects and noise, sends copies of a block through and keeps the input to compare with. For
// the voice effect the yardstick is a separate VoiceEffect run with its own state, so the mixer is
// held to the same samples, not to a likeness. The last two tests build their own mixer, one to
// change settings while another thread runs the callbacks, one to count heap blocks around them.
constexpr uint64_t kConnection = 0x100000001ull;
constexpr uint64_t kOtherConnection = 2;
constexpr uint16_t kSpeaker = 42;
constexpr uint16_t kStranger = 43;

// A voice block of frames x channels: each channel its own mix of voice and noise.
std::vector<short> voiceBlock(int frames, int channels, uint32_t seed) {
    const std::vector<short> voice = sine(900, 0.25, frames);
    const std::vector<short> noise = randomSamples(frames * channels, seed);
    std::vector<short> block(noise.size());
    for (size_t i = 0; i < block.size(); ++i) {
        // The index divided by channels is the frame, so a frame's channels share the voice sample
        // and differ in noise: with 2 channels, samples 6 and 7 both take voice[3]. The sum stays
        // within 16384 + 4096 = 20480, which leaves room for the hiss test to add a fifth of full
        // scale without clipping.
        block[i] = static_cast<short>(voice[i / static_cast<size_t>(channels)] / 2 + noise[i] / 8);
    }
    return block;
}

// What the effect makes of a block from clean memory: the mixer must give exactly this.
std::vector<short> withEffect(std::vector<short> block, int frames, int channels) {
    // A new state on each call is what makes this the result from clean memory. The block comes by
    // value, so the caller's input stays as it was for later comparison.
    VoiceEffect effect;
    VoiceEffect::State state;
    effect.process(state, block.data(), frames, channels);
    return block;
}

class MixerTest : public ::testing::Test {
protected:
    MixerTest() { mixer.setConnection(kConnection); }

    // Sends a copy through the mixer and returns it. The frame count is the size divided by
    // channels, so 960 samples in 2 channels go in as 480 frames. What the mixer remembers of a
    // client carries over from one call to the next, which the MixerMemory tests rely on.
    std::vector<short> voice(const std::vector<short>& in, int channels, uint64_t connection = kConnection,
                             uint16_t client = kSpeaker) {
        std::vector<short> out = in;
        mixer.processVoice(connection, client, out.data(), static_cast<int>(out.size()) / channels, channels);
        return out;
    }

    RadioMixer mixer;
};

class MixerShapes : public MixerTest, public ::testing::WithParamInterface<std::tuple<int, int>> {};

TEST_P(MixerShapes, VoiceStaysWithinItsBlock) {
    const int frames = std::get<0>(GetParam()), channels = std::get<1>(GetParam());
    mixer.setVoiceEffect(1, kSpeaker, true);
    const std::vector<short> in = voiceBlock(frames, channels, 1);
    GuardedBlock block(frames, channels);
    block.fill(in);
    mixer.processVoice(kConnection, kSpeaker, block.data(), frames, channels);
    EXPECT_TRUE(block.guardsIntact());
    EXPECT_EQ(block.contents(), withEffect(in, frames, channels));
    // An empty block cannot change and a single frame need not, so only the longer blocks must
    // show that the effect did something.
    if (frames >= 480) {
        EXPECT_NE(block.contents(), in);
    }
}

TEST_P(MixerShapes, HissStaysWithinItsBlockAndIsTheSameOnEveryChannel) {
    const int frames = std::get<0>(GetParam()), channels = std::get<1>(GetParam());
    mixer.setNoise(0, 0.2f);
    const std::vector<short> in = voiceBlock(frames, channels, 2);
    GuardedBlock block(frames, channels);
    block.fill(in);
    unsigned mask = 0xFFFFFFFFu;
    mixer.processMix(kConnection, block.data(), frames, channels, nullptr, &mask);
    EXPECT_TRUE(block.guardsIntact());
    const std::vector<short> out = block.contents();
    int changed = 0;
    for (int f = 0; f < frames; ++f) {
        const size_t first = static_cast<size_t>(f) * static_cast<size_t>(channels);
        // The shorts are subtracted as ints, so the difference cannot wrap.
        const int added = out[first] - in[first];
        changed += added != 0;
        ASSERT_LE(std::abs(added), 0.2 * kFullScale);
        for (int c = 1; c < channels; ++c) {
            // This holds only while no sample clips: a channel cut off at the limit would show a
            // smaller difference than its neighbour. voiceBlock's headroom sees to that.
            ASSERT_EQ(out[first + static_cast<size_t>(c)] - in[first + static_cast<size_t>(c)], added);
        }
    }
    // A hiss sample may round to zero, so a tenth of the frames may stay as they were. In whole
    // numbers 480 frames need 432 changed, 4096 need 3686, and 0 or 1 frame need none.
    EXPECT_GE(changed, frames * 9 / 10);
}

INSTANTIATE_TEST_SUITE_P(Blocks, MixerShapes,
                         ::testing::Combine(::testing::Values(0, 1, 480, 4096), ::testing::Values(1, 2, 8)),
                         [](const ::testing::TestParamInfo<std::tuple<int, int>>& info) {
                             return std::to_string(std::get<0>(info.param)) + "frames_" +
                                    std::to_string(std::get<1>(info.param)) + "channels";
                         });

// The connection and client are those passed to the callbacks, which may differ from those setUp
// gives the mixer. The name becomes part of the test's name, so it must be unique and hold only
// letters, digits and underscores.
struct UntouchedCase {
    const char* name;
    void (*setUp)(RadioMixer&);
    uint64_t connection;
    uint16_t client;
};

// GoogleTest finds this by argument type and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const UntouchedCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerUntouched : public MixerTest, public ::testing::WithParamInterface<UntouchedCase> {};

// Bit for bit as they came, the fill mask included.
TEST_P(MixerUntouched, LeavesTheAudioAsItCame) {
    const UntouchedCase& c = GetParam();
    c.setUp(mixer);
    for (int channels : {1, 2, 8}) {
        const std::vector<short> in = voiceBlock(480, channels, 3);
        EXPECT_EQ(voice(in, channels, c.connection, c.client), in) << channels << " channels";
        std::vector<short> mix = in;
        // Bits both set and clear, so that a callback which sets or clears one of the low bits is
        // noticed.
        unsigned mask = 0x5u;
        mixer.processMix(c.connection, mix.data(), 480, channels, nullptr, &mask);
        EXPECT_EQ(mix, in) << channels << " channels";
        EXPECT_EQ(mask, 0x5u);
    }
}

// The hiss stays off because processMix takes no client: with noise on, the mix would change
// whoever is speaking, and the case could not ask for an untouched one.
void effectForSpeakerNoHiss(RadioMixer& m) {
    m.setVoiceEffect(0, kSpeaker, true);
}
void everythingOn(RadioMixer& m) {
    m.setVoiceEffect(0, kSpeaker, true);
    m.setVoiceEffect(1, kSpeaker, true);
    m.setNoise(0, 0.5f);
    m.setNoise(1, 0.5f);
}
void everythingOnThenOff(RadioMixer& m) {
    everythingOn(m);
    m.setVoiceEffect(0, kSpeaker, false);
    m.setVoiceEffect(1, kSpeaker, false);
    m.setNoise(0, 0);
    m.setNoise(1, 0);
}
// The connection is set again after the reset, so that untouched audio shows the effects and noise
// are gone, not merely that no connection matches.
void everythingOnThenReset(RadioMixer& m) {
    everythingOn(m);
    m.reset();
    m.setConnection(kConnection);
}
// Radios other than 0 and 1 must be ignored, and on the two real ones a NaN or negative level must
// count as no hiss.
void nonsense(RadioMixer& m) {
    for (int radio : {-1, 2, 1000}) {
        m.setVoiceEffect(radio, kSpeaker, true);
        m.setNoise(radio, 0.5f);
    }
    m.setNoise(0, std::nanf(""));
    m.setNoise(1, -0.5f);
}
// Its case also passes 0 to the callbacks. The two ids are then equal, and still nothing may be
// done: 0 means no connection, not one that matches.
void everythingOnNoConnection(RadioMixer& m) {
    everythingOn(m);
    m.setConnection(0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MixerUntouched,
    ::testing::Values(UntouchedCase{"speaker_without_effect", [](RadioMixer&) {}, kConnection, kSpeaker},
                      UntouchedCase{"someone_else", effectForSpeakerNoHiss, kConnection, kStranger},
                      UntouchedCase{"other_connection", everythingOn, kOtherConnection, kSpeaker},
                      UntouchedCase{"no_connection", everythingOnNoConnection, 0, kSpeaker},
                      UntouchedCase{"turned_off_again", everythingOnThenOff, kConnection, kSpeaker},
                      UntouchedCase{"after_reset", everythingOnThenReset, kConnection, kSpeaker},
                      UntouchedCase{"radio_out_of_range_nan_and_negative_levels", nonsense, kConnection, kSpeaker}),
    [](const ::testing::TestParamInfo<UntouchedCase>& info) { return std::string(info.param.name); });

// The short range is radio 0 and the long range radio 1, as the test passes them on.
struct RadiosCase {
    const char* name;
    bool shortRange, longRange;
};

void PrintTo(const RadiosCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerRadios : public MixerTest, public ::testing::WithParamInterface<RadiosCase> {};

// Heard on both radios, a voice still goes through one radio effect, not two in a row.
TEST_P(MixerRadios, GiveTheEffectOnce) {
    const RadiosCase& c = GetParam();
    mixer.setVoiceEffect(0, kSpeaker, c.shortRange);
    mixer.setVoiceEffect(1, kSpeaker, c.longRange);
    const std::vector<short> in = voiceBlock(480, 2, 4);
    EXPECT_EQ(voice(in, 2), withEffect(in, 480, 2));
}

INSTANTIATE_TEST_SUITE_P(Radios, MixerRadios,
                         ::testing::Values(RadiosCase{"short_range", true, false},
                                           RadiosCase{"long_range", false, true}, RadiosCase{"both", true, true}),
                         [](const ::testing::TestParamInfo<RadiosCase>& info) { return std::string(info.param.name); });

// Two blocks of a voice in a row, and what came of the second one.
struct SecondBlockCase {
    const char* name;
    // Runs after the first block and before the second, with the speaker's effect on for radio 0.
    void (*between)(RadioMixer&);
    bool clean;  // the second block from clean memory, or carrying on from the first
};

void PrintTo(const SecondBlockCase& c, std::ostream* out) {
    *out << c.name;
}

class MixerMemory : public MixerTest, public ::testing::WithParamInterface<SecondBlockCase> {};

// Builds both possible outcomes for the second block and expects the one the case names. The
// carried one is the back half of a single 960-frame run, frames 480 to 959, where the effect has
// already heard the first block.
TEST_P(MixerMemory, StartsCleanOnlyWhenTheEffectTurnsOnAnew) {
    const SecondBlockCase& c = GetParam();
    const std::vector<short> first = voiceBlock(480, 1, 5);
    const std::vector<short> second = voiceBlock(480, 1, 6);
    mixer.setVoiceEffect(0, kSpeaker, true);
    voice(first, 1);
    c.between(mixer);

    std::vector<short> both = first;
    both.insert(both.end(), second.begin(), second.end());
    const std::vector<short> whole = withEffect(both, 960, 1);
    const std::vector<short> carried(whole.begin() + 480, whole.end());
    const std::vector<short> expected = c.clean ? withEffect(second, 480, 1) : carried;
    // If both outcomes were the same, the last check would pass whatever the mixer did.
    ASSERT_NE(carried, withEffect(second, 480, 1));
    EXPECT_EQ(voice(second, 1), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Between, MixerMemory,
    ::testing::Values(SecondBlockCase{"nothing", [](RadioMixer&) {}, false},
                      SecondBlockCase{"the_other_radio_too", [](RadioMixer& m) { m.setVoiceEffect(1, kSpeaker, true); },
                                      false},
                      SecondBlockCase{"handed_to_the_other_radio",
                                      [](RadioMixer& m) {
                                          // The new radio goes on before the old one goes off, so
                                          // the speaker is never without the effect and its memory
                                          // must last. The other order would be a turn-off and a
                                          // new start, as in the next case.
                                          m.setVoiceEffect(1, kSpeaker, true);
                                          m.setVoiceEffect(0, kSpeaker, false);
                                      },
                                      false},
                      SecondBlockCase{"off_and_on",
                                      [](RadioMixer& m) {
                                          // No block is processed between the two calls, yet the
                                          // memory must start clean: the turn-off has to count
                                          // even if no callback ran while it held.
                                          m.setVoiceEffect(0, kSpeaker, false);
                                          m.setVoiceEffect(0, kSpeaker, true);
                                      },
                                      true},
                      SecondBlockCase{"reset_and_on",
                                      [](RadioMixer& m) {
                                          m.reset();
                                          m.setConnection(kConnection);
                                          m.setVoiceEffect(1, kSpeaker, true);
                                      },
                                      true},
                      SecondBlockCase{"another_speaker_in_between",
                                      [](RadioMixer& m) {
                                          // Each speaker needs a memory of its own; if the
                                          // stranger's block went through the speaker's, the
                                          // second block would come out different.
                                          m.setVoiceEffect(0, kStranger, true);
                                          std::vector<short> other = voiceBlock(480, 1, 9);
                                          m.processVoice(kConnection, kStranger, other.data(), 480, 1);
                                      },
                                      false}),
    [](const ::testing::TestParamInfo<SecondBlockCase>& info) { return std::string(info.param.name); });

// The client's audio thread runs the callbacks while its main thread changes what the
// radios hear. Each callback must see a whole state, before or after a change, and at the
// end the last one.
TEST(MixerThreads, CallbacksSeeWhatTheMainThreadPublishes) {
    RadioMixer mixer;
    mixer.setConnection(kConnection);
    std::atomic<bool> settled{false};
    std::atomic<bool> finished{false};
    std::atomic<long> blocks{0};
    std::atomic<long> faults{0};

    std::thread audio([&] {
        const std::vector<short> in = voiceBlock(480, 2, 8);
        std::vector<short> block;
        for (;;) {
            // Read before the blocks are processed. Together with the release store it makes the
            // final settings visible to this whole round; read afterwards, it could vouch for
            // blocks that ran before the last change.
            const bool last = settled.load(std::memory_order_acquire);
            block = in;
            mixer.processVoice(kConnection, kStranger, block.data(), 480, 2);
            faults += block != in;  // never given the effect
            block = in;
            mixer.processVoice(kConnection, kSpeaker, block.data(), 480, 2);
            const bool speakerUntouched = block == in;
            // Starting from silence, whatever is not zero afterwards is hiss.
            std::vector<short> mix(480 * 2, 0);
            unsigned mask = 0xFFFFFFFFu;
            mixer.processMix(kConnection, mix.data(), 480, 2, nullptr, &mask);
            for (size_t i = 0; i < mix.size(); i += 2) {
                faults += mix[i] != mix[i + 1];  // one hiss on both channels
            }
            const bool mixUntouched = std::all_of(mix.begin(), mix.end(), [](short s) { return s == 0; });
            blocks.fetch_add(1, std::memory_order_relaxed);
            // Once the main thread has settled, its last word must arrive.
            if (last && speakerUntouched && mixUntouched) {
                break;
            }
        }
        finished.store(true, std::memory_order_release);
    });

    const float levels[] = {0.025f, 0.525f, 0.0f, 0.3f};
    long flips = 0;
    // Both conditions are needed: the flips may be over before the audio thread has run many
    // blocks, and then hardly any would have met a change.
    while (flips < 20000 || blocks.load(std::memory_order_relaxed) < 200) {
        // Bit 0 picks the radio and bit 1 the effect, so flips 0 to 3 give radio 0 off at 0.025,
        // radio 1 off at 0.525, radio 0 on at 0, radio 1 on at 0.3.
        mixer.setVoiceEffect(static_cast<int>(flips & 1), kSpeaker, (flips & 2) != 0);
        mixer.setNoise(static_cast<int>(flips & 1), levels[flips & 3]);
        // 997 is odd, so its multiples alternate between even and odd: flip 0 reconnects to
        // kConnection, 997 to kOtherConnection, 1994 to kConnection again. The call below the
        // branch then brings kConnection back in each round.
        if (flips % 997 == 0) {
            mixer.reset();
            mixer.setConnection((flips & 1) != 0 ? kOtherConnection : kConnection);
        }
        mixer.setConnection(kConnection);
        ++flips;
    }
    // The connection stays on kConnection, so the audio thread can see untouched blocks only
    // because effects and noise are off.
    mixer.setVoiceEffect(0, kSpeaker, false);
    mixer.setVoiceEffect(1, kSpeaker, false);
    mixer.setNoise(0, 0);
    mixer.setNoise(1, 0);
    settled.store(true, std::memory_order_release);

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!finished.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool sawTheEnd = finished.load(std::memory_order_acquire);
    if (!sawTheEnd) {
        mixer.setConnection(0);  // nothing stops the loop otherwise; the test has failed anyway
        // Joining would wait on a loop that may not end, and leaving the test would destroy a
        // thread still joinable, which terminates the program as well.
        std::abort();
    }
    audio.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GE(blocks.load(), 200);
}

// Everything a callback may be asked to do, many times over: not one block from the heap.
TEST(MixerAllocation, CallbacksAllocateNothing) {
    RadioMixer mixer;
    mixer.setConnection(kConnection);
    mixer.setVoiceEffect(0, kSpeaker, true);
    // Gives the three clients below three situations: 42 has the effect on radio 0, 44 on radio 1,
    // and 43 has none.
    mixer.setVoiceEffect(1, kStranger + 1, true);
    mixer.setNoise(0, 0.3f);
    mixer.setNoise(1, 0.1f);
    // Sized for the largest shape, 4096 frames of 8 channels, and allocated before the count
    // starts. Smaller shapes use the front of it.
    std::vector<short> block(4096 * 8, 1000);

    const uint64_t before = heapBlocks();
    for (int round = 0; round < 100; ++round) {
        for (int channels : {1, 2, 8}) {
            for (int frames : {0, 1, 480, 4096}) {
                unsigned mask = round % 2 == 0 ? 0u : 0xFFFFFFFFu;
                for (uint16_t client : {kSpeaker, kStranger, static_cast<uint16_t>(kStranger + 1)}) {
                    mixer.processVoice(kConnection, client, block.data(), frames, channels);
                }
                mixer.processMix(kConnection, block.data(), frames, channels, nullptr, &mask);
            }
        }
        // Inside the counted stretch too, so changing a level must not allocate either. Radio 1 is
        // silent after rounds 0, 3, 6 and so on, and the callbacks meet both states.
        mixer.setNoise(1, round % 3 == 0 ? 0.0f : 0.1f);
    }
    // Taken before the vector below is made. That one allocation must then bring the total to
    // exactly 1, which shows that the zero comes from the callbacks and not from a counter that
    // does not count.
    const uint64_t during = heapBlocks() - before;
    { std::vector<int> counted(1); }
    EXPECT_EQ(during, 0u);
    EXPECT_EQ(heapBlocks() - before, 1u) << "the counter must see the heap";
}

}  // namespace
