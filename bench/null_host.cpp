/*
 * Fills tables of host functions whose slots add one to a shared counter, write a fixed answer
 * where a result is read from them, and report 0. The audio operations add to the same counter, so
 * one figure covers both kinds of call. The counter, the list of clients and the recording target
 * are plain file-level state without locks, so calls must not run on several threads at once. The
 * two tables differ in one slot, the one that lists clients, and setListedPeers decides what the
 * second table's slot returns.
 */
#include "null_host.h"

#include "bench_inputs.h"

#include <vector>

namespace bench {

namespace {

// Never set back to zero, so the calls made by a piece of work are the difference between two
// readings.
uint64_t calls = 0;
// Not owned: the string must live until recording is pointed elsewhere or ended with null.
std::string* sentCommands = nullptr;
const ClientId kClientList[] = {kOwnId, 0};

// A local static is built on first use, so the list is ready even when another file's static
// initialisation asks for it.
std::vector<ClientId>& listedClientIds() {
    static std::vector<ClientId> clients = {kOwnId, 0};
    return clients;
}

unsigned int nullPlaybackSystem(uint64_t, FMOD::System** system) {
    countHostCall();
    *system = nullAudioSystem();
    return 0;
}

}  // namespace

uint64_t hostCallCount() {
    return calls;
}

void countHostCall() {
    ++calls;
}

void recordSentCommands(std::string* into) {
    sentCommands = into;
}

void noteSentCommand(const char* command) {
    if (sentCommands != nullptr) {
        *sentCommands += command;
        *sentCommands += '\n';
    }
}

unsigned int nullFree(void*) {
    countHostCall();
    return 0;
}

unsigned int nullLog(const char*, int, const char*, uint64_t) {
    countHostCall();
    return 0;
}

unsigned int nullGetPreprocessorValue(uint64_t, const char*, char**) {
    countHostCall();
    return 0;
}

unsigned int nullSetPreprocessorValue(uint64_t, const char*, const char*) {
    countHostCall();
    return 0;
}

unsigned int nullMoveClient(uint64_t, uint16_t, uint64_t, const char*, const char*) {
    countHostCall();
    return 0;
}

unsigned int nullMuteClients(uint64_t, const uint16_t*, const char*) {
    countHostCall();
    return 0;
}

unsigned int nullOwnClientId(uint64_t, uint16_t* client) {
    countHostCall();
    *client = kOwnId;
    return 0;
}

// The cast only satisfies the slot's type. The array is const, so writing through the pointer
// would be undefined; a caller may pass it to nullFree, which leaves it alone.
unsigned int nullListClients(uint64_t, uint16_t** clients) {
    countHostCall();
    *clients = const_cast<uint16_t*>(kClientList);
    return 0;
}

// Hands out the vector's own storage, so a pointer kept across a later setListedPeers may dangle.
unsigned int listedClients(uint64_t, uint16_t** clients) {
    countHostCall();
    *clients = listedClientIds().data();
    return 0;
}

// Every client sits in the game's channel, so every sender passes the plugin's channel check.
unsigned int nullChannelOfClient(uint64_t, uint16_t, uint64_t* channel) {
    countHostCall();
    *channel = kGameChannel;
    return 0;
}

unsigned int nullChannelIdByPath(uint64_t, char**, uint64_t* channel) {
    countHostCall();
    *channel = kGameChannel;
    return 0;
}

unsigned int nullConnectionStatus(uint64_t, int* status) {
    countHostCall();
    *status = 4;
    return 0;
}

uint64_t nullCurrentConnection() {
    countHostCall();
    return kConnection;
}

HostFunctions nullHostTable() {
    HostFunctions table = {};
    table.hostFree = nullFree;
    table.hostLog = nullLog;
    table.hostPlaybackSystem = nullPlaybackSystem;
    table.hostGetPreprocessorValue = nullGetPreprocessorValue;
    table.hostSetPreprocessorValue = nullSetPreprocessorValue;
    table.hostSet3DPosition = nullSet3DPosition<const char*>;
    table.hostMoveClient = nullMoveClient;
    table.hostMuteClients = nullMuteClients;
    // Muting and unmuting can share one function because it ignores its arguments and only counts.
    table.hostUnmuteClients = nullMuteClients;
    table.hostOwnClientId = nullOwnClientId;
    table.hostGetSelfInt = nullGetSelfInt<int>;
    table.hostSetSelfInt = nullSetSelfInt<int>;
    table.hostFlushSelf = nullFlushSelf<>;
    table.hostListClients = nullListClients;
    table.hostChannelOfClient = nullChannelOfClient;
    table.hostChannelIdByPath = nullChannelIdByPath;
    table.hostConnectionStatus = nullConnectionStatus;
    table.hostCurrentConnection = nullCurrentConnection;
    table.hostSendCommand = nullSendCommand<>;
    return table;
}

HostFunctions benchHostTable() {
    HostFunctions table = nullHostTable();
    table.hostListClients = listedClients;
    return table;
}

// Replaces the former list and closes it with 0, the only mark of its end, as no length is passed.
// A count of 2 gives kOwnId, peerId(0), peerId(1), 0; a count of 0 leaves the own client and the
// 0.
void setListedPeers(int count) {
    std::vector<ClientId>& clients = listedClientIds();
    clients.assign(1, kOwnId);
    for (int i = 0; i < count; ++i) {
        clients.push_back(peerId(i));
    }
    clients.push_back(0);
}

}  // namespace bench
