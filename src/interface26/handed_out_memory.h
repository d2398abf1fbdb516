#pragma once
// The blocks the plugin hands to the client (the info panel's texts, the menu's items, array
// and icon name): each one allocated with malloc, known here until the client gives it back
// to ts3plugin_freeMemory, which frees only what came from here. A block the client never
// gives back is named in the log when the plugin stops.

#include <cstddef>
#include <mutex>
#include <set>
#include <string>

class HandedOutMemory {
public:
    HandedOutMemory() = default;
    HandedOutMemory(const HandedOutMemory&) = delete;
    HandedOutMemory& operator=(const HandedOutMemory&) = delete;

    // Zeroed; null when no memory is left.
    void* allocate(size_t bytes);
    // A NUL-terminated copy; null when no memory is left.
    char* copyText(const std::string& text);
    // Frees a block of ours and says true; a null pointer or one we never gave out is left
    // alone (false): freeing a block of another allocator's would break the client's heap.
    bool release(void* block);
    // The blocks given out and not given back.
    size_t outstanding() const;

private:
    mutable std::mutex lock;  // the client may give a block back on any of its threads
    std::set<void*> blocks;
};

// The module's one record of what it handed out.
HandedOutMemory& handedOutMemory();
