// The heap blocks of the Windows benchmark program, counted in the global operator new: the
// C runtime's malloc lives in a system DLL and cannot be replaced by a statically linked
// program. The code measured (the mixer, the readers) is C++ and allocates through new only.
//
// Every block comes from _aligned_malloc, at least as aligned as GCC takes operator new's
// blocks to be (__STDCPP_DEFAULT_NEW_ALIGNMENT__); the aligned forms, which the over-aligned
// types (the mixer's SSE filters on 32-bit) take, are counted as well.

#include "allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <new>

namespace {

std::atomic<uint64_t> allocations{0};

void* counted(size_t size, size_t alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (alignment < __STDCPP_DEFAULT_NEW_ALIGNMENT__) {
        alignment = __STDCPP_DEFAULT_NEW_ALIGNMENT__;
    }
    return _aligned_malloc(size != 0 ? size : 1, alignment);
}

void* countedOrThrow(size_t size, size_t alignment) {
    if (void* block = counted(size, alignment)) {
        return block;
    }
    throw std::bad_alloc();
}

}  // namespace

namespace bench {

uint64_t allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

}  // namespace bench

void* operator new(size_t size) {
    return countedOrThrow(size, __STDCPP_DEFAULT_NEW_ALIGNMENT__);
}
void* operator new(size_t size, std::align_val_t alignment) {
    return countedOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment) {
    return countedOrThrow(size, static_cast<size_t>(alignment));
}
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return counted(size, static_cast<size_t>(alignment));
}
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept {
    return counted(size, static_cast<size_t>(alignment));
}
void operator delete(void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void operator delete[](void* block, std::align_val_t) noexcept {
    _aligned_free(block);
}
void operator delete(void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
}
void operator delete[](void* block, size_t, std::align_val_t) noexcept {
    _aligned_free(block);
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
    _aligned_free(block);
}
void operator delete[](void* block) noexcept {
    _aligned_free(block);
}
void operator delete(void* block, size_t) noexcept {
    _aligned_free(block);
}
void operator delete[](void* block, size_t) noexcept {
    _aligned_free(block);
}
