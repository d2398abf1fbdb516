#pragma once
// Counts the heap blocks the process asks for, so that a benchmark can show how many
// allocations one event makes.

#include <cstdint>

namespace bench {

uint64_t allocationCount();

}  // namespace bench
