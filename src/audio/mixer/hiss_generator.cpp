#include "mixer/hiss_generator.h"

namespace {

// A seed's bits spread over the whole word (the finaliser of SplitMix32), so that seeds that
// differ in a bit or two still start unrelated sequences.
uint32_t spread(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    return x;
}

// Zero is xorshift's one fixed point: from it a sequence would stay silent forever.
int laneSeed(uint32_t seed, uint32_t lane) {
    const uint32_t value = spread(seed + lane * 0x9E3779B9u);
    return static_cast<int>(value != 0 ? value : 0x9E3779B9u);
}

}  // namespace

HissGenerator::HissGenerator(uint32_t seed)
    : state(simd4::ints(laneSeed(seed, 0), laneSeed(seed, 1), laneSeed(seed, 2), laneSeed(seed, 3))) {}
