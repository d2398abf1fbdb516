/*
 * Keeps a set of the addresses given to the client, so that a pointer coming back is freed only
 * while it is still in that set. Allocation enters a block before its caller sees it, release
 * strikes it out before freeing it, and one mutex guards both steps.
 */
#include "handed_out_memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

void* HandedOutMemory::allocate(size_t bytes) {
    // calloc may answer a request for 0 bytes with null, which callers would read as no memory
    // left, so it becomes 1 byte.
    void* block = std::calloc(1, bytes == 0 ? 1 : bytes);
    if (block == nullptr) {
        return nullptr;
    }
    try {
        const std::lock_guard<std::mutex> held(lock);
        blocks.insert(block);
    } catch (...) {
        std::free(block);
        return nullptr;
    }
    return block;
}

char* HandedOutMemory::copyText(const std::string& text) {
    char* copy = static_cast<char*>(allocate(text.size() + 1));
    if (copy != nullptr) {
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    return copy;
}

bool HandedOutMemory::release(void* block) {
    if (block == nullptr) {
        return false;
    }
    {
        const std::lock_guard<std::mutex> held(lock);
        // The erase decides who frees: when two threads give back the same block, one gets 1 and
        // the other 0. It must come before the free, since a freed address can be handed out again
        // at once by allocate on another thread.
        if (blocks.erase(block) == 0) {
            return false;
        }
    }
    std::free(block);
    return true;
}

size_t HandedOutMemory::outstanding() const {
    const std::lock_guard<std::mutex> held(lock);
    return blocks.size();
}

HandedOutMemory& handedOutMemory() {
    static HandedOutMemory theRecord;
    return theRecord;
}
