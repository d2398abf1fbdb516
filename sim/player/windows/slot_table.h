#pragma once
// The client's table of 230 slots as the bridge hands it to the module: every slot the client
// serves carries its call to the simulated client and brings back its answer and out values;
// every other slot is a trap that reports the call as a fault. Blocks the client hands out
// (a client list, a preprocessor value) are copied into memory of this process and given
// back through freeMemory, which tells the client which of its own blocks is freed.

#include "api26/host_table.h"
#include "player/windows/bridge_protocol.h"

#include <map>
#include <mutex>

class PipeLink;

class SlotTable {
public:
    explicit SlotTable(PipeLink& link);
    ~SlotTable();
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;

    const api26::HostTable& table() const { return table_; }
    // The channel the calling thread's slot calls travel on (others: the shared one).
    static void setThreadChannel(bridge::Channel channel);

    // Sends the call, returns its answer positioned after the result; false: the client is gone.
    static bool call(const bridge::FrameWriter& frame, std::vector<uint8_t>* answer);
    static void fault(const std::string& text);
    // The bridge's copy of a block the client handed out, and the client's token for it.
    static void* handOut(const void* data, size_t size, uint64_t token);
    static uint64_t tokenOf(void* block, bool* known);
    static void forget(void* block);

private:
    static SlotTable* active_;

    PipeLink& link_;
    api26::HostTable table_;
    std::mutex otherMutex_;  // threads of the module's own share one channel, one call at a time
    std::mutex blocksMutex_;
    std::map<void*, uint64_t> blocks_;
};
