#include "mixer/radio_mixer.h"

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
    for (std::atomic<float>& level : noise) {
        level.store(0.0f, std::memory_order_relaxed);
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
    silenceEmptyChannels(samples, frames, channels, fillMask);
    if (first > 0.0f && second > 0.0f) {
        addHiss(samples, frames, channels, hiss[0], first, &hiss[1], second);
    } else if (first > 0.0f) {
        addHiss(samples, frames, channels, hiss[0], first, nullptr, 0);
    } else {
        addHiss(samples, frames, channels, hiss[1], second, nullptr, 0);
    }
}

void RadioMixer::silenceEmptyChannels(short* samples, int frames, int channels, unsigned* fillMask) {
    if (fillMask == nullptr) {
        return;
    }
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

// Four frames at a time. The amplitudes are at most full scale each, so a noise value always
// fits 32 bits, and so does a sample with it; packing to 16 bits saturates at the limits.
void RadioMixer::addHiss(short* samples, int frames, int channels, HissGenerator& first, float firstAmplitude,
                         HissGenerator* second, float secondAmplitude) {
    HissGenerator a = first;
    HissGenerator b = second != nullptr ? *second : first;
    const __m128 firstScale = _mm_set1_ps(firstAmplitude);
    const __m128 secondScale = _mm_set1_ps(secondAmplitude);
    for (int f = 0; f < frames; f += 4) {
        __m128 value = _mm_mul_ps(firstScale, a.next4());
        if (second != nullptr) {
            value = _mm_add_ps(value, _mm_mul_ps(secondScale, b.next4()));
        }
        const __m128i noise = _mm_cvttps_epi32(value);
        short* at = samples + samplesIn(f, channels);
        const int count = frames - f < 4 ? frames - f : 4;
        if (count == 4 && channels == 1) {
            addToFourMono(at, noise);
        } else if (count == 4 && channels == 2) {
            addToFourStereo(at, noise);
        } else {
            addToFrames(at, count, channels, noise);
        }
    }
    first = a;
    if (second != nullptr) {
        *second = b;
    }
}

namespace {

// Four 16-bit samples, each widened into a 32-bit lane with its sign.
__m128i widenLow(__m128i samples) {
    return _mm_srai_epi32(_mm_unpacklo_epi16(samples, samples), 16);
}

__m128i widenHigh(__m128i samples) {
    return _mm_srai_epi32(_mm_unpackhi_epi16(samples, samples), 16);
}

}  // namespace

void RadioMixer::addToFourMono(short* at, __m128i noise) {
    const __m128i sum = _mm_add_epi32(widenLow(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(at))), noise);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_packs_epi32(sum, sum));
}

// Eight samples, left and right of four frames; each frame's noise goes to both.
void RadioMixer::addToFourStereo(short* at, __m128i noise) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i low = _mm_add_epi32(widenLow(in), _mm_unpacklo_epi32(noise, noise));
    const __m128i high = _mm_add_epi32(widenHigh(in), _mm_unpackhi_epi32(noise, noise));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_packs_epi32(low, high));
}

void RadioMixer::addToFrames(short* at, int count, int channels, __m128i noise) {
    alignas(16) int values[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(values), noise);
    for (int k = 0; k < count; ++k) {
        short* frame = at + samplesIn(k, channels);
        for (int c = 0; c < channels; ++c) {
            frame[c] = clampToSample(frame[c] + values[k]);
        }
    }
}
