#include "radio/mixer/hiss_generator.h"

// Zero is xorshift's one fixed point: from it the generator would stay silent forever.
HissGenerator::HissGenerator(uint32_t seed) : state(seed != 0 ? seed : 0x9E3779B9u) {}
