// The global operator new of the mixer's test program, counting every block it hands out.
// In a file of its own, so that no caller sees the allocation and release inlined.

#include "test_radio_mixer_support.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<uint64_t> blocks{0};

void* counted(size_t size) noexcept {
    blocks.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

namespace mixertest {

uint64_t heapBlocks() {
    return blocks.load(std::memory_order_relaxed);
}

}  // namespace mixertest

void* operator new(size_t size) {
    if (void* block = counted(size)) {
        return block;
    }
    throw std::bad_alloc();
}
void* operator new[](size_t size) {
    return operator new(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    return counted(size);
}
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete[](void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
void operator delete[](void* block, size_t) noexcept {
    std::free(block);
}
