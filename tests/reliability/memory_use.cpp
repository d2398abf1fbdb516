#include "memory_use.h"

#include <malloc.h>
#include <unistd.h>

#include <fstream>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VALDRA_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VALDRA_ASAN 1
#endif

#if defined(VALDRA_ASAN)
// The sanitizer's allocator answers for the heap (declared here: GCC ships no header for it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

size_t heapInUse() {
#if defined(VALDRA_ASAN)
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

size_t residentBytes() {
    std::ifstream statm("/proc/self/statm");
    size_t pages = 0;
    size_t resident = 0;
    statm >> pages >> resident;
    return resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}
