// The C allocator's entry points, counted and handed on to the C library's own; Qt's
// containers and operator new both come through here.

#include "allocation_counter.h"

#include <cstddef>
#include <cstdlib>

extern "C" {
void* __libc_malloc(size_t size) noexcept;
void* __libc_calloc(size_t count, size_t size) noexcept;
void* __libc_realloc(void* block, size_t size) noexcept;
}

namespace {

uint64_t allocations = 0;

}  // namespace

namespace bench {

uint64_t allocationCount() {
    return allocations;
}

}  // namespace bench

extern "C" {

void* malloc(size_t size) noexcept {
    ++allocations;
    return __libc_malloc(size);
}

void* calloc(size_t count, size_t size) noexcept {
    ++allocations;
    return __libc_calloc(count, size);
}

void* realloc(void* block, size_t size) noexcept {
    ++allocations;
    return __libc_realloc(block, size);
}

}  // extern "C"
