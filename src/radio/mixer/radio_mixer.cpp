/*
 * Filters the voices of speakers heard by radio and adds hiss to the mix, both in place. The
 * setters leave their values in atomics, which processVoice() and processMix() read without a lock
 * once ours() has matched the connection. Filter memories and hiss generators are touched by the
 * processing calls alone after construction, so a turn on cannot clear a filter itself: it raises
 * a count in the client's effect word, and processVoice() starts the filter afresh when that count
 * differs from the one it last saw.
 */
#include "radio/mixer/radio_mixer.h"

static_assert(std::atomic<uint32_t>::is_always_lock_free, "effect words must be lock-free");
static_assert(std::atomic<float>::is_always_lock_free, "hiss levels must be lock-free");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the connection must be lock-free");

namespace {

// Two different seeds: two radios hissing at once give two independent noises that add up,
// as two separate noise sources would, not one noise twice as loud.
constexpr uint32_t kHissSeeds[RadioMixer::kRadios] = {0x6D2B79F5u, 0x1B873593u};

}  // namespace

RadioMixer::RadioMixer()
    : effects(new std::atomic<uint32_t>[kClients]),
      speakers(new Speaker[kClients]),
      hiss{HissGenerator(kHissSeeds[0]), HissGenerator(kHissSeeds[1])} {
    for (int client = 0; client < kClients; ++client) {
        effects[client].store(0, std::memory_order_relaxed);
    }
    for (std::atomic<float>& level : noise) {
        level.store(0.0f, std::memory_order_relaxed);
    }
}

RadioMixer::~RadioMixer() = default;

void RadioMixer::setVoiceEffect(int radio, uint16_t client, bool on) {
    if (radio < 0 || radio >= kRadios) {
        return;
    }
    // The main thread is the only writer: a plain load and store suffice.
    const uint32_t word = effects[client].load(std::memory_order_relaxed);
    const uint32_t bit = 1u << radio;
    uint32_t next = on ? (word | bit) : (word & ~bit);
    // The low bits hold one flag per radio, the rest counts the turns from no radio to some. With
    // two radios, word 0 becomes 5 when radio 0 turns on (flag 1, count 1) and 7 when radio 1
    // joins; with both off it is 4, and the next turn on of radio 0 gives 9, count 2.
    if ((word & kRadioBits) == 0 && (next & kRadioBits) != 0) {
        next += 1u << kRadios;
    }
    if (next != word) {
        effects[client].store(next, std::memory_order_relaxed);
    }
}

void RadioMixer::setNoise(int radio, float level) {
    if (radio < 0 || radio >= kRadios) {
        return;
    }
    // A NaN fails the first comparison and so is kept as 0.
    const float kept = level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
    noise[radio].store(kept, std::memory_order_relaxed);
}

void RadioMixer::setConnection(uint64_t connection) {
    // Release pairs with the acquire in ours(): a processing call that sees this connection also
    // sees the effects and levels stored before it.
    connection_.store(connection, std::memory_order_release);
}

void RadioMixer::reset() {
    // The counts of turns on stay: a speaker's old filter memory must not match a later turn on.
    for (int client = 0; client < kClients; ++client) {
        const uint32_t word = effects[client].load(std::memory_order_relaxed);
        if ((word & kRadioBits) != 0) {
            effects[client].store(word & ~kRadioBits, std::memory_order_relaxed);
        }
    }
    for (std::atomic<float>& level : noise) {
        level.store(0.0f, std::memory_order_relaxed);
    }
    // Connection 0 never passes ours(), so both processing calls leave their samples alone until
    // the next setConnection().
    connection_.store(0, std::memory_order_release);
}

bool RadioMixer::ours(uint64_t connection, const short* samples, int frames, int channels) const {
    return connection != 0 && connection == connection_.load(std::memory_order_acquire) && samples != nullptr &&
           frames > 0 && channels > 0;
}

void RadioMixer::processVoice(uint64_t connection, uint16_t client, short* samples, int frames, int channels) {
    if (!ours(connection, samples, frames, channels)) {
        return;
    }
    const uint32_t word = effects[client].load(std::memory_order_relaxed);
    if ((word & kRadioBits) == 0) {
        return;
    }
    Speaker& speaker = speakers[client];
    const uint32_t generation = word >> kRadios;
    if (speaker.generation != generation) {
        speaker.filter = VoiceEffect::State();
        speaker.generation = generation;
    }
    effect.process(speaker.filter, samples, frames, channels);
}

void RadioMixer::processMix(uint64_t connection, short* samples, int frames, int channels, const unsigned*,
                            unsigned* fillMask) {
    if (!ours(connection, samples, frames, channels)) {
        return;
    }
    const float first = noise[0].load(std::memory_order_relaxed) * kFullScale;
    const float second = noise[1].load(std::memory_order_relaxed) * kFullScale;
    if (first <= 0.0f && second <= 0.0f) {
        return;
    }
    // Silence comes first, since the hiss is added to what the buffer holds. With two channels and
    // a mask of 1, channel 1 is zeroed and the mask becomes 3, which marks it as filled.
    silenceEmptyChannels(samples, frames, channels, fillMask);
    if (first > 0.0f && second > 0.0f) {
        addTwoHisses(samples, frames, channels, hiss[0], first, hiss[1], second);
    } else if (first > 0.0f) {
        addHiss(samples, frames, channels, hiss[0], first);
    } else {
        addHiss(samples, frames, channels, hiss[1], second);
    }
}

void RadioMixer::silenceEmptyChannels(short* samples, int frames, int channels, unsigned* fillMask) {
    if (fillMask == nullptr) {
        return;
    }
    // The mask has 32 bits, and a shift by 32 or more would be undefined.
    const int flagged = channels < 32 ? channels : 32;
    for (int c = 0; c < flagged; ++c) {
        const unsigned bit = 1u << c;
        if ((*fillMask & bit) != 0) {
            continue;
        }
        for (int f = 0; f < frames; ++f) {
            samples[samplesIn(f, channels) + c] = 0;
        }
        *fillMask |= bit;
    }
}

// The amplitudes are at most full scale each, so a noise value always fits an int.
void RadioMixer::addHiss(short* samples, int frames, int channels, HissGenerator& generator, float amplitude) {
    HissGenerator g = generator;
    for (int f = 0; f < frames; ++f) {
        const int value = static_cast<int>(amplitude * g.next());
        short* frame = samples + samplesIn(f, channels);
        for (int c = 0; c < channels; ++c) {
            frame[c] = clampToSample(frame[c] + value);
        }
    }
    // Written back once, so that the next block goes on with the sequence instead of repeating it.
    generator = g;
}

// Both noises are summed before the one clamp: a sample of 30000 with hisses of 5000 and -4000
// becomes 31000, whereas two passes would cut the 35000 in between.
void RadioMixer::addTwoHisses(short* samples, int frames, int channels, HissGenerator& first, float firstAmplitude,
                              HissGenerator& second, float secondAmplitude) {
    HissGenerator a = first;
    HissGenerator b = second;
    for (int f = 0; f < frames; ++f) {
        const int value = static_cast<int>(firstAmplitude * a.next() + secondAmplitude * b.next());
        short* frame = samples + samplesIn(f, channels);
        for (int c = 0; c < channels; ++c) {
            frame[c] = clampToSample(frame[c] + value);
        }
    }
    first = a;
    second = b;
}
