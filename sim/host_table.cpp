/*
 * Leads calls made through plain function pointers, which carry no instance, back to the right
 * SimClient. Each index has its own compiled set of functions with the index built in, and these
 * look the client up in a shared array when they are called. A client claims an index, takes the
 * table made for it and releases the index at the end. Slots without a trampoline of their own
 * lead to functions that end the process.
 */
#include "host_table.h"

#include "sim_client.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// Counts the table's slots by size, which is right only while HostFunctions holds nothing but
// pointer-sized members.
constexpr size_t kSlotCount = sizeof(HostFunctions) / sizeof(void*);

SimClient* registered[SimClient::kMaxInstances] = {};

// Looks the client up at every call rather than when a table is made, so a table serves whichever
// client holds its index at that moment.
SimClient& clientAt(int index) {
    SimClient* client = registered[index];
    if (client == nullptr) {
        std::fprintf(stderr, "valdra sim: the plugin called host table %d after its client was destroyed\n", index);
        std::abort();
    }
    return *client;
}

template <int I>
struct Trampolines {
    static unsigned int hostFree(void* memory) { return clientAt(I).doFree(memory); }
    static unsigned int hostLog(const char* message, int severity, const char* channel, uint64_t logId) {
        return clientAt(I).doLog(message, severity, channel, logId);
    }
    static unsigned int hostPlaybackSystem(uint64_t connection, FMOD::System** system) {
        return clientAt(I).doPlaybackSystem(connection, system);
    }
    static unsigned int hostGetPreprocessorValue(uint64_t connection, const char* name, char** value) {
        return clientAt(I).doGetPreprocessorValue(connection, name, value);
    }
    static unsigned int hostSetPreprocessorValue(uint64_t connection, const char* name, const char* value) {
        return clientAt(I).doSetPreprocessorValue(connection, name, value);
    }
    static unsigned int hostSet3DPosition(uint64_t connection, uint16_t client, const Vector3* position,
                                          const char* reserved) {
        return clientAt(I).doSet3DPosition(connection, client, position, reserved);
    }
    static unsigned int hostMoveClient(uint64_t connection, uint16_t client, uint64_t channel, const char* password,
                                       const char* reserved) {
        return clientAt(I).doMoveClient(connection, client, channel, password, reserved);
    }
    static unsigned int hostMuteClients(uint64_t connection, const uint16_t* clients, const char* reserved) {
        // Muting and unmuting share one method; the last argument tells them apart.
        return clientAt(I).doMuteClients(connection, clients, reserved, true);
    }
    static unsigned int hostUnmuteClients(uint64_t connection, const uint16_t* clients, const char* reserved) {
        return clientAt(I).doMuteClients(connection, clients, reserved, false);
    }
    static unsigned int hostOwnClientId(uint64_t connection, uint16_t* client) {
        return clientAt(I).doOwnClientId(connection, client);
    }
    static unsigned int hostSetSelfInt(uint64_t connection, int variable, int value) {
        return clientAt(I).doSetSelfInt(connection, variable, value);
    }
    static unsigned int hostFlushSelf(uint64_t connection) { return clientAt(I).doFlushSelf(connection); }
    static unsigned int hostListClients(uint64_t connection, uint16_t** clients) {
        return clientAt(I).doListClients(connection, clients);
    }
    static unsigned int hostChannelOfClient(uint64_t connection, uint16_t client, uint64_t* channel) {
        return clientAt(I).doChannelOfClient(connection, client, channel);
    }
    static unsigned int hostChannelIdByPath(uint64_t connection, char** path, uint64_t* channel) {
        return clientAt(I).doChannelIdByPath(connection, path, channel);
    }
    static unsigned int hostConnectionStatus(uint64_t connection, int* status) {
        return clientAt(I).doConnectionStatus(connection, status);
    }
    static uint64_t hostCurrentConnection() { return clientAt(I).doCurrentConnection(); }
    static void hostSendCommand(uint64_t connection, const char* commandId, const char* command, int targetMode,
                                const uint16_t* targets) {
        clientAt(I).doSendCommand(connection, commandId, command, targetMode, targets);
    }
};

// One function per slot number, so that the message can name the slot. It takes and returns
// nothing whatever the slot's real signature is, and it ends the process, so the caller never goes
// on with a made-up result.
template <size_t K>
void unusedSlot() {
    std::fprintf(stderr, "valdra sim: the plugin called unused host slot %zu\n", K);
    std::abort();
}

// Expands the numbers into one address each: for 0, 1 and 2 the array holds unusedSlot<0>,
// unusedSlot<1> and unusedSlot<2>.
template <size_t... K>
std::array<void*, kSlotCount> makeUnusedSlots(std::index_sequence<K...>) {
    return {{reinterpret_cast<void*>(&unusedSlot<K>)...}};
}

template <int I>
HostFunctions makeTable() {
    // Filled at the first call for this index and reused by later ones.
    static const std::array<void*, kSlotCount> unused = makeUnusedSlots(std::make_index_sequence<kSlotCount>());
    HostFunctions table;
    // The copy has to come first: it puts an aborting function into every slot, and the
    // assignments below replace those that are handled. Done afterwards it would wipe them out. A
    // member added to HostFunctions without an assignment here therefore aborts with its slot
    // number when it is called.
    std::memcpy(&table, unused.data(), sizeof table);
    using T = Trampolines<I>;
    table.hostFree = &T::hostFree;
    table.hostLog = &T::hostLog;
    table.hostPlaybackSystem = &T::hostPlaybackSystem;
    table.hostGetPreprocessorValue = &T::hostGetPreprocessorValue;
    table.hostSetPreprocessorValue = &T::hostSetPreprocessorValue;
    table.hostSet3DPosition = &T::hostSet3DPosition;
    table.hostMoveClient = &T::hostMoveClient;
    table.hostMuteClients = &T::hostMuteClients;
    table.hostUnmuteClients = &T::hostUnmuteClients;
    table.hostOwnClientId = &T::hostOwnClientId;
    table.hostSetSelfInt = &T::hostSetSelfInt;
    table.hostFlushSelf = &T::hostFlushSelf;
    table.hostListClients = &T::hostListClients;
    table.hostChannelOfClient = &T::hostChannelOfClient;
    table.hostChannelIdByPath = &T::hostChannelIdByPath;
    table.hostConnectionStatus = &T::hostConnectionStatus;
    table.hostCurrentConnection = &T::hostCurrentConnection;
    table.hostSendCommand = &T::hostSendCommand;
    return table;
}

using TableMaker = HostFunctions (*)();

// makeTable needs its index at compile time, while callers have theirs at run time. The array
// joins the two: position 2 holds makeTable<2>, so a plain subscript picks the right
// instantiation.
template <size_t... I>
std::array<TableMaker, sizeof...(I)> makeTableMakers(std::index_sequence<I...>) {
    return {{&makeTable<I>...}};
}

const std::array<TableMaker, SimClient::kMaxInstances> tableMakers =
    makeTableMakers(std::make_index_sequence<SimClient::kMaxInstances>());

}  // namespace

// Takes the lowest free index, so released ones are used again: with 0 and 2 taken, the next
// client gets 1. The caller has to keep the number, since both the table and the release go by it.
int claimHostTable(SimClient* client) {
    for (int index = 0; index < SimClient::kMaxInstances; ++index) {
        if (registered[index] == nullptr) {
            registered[index] = client;
            return index;
        }
    }
    std::fprintf(stderr, "valdra sim: more than %d simulated clients at once\n", SimClient::kMaxInstances);
    std::abort();
}

// From here on, calls through this index's table abort until another client claims it, so the
// plugin must have made its last call before.
void releaseHostTable(int index) {
    registered[index] = nullptr;
}

// The index must be one from claimHostTable, within 0 to kMaxInstances - 1. The table is returned
// by value, so the caller owns its copy.
HostFunctions hostTable(int index) {
    return tableMakers[index]();
}

}  // namespace sim
