/*
 * Gives each simulated client its own set of C function pointers that a plugin can call without
 * passing a context. claimHostTable stores the client under a free index, and hostTable or
 * hostTable26 then builds the table whose functions carry that index as a template argument. A
 * call from the plugin goes through such a function to clientAt, which looks the client up in the
 * shared array, and on to the client's matching method. Interface 26 gets its own functions, which
 * also translate error codes. The index must stay claimed for as long as the plugin may call,
 * because a call through a released index ends the process.
 */
#include "player/client/host_table.h"

#include "player/client/sim_client.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace sim {
namespace {

// The table is treated as a plain row of pointers, so its size gives the slot count: with 8-byte
// pointers a 240-byte table has 30 slots. This holds only while each member is exactly one pointer
// wide.
constexpr size_t kSlotCount = sizeof(HostFunctions) / sizeof(void*);

// A null entry marks a free index. claimHostTable and releaseHostTable write here, and each
// forwarded call reads it afresh, so a table holds no client pointer of its own.
SimClient* registered[SimClient::kMaxInstances] = {};

// The index is not checked against the array bounds; it comes from the template argument of the
// calling trampoline, which is below kMaxInstances.
SimClient& clientAt(int index) {
    SimClient* client = registered[index];
    // A call after the release has no client to answer it, so the process stops here with the
    // index in the message instead of going on through a null pointer.
    if (client == nullptr) {
        std::fprintf(stderr, "valdra sim: the plugin called host table %d after its client was destroyed\n", index);
        std::abort();
    }
    return *client;
}

// A plain function pointer has no room for a context, so the index is compiled into the function:
// Trampolines<0>::hostFree and Trampolines<1>::hostFree are two functions with two addresses, and
// the address alone tells which client is meant.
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
        // Muting and unmuting share one client method; the last argument is true here and false in
        // hostUnmuteClients.
        return clientAt(I).doMuteClients(connection, clients, reserved, true);
    }
    static unsigned int hostUnmuteClients(uint64_t connection, const uint16_t* clients, const char* reserved) {
        return clientAt(I).doMuteClients(connection, clients, reserved, false);
    }
    static unsigned int hostOwnClientId(uint64_t connection, uint16_t* client) {
        return clientAt(I).doOwnClientId(connection, client);
    }
    static unsigned int hostGetSelfInt(uint64_t connection, int variable, int* value) {
        return clientAt(I).doGetSelfInt(connection, variable, value);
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

// Interface 26 numbers some errors anew.
unsigned int code26(unsigned int code) {
    // Only these two codes change. Anything else, success included, passes through unchanged, so
    // an error that interface 26 numbers differently needs its own case here.
    switch (code) {
        case kErrBadPassword:
            return api26::kErrorBadChannelPassword;
        case kErrNotConnected:
            return api26::kErrorNotConnected;
        default:
            return code;
    }
}

// The same client methods serve both interfaces; these functions adapt the argument lists and pass
// each returned error code through code26. Functions that return nothing, and the one returning a
// connection id, have no code to translate.
template <int I>
struct Trampolines26 {
    static unsigned int freeMemory(void* memory) { return code26(clientAt(I).doFree(memory)); }
    static unsigned int logMessage(const char* message, int severity, const char* channel, uint64_t logId) {
        return code26(clientAt(I).doLog(message, severity, channel, logId));
    }
    static unsigned int playWaveFile(uint64_t connection, const char* path) {
        return code26(clientAt(I).doPlayWaveFile(connection, path));
    }
    static unsigned int getPreProcessorConfigValue(uint64_t connection, const char* name, char** value) {
        return code26(clientAt(I).doGetPreprocessorValue(connection, name, value));
    }
    static unsigned int setPreProcessorConfigValue(uint64_t connection, const char* name, const char* value) {
        return code26(clientAt(I).doSetPreprocessorValue(connection, name, value));
    }
    static unsigned int channelset3DAttributes(uint64_t connection, uint16_t client, const Vector3* position) {
        // This interface has no reserved argument in the position call, so the shared method
        // receives null for it.
        return code26(clientAt(I).doSet3DPosition(connection, client, position, nullptr));
    }
    static unsigned int requestClientMove(uint64_t connection, uint16_t client, uint64_t channel, const char* password,
                                          const char* returnCode) {
        return code26(clientAt(I).doMoveClient(connection, client, channel, password, returnCode));
    }
    static unsigned int requestMuteClients(uint64_t connection, const uint16_t* clients, const char* returnCode) {
        return code26(clientAt(I).doMuteClients(connection, clients, returnCode, true));
    }
    static unsigned int requestUnmuteClients(uint64_t connection, const uint16_t* clients, const char* returnCode) {
        return code26(clientAt(I).doMuteClients(connection, clients, returnCode, false));
    }
    static unsigned int getClientID(uint64_t connection, uint16_t* client) {
        return code26(clientAt(I).doOwnClientId(connection, client));
    }
    static unsigned int getClientSelfVariableAsInt(uint64_t connection, size_t flag, int* value) {
        // The flag is a size_t in this interface and an int in the shared method, hence the cast;
        // the setter below does the same.
        return code26(clientAt(I).doGetSelfInt(connection, static_cast<int>(flag), value));
    }
    static unsigned int setClientSelfVariableAsInt(uint64_t connection, size_t flag, int value) {
        return code26(clientAt(I).doSetSelfInt(connection, static_cast<int>(flag), value));
    }
    // The return code is accepted to match the slot's signature and then dropped, since
    // doFlushSelf takes only the connection. sendPluginCommand drops its return code likewise.
    static unsigned int flushClientSelfUpdates(uint64_t connection, const char* /*returnCode*/) {
        return code26(clientAt(I).doFlushSelf(connection));
    }
    static unsigned int getClientList(uint64_t connection, uint16_t** clients) {
        return code26(clientAt(I).doListClients(connection, clients));
    }
    static unsigned int getChannelOfClient(uint64_t connection, uint16_t client, uint64_t* channel) {
        return code26(clientAt(I).doChannelOfClient(connection, client, channel));
    }
    static unsigned int getChannelIDFromChannelNames(uint64_t connection, char** names, uint64_t* channel) {
        return code26(clientAt(I).doChannelIdByPath(connection, names, channel));
    }
    static unsigned int getConnectionStatus(uint64_t connection, int* status) {
        return code26(clientAt(I).doConnectionStatus(connection, status));
    }
    static void getConfigPath(char* path, size_t size) { clientAt(I).doConfigPath(path, size); }
    static uint64_t getCurrentServerConnectionHandlerID() { return clientAt(I).doCurrentConnection(); }
    static void getPluginPath(char* path, size_t size, const char* pluginId) {
        clientAt(I).doPluginPath(path, size, pluginId);
    }
    static void printMessage(uint64_t connection, const char* message, int target) {
        clientAt(I).doPrintMessage(connection, message, target);
    }
    static void printMessageToCurrentTab(const char* message) { clientAt(I).doPrintMessageToCurrentTab(message); }
    static unsigned int requestInfoUpdate(uint64_t connection, int itemType, uint64_t itemId) {
        return code26(clientAt(I).doRequestInfoUpdate(connection, itemType, itemId));
    }
    static void setPluginMenuEnabled(const char* pluginId, int menuId, int enabled) {
        clientAt(I).doSetPluginMenuEnabled(pluginId, menuId, enabled);
    }
    static void sendPluginCommand(uint64_t connection, const char* pluginId, const char* command, int targetMode,
                                  const uint16_t* targets, const char* /*returnCode*/) {
        // The plugin id goes where the older interface passes its command id, so doSendCommand
        // sees either one as its second argument.
        clientAt(I).doSendCommand(connection, pluginId, command, targetMode, targets);
    }
};

// One function per slot number, so that the message can name the slot: a call through slot 7
// reaches unusedSlot<7>. It takes no arguments whatever the slot's real signature is, and it
// aborts rather than returning to the caller.
template <size_t K>
void unusedSlot() {
    std::fprintf(stderr, "valdra sim: the plugin called unused host slot %zu\n", K);
    std::abort();
}

template <size_t... K>
std::array<void*, kSlotCount> makeUnusedSlots(std::index_sequence<K...>) {
    // The pack expands to one address per slot in order, for three slots {&unusedSlot<0>,
    // &unusedSlot<1>, &unusedSlot<2>}, so that array position and reported number agree.
    return {{reinterpret_cast<void*>(&unusedSlot<K>)...}};
}

// Kept apart from unusedSlot so that the message tells which interface the slot number belongs to.
template <size_t K>
void unusedSlot26() {
    std::fprintf(stderr, "valdra sim: the plugin called unused interface-26 slot %zu\n", K);
    std::abort();
}

template <size_t... K>
std::array<void*, sizeof...(K)> makeUnusedSlots26(std::index_sequence<K...>) {
    return {{reinterpret_cast<void*>(&unusedSlot26<K>)...}};
}

// Fills the whole table with aborting functions first and then overwrites the slots that the
// client implements. A slot without an assignment below therefore stops with its number when
// called, instead of jumping to an uninitialised address.
template <int I>
HostFunctions makeTable() {
    // The array is the same for each client index, but being a static of a template it exists once
    // per index, built at the first call.
    static const std::array<void*, kSlotCount> unused = makeUnusedSlots(std::make_index_sequence<kSlotCount>());
    HostFunctions table;
    // The copy covers the table byte for byte and relies on kSlotCount pointers filling it
    // exactly. It must come before the assignments, which it would otherwise overwrite.
    std::memcpy(&table, unused.data(), sizeof table);
    using T = Trampolines<I>;
    // To serve a further slot, add a trampoline with that slot's signature and assign it here; the
    // compiler checks that the types match.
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
    table.hostGetSelfInt = &T::hostGetSelfInt;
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

constexpr size_t kSlotCount26 = sizeof(api26::HostTable) / sizeof(void*);

// Works as makeTable does: aborting functions in each slot first, then the implemented ones on
// top.
template <int I>
api26::HostTable makeTable26() {
    static const std::array<void*, kSlotCount26> unused = makeUnusedSlots26(std::make_index_sequence<kSlotCount26>());
    api26::HostTable table;
    std::memcpy(&table, unused.data(), sizeof table);
    using T = Trampolines26<I>;
    table.freeMemory = &T::freeMemory;
    table.logMessage = &T::logMessage;
    table.playWaveFile = &T::playWaveFile;
    table.getPreProcessorConfigValue = &T::getPreProcessorConfigValue;
    table.setPreProcessorConfigValue = &T::setPreProcessorConfigValue;
    table.channelset3DAttributes = &T::channelset3DAttributes;
    table.requestClientMove = &T::requestClientMove;
    table.requestMuteClients = &T::requestMuteClients;
    table.requestUnmuteClients = &T::requestUnmuteClients;
    table.getClientID = &T::getClientID;
    table.getClientSelfVariableAsInt = &T::getClientSelfVariableAsInt;
    table.setClientSelfVariableAsInt = &T::setClientSelfVariableAsInt;
    table.flushClientSelfUpdates = &T::flushClientSelfUpdates;
    table.getClientList = &T::getClientList;
    table.getChannelOfClient = &T::getChannelOfClient;
    table.getChannelIDFromChannelNames = &T::getChannelIDFromChannelNames;
    table.getConnectionStatus = &T::getConnectionStatus;
    table.getConfigPath = &T::getConfigPath;
    table.getCurrentServerConnectionHandlerID = &T::getCurrentServerConnectionHandlerID;
    table.sendPluginCommand = &T::sendPluginCommand;
    table.getPluginPath = &T::getPluginPath;
    table.printMessage = &T::printMessage;
    table.printMessageToCurrentTab = &T::printMessageToCurrentTab;
    table.requestInfoUpdate = &T::requestInfoUpdate;
    table.setPluginMenuEnabled = &T::setPluginMenuEnabled;
    return table;
}

using TableMaker = HostFunctions (*)();
using TableMaker26 = api26::HostTable (*)();

// Template arguments must be known when compiling, while an index is claimed at run time. Listing
// makeTable<0>, makeTable<1> and so on in an array turns the run-time index into a choice among
// ready instances.
template <size_t... I>
std::array<TableMaker, sizeof...(I)> makeTableMakers(std::index_sequence<I...>) {
    return {{&makeTable<I>...}};
}

// One maker per possible client, so raising kMaxInstances also adds the further trampolines and
// makers without a change here.
const std::array<TableMaker, SimClient::kMaxInstances> tableMakers =
    makeTableMakers(std::make_index_sequence<SimClient::kMaxInstances>());

template <size_t... I>
std::array<TableMaker26, sizeof...(I)> makeTableMakers26(std::index_sequence<I...>) {
    return {{&makeTable26<I>...}};
}

const std::array<TableMaker26, SimClient::kMaxInstances> tableMakers26 =
    makeTableMakers26(std::make_index_sequence<SimClient::kMaxInstances>());

}  // namespace

// Takes the lowest free index: with 0 and 2 taken the next client gets 1. The pointer is stored
// without taking ownership, and the caller must keep the index to release it later.
int claimHostTable(SimClient* client) {
    for (int index = 0; index < SimClient::kMaxInstances; ++index) {
        if (registered[index] == nullptr) {
            registered[index] = client;
            return index;
        }
    }
    // Reached only when each index is taken. Stopping here spares callers from handling an invalid
    // index.
    std::fprintf(stderr, "valdra sim: more than %d simulated clients at once\n", SimClient::kMaxInstances);
    std::abort();
}

// Call it once the plugin no longer uses its table. Until the index is claimed again, calls
// through that table abort in clientAt; after that they reach the new client.
void releaseHostTable(int index) {
    registered[index] = nullptr;
}

// The index must be one that claimHostTable returned, as it is not range-checked. The table is
// returned by value, and its pointers stay valid for the whole run because they name ordinary
// functions.
HostFunctions hostTable(int index) {
    return tableMakers[index]();
}

api26::HostTable hostTable26(int index) {
    return tableMakers26[index]();
}

}  // namespace sim
