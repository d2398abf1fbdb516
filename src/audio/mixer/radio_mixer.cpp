#include "mixer/radio_mixer.h"

static_assert(std::atomic<uint32_t>::is_always_lock_free, "effect words must be lock-free");
static_assert(std::atomic<float>::is_always_lock_free, "hiss levels must be lock-free");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "the connection must be lock-free");
static_assert(std::atomic<int>::is_always_lock_free, "the ears must be lock-free");

namespace {

// Two different seeds: two radios hissing at once give two independent noises that add up,
// as two separate noise sources would, not one noise twice as loud.
constexpr uint32_t kHissSeeds[RadioMixer::kRadios] = {0x6D2B79F5u, 0x1B873593u};

// The speakers of each side, by their bits in the Windows speaker layout: front, back, front
// of centre, side, top front and top back. Centre speakers and the LFE belong to neither.
constexpr unsigned kLeftSpeakers = 0x1u | 0x10u | 0x40u | 0x200u | 0x1000u | 0x8000u;
constexpr unsigned kRightSpeakers = 0x2u | 0x20u | 0x80u | 0x400u | 0x4000u | 0x20000u;
constexpr unsigned kEveryChannel = 0;

}  // namespace

RadioMixer::RadioMixer()
    : effects(new std::atomic<uint32_t>[kClients]),
      speakers(new Speaker[kClients]),
      hiss{HissGenerator(kHissSeeds[0]), HissGenerator(kHissSeeds[1])} {
    for (int client = 0; client < kClients; ++client) {
        effects[client].store(0, std::memory_order_relaxed);
    }
    for (int radio = 0; radio < kRadios; ++radio) {
        noise[radio].store(0.0f, std::memory_order_relaxed);
        ears[radio].store(static_cast<int>(Ear::Both), std::memory_order_relaxed);
        gains[radio].store(kNormalGain, std::memory_order_relaxed);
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
    const float kept = level > 0.0f ? (level < 1.0f ? level : 1.0f) : 0.0f;
    noise[radio].store(kept, std::memory_order_relaxed);
}

void RadioMixer::setOutput(int radio, Ear ear, float gain) {
    if (radio < 0 || radio >= kRadios) {
        return;
    }
    ears[radio].store(static_cast<int>(keptEar(ear)), std::memory_order_relaxed);
    gains[radio].store(keptGain(gain), std::memory_order_relaxed);
}

void RadioMixer::setConnection(uint64_t connection) {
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
    for (int radio = 0; radio < kRadios; ++radio) {
        noise[radio].store(0.0f, std::memory_order_relaxed);
        setOutput(radio, Ear::Both, kNormalGain);
    }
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
    // Heard on both radios, the voice is the short-range set's (see the header).
    const int radio = (word & (1u << kShortRangeRadio)) != 0 ? kShortRangeRadio : kLongRangeRadio;
    effect.process(speaker.filter, samples, frames, channels, gains[radio].load(std::memory_order_relaxed));
}

void RadioMixer::processMix(uint64_t connection, short* samples, int frames, int channels, const unsigned* speakers,
                            unsigned* fillMask) {
    if (!ours(connection, samples, frames, channels)) {
        return;
    }
    // At gain 1 the product is the level itself, to the bit.
    const float first =
        noise[0].load(std::memory_order_relaxed) * kFullScale * gains[0].load(std::memory_order_relaxed);
    const float second =
        noise[1].load(std::memory_order_relaxed) * kFullScale * gains[1].load(std::memory_order_relaxed);
    if (first <= 0.0f && second <= 0.0f) {
        return;
    }
    const Placement placement{speakers,
                              {first > 0.0f ? first : 0.0f, second > 0.0f ? second : 0.0f},
                              {first > 0.0f ? reachOf(0, channels, speakers) : kEveryChannel,
                               second > 0.0f ? reachOf(1, channels, speakers) : kEveryChannel}};
    if (placement.reach[0] != kEveryChannel || placement.reach[1] != kEveryChannel) {
        silenceEmptyChannels(samples, frames, channels, placement, fillMask);
        addPlacedHiss(samples, frames, channels, placement);
        return;
    }
    silenceEmptyChannels(samples, frames, channels, fillMask);
    if (first > 0.0f && second > 0.0f) {
        addHiss(samples, frames, channels, hiss[0], first, &hiss[1], second);
    } else if (first > 0.0f) {
        addHiss(samples, frames, channels, hiss[0], first, nullptr, 0);
    } else {
        addHiss(samples, frames, channels, hiss[1], second, nullptr, 0);
    }
}

unsigned RadioMixer::reachOf(int radio, int channels, const unsigned* speakers) const {
    const Ear ear = static_cast<Ear>(ears[radio].load(std::memory_order_relaxed));
    if (ear == Ear::Both || channels < 2 || speakers == nullptr) {
        return kEveryChannel;
    }
    const unsigned side = ear == Ear::Left ? kLeftSpeakers : kRightSpeakers;
    for (int c = 0; c < channels; ++c) {
        if ((speakers[c] & side) != 0) {
            return side;
        }
    }
    return kEveryChannel;
}

void RadioMixer::silenceEmptyChannels(short* samples, int frames, int channels, unsigned* fillMask) {
    if (fillMask == nullptr) {
        return;
    }
    const int flagged = channels < 32 ? channels : 32;
    for (int c = 0; c < flagged; ++c) {
        const unsigned bit = 1u << c;
        if ((*fillMask & bit) == 0) {
            silenceChannel(samples, frames, channels, c);
            *fillMask |= bit;
        }
    }
}

// Only the channels that get hiss: one that gets none keeps its bit, and whatever it held.
void RadioMixer::silenceEmptyChannels(short* samples, int frames, int channels, const Placement& placement,
                                      unsigned* fillMask) {
    if (fillMask == nullptr) {
        return;
    }
    const int flagged = channels < 32 ? channels : 32;
    for (int c = 0; c < flagged; ++c) {
        const unsigned bit = 1u << c;
        if ((*fillMask & bit) == 0 && placement.takes(c) != 0) {
            silenceChannel(samples, frames, channels, c);
            *fillMask |= bit;
        }
    }
}

void RadioMixer::silenceChannel(short* samples, int frames, int channels, int channel) {
    for (int f = 0; f < frames; ++f) {
        samples[samplesIn(f, channels) + channel] = 0;
    }
}

// Four frames at a time. The amplitudes are at most twice full scale each, so a noise value
// always fits 32 bits, and so does a sample with it; packing to 16 bits saturates at the limits.
void RadioMixer::addHiss(short* samples, int frames, int channels, HissGenerator& first, float firstAmplitude,
                         HissGenerator* second, float secondAmplitude) {
    HissGenerator a = first;
    HissGenerator b = second != nullptr ? *second : first;
    const simd4::Float4 firstScale = simd4::broadcast(firstAmplitude);
    const simd4::Float4 secondScale = simd4::broadcast(secondAmplitude);
    for (int f = 0; f < frames; f += 4) {
        simd4::Float4 value = firstScale * a.next4();
        if (second != nullptr) {
            value = value + secondScale * b.next4();
        }
        const simd4::Int4 noise = simd4::truncated(value);
        short* at = samples + samplesIn(f, channels);
        const int count = frames - f < 4 ? frames - f : 4;
        if (count == 4 && channels == 1) {
            addToFourMono(at, noise);
        } else if (count == 4 && channels == 2) {
            addToFourStereo(at, noise, noise);
        } else {
            addToFrames(at, count, channels, noise);
        }
    }
    first = a;
    if (second != nullptr) {
        *second = b;
    }
}

// The same noise as addHiss gives: a channel that gets both radios gets their sum, one that
// gets one radio that radio's noise alone, so that a radio put in one ear sounds there as it
// did in both. Each generator moves on by the block, whatever channels it reaches. On the
// stereo path a channel that gets no hiss is added nothing: each of its samples, held data or
// not, is packed back as it was.
void RadioMixer::addPlacedHiss(short* samples, int frames, int channels, const Placement& placement) {
    HissGenerator a = hiss[0];
    HissGenerator b = hiss[1];
    const bool firstOn = placement.amplitude[0] > 0.0f, secondOn = placement.amplitude[1] > 0.0f;
    const simd4::Float4 firstScale = simd4::broadcast(placement.amplitude[0]);
    const simd4::Float4 secondScale = simd4::broadcast(placement.amplitude[1]);
    const int left = placement.takes(0), right = placement.takes(1);
    simd4::Int4 choices[4];
    choices[0] = simd4::zeroInts();
    for (int f = 0; f < frames; f += 4) {
        const simd4::Float4 first = firstOn ? firstScale * a.next4() : simd4::zeroFloats();
        const simd4::Float4 second = secondOn ? secondScale * b.next4() : simd4::zeroFloats();
        choices[1] = simd4::truncated(first);
        choices[2] = simd4::truncated(second);
        choices[3] = simd4::truncated(first + second);
        short* at = samples + samplesIn(f, channels);
        const int count = frames - f < 4 ? frames - f : 4;
        if (count == 4 && channels == 2) {
            addToFourStereo(at, choices[left], choices[right]);
        } else {
            addPlacedToFrames(at, count, channels, choices, placement);
        }
    }
    if (firstOn) {
        hiss[0] = a;
    }
    if (secondOn) {
        hiss[1] = b;
    }
}

void RadioMixer::addToFourMono(short* at, simd4::Int4 noise) {
    simd4::storeFour(at, simd4::added(simd4::loadFour(at), noise));
}

// Eight samples, left and right of four frames: each frame's left noise to its left sample,
// its right noise to its right one.
void RadioMixer::addToFourStereo(short* at, simd4::Int4 left, simd4::Int4 right) {
    const simd4::Eight in = simd4::loadEight(at);
    simd4::storeEight(at, simd4::added(in.low, simd4::interleavedLow(left, right)),
                      simd4::added(in.high, simd4::interleavedHigh(left, right)));
}

void RadioMixer::addToFrames(short* at, int count, int channels, simd4::Int4 noise) {
    alignas(16) int values[4];
    simd4::storeInts(values, noise);
    for (int k = 0; k < count; ++k) {
        short* frame = at + samplesIn(k, channels);
        for (int c = 0; c < channels; ++c) {
            frame[c] = clampToSample(frame[c] + values[k]);
        }
    }
}

// A channel that gets no hiss is not written at all.
void RadioMixer::addPlacedToFrames(short* at, int count, int channels, const simd4::Int4* choices,
                                   const Placement& placement) {
    alignas(16) int values[4][4];
    for (int k = 1; k < 4; ++k) {
        simd4::storeInts(values[k], choices[k]);
    }
    for (int c = 0; c < channels; ++c) {
        const int radios = placement.takes(c);
        if (radios == 0) {
            continue;
        }
        for (int k = 0; k < count; ++k) {
            short& sample = at[samplesIn(k, channels) + static_cast<size_t>(c)];
            sample = clampToSample(sample + values[radios][k]);
        }
    }
}
