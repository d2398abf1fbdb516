#pragma once
// How much memory the process holds: heap bytes in use (from the sanitizer's allocator when
// it runs under AddressSanitizer) and the resident set.

#include <cstddef>

size_t heapInUse();
size_t residentBytes();
