/*
 * Replaces table slots with lambdas that run through pass and then forward to the client's own
 * function. A lambda stored in a plain function pointer can capture nothing, so the client, its
 * table and the countdown live in file-level variables. Those variables hold one client and one
 * armed failure, which fits one InterposedHost at a time.
 */
#include "interposed_host.h"

#include "plugin_exports.h"

namespace {

sim::SimClient* interposedClient = nullptr;
HostFunctions clientTable;
std::string failingSlot;
int callsBeforeFailure = 0;
unsigned int failureCode = 0;

// Counts the call and, on the chosen one, scripts the client's failure before passing it on.
template <typename Slot, typename... Args>
auto pass(const char* slot, Slot forward, Args... args) {
    // The slot is compared before the countdown, so calls of other slots do not use it up. With
    // nth 3 the third matching call takes the counter from 1 to 0 and fails; at 0 later calls pass
    // untouched.
    if (interposedClient != nullptr && failingSlot == slot && callsBeforeFailure > 0 && --callsBeforeFailure == 0) {
        interposedClient->failSlot(slot, failureCode, 1);
    }
    return forward(args...);
}

#define VALDRA_INTERPOSE(slot) table.slot = [](auto... args) { return pass(#slot, clientTable.slot, args...); }

HostFunctions countingTable(const HostFunctions& original) {
    // Starting from a copy keeps the client's own function in a slot that is not replaced below.
    HostFunctions table = original;
    VALDRA_INTERPOSE(hostFree);
    VALDRA_INTERPOSE(hostLog);
    VALDRA_INTERPOSE(hostPlaybackSystem);
    VALDRA_INTERPOSE(hostGetPreprocessorValue);
    VALDRA_INTERPOSE(hostSetPreprocessorValue);
    VALDRA_INTERPOSE(hostSet3DPosition);
    VALDRA_INTERPOSE(hostMoveClient);
    VALDRA_INTERPOSE(hostMuteClients);
    VALDRA_INTERPOSE(hostUnmuteClients);
    VALDRA_INTERPOSE(hostOwnClientId);
    VALDRA_INTERPOSE(hostGetSelfInt);
    VALDRA_INTERPOSE(hostSetSelfInt);
    VALDRA_INTERPOSE(hostFlushSelf);
    VALDRA_INTERPOSE(hostListClients);
    VALDRA_INTERPOSE(hostChannelOfClient);
    VALDRA_INTERPOSE(hostChannelIdByPath);
    VALDRA_INTERPOSE(hostConnectionStatus);
    VALDRA_INTERPOSE(hostCurrentConnection);
    VALDRA_INTERPOSE(hostSendCommand);
    return table;
}

#undef VALDRA_INTERPOSE

}  // namespace

InterposedHost::InterposedHost(sim::SimClient& client) : client_(client) {
    interposedClient = &client;
    clientTable = client.functions();
    ts3plugin_setFunctionPointers(countingTable(clientTable));
}

InterposedHost::~InterposedHost() {
    ts3plugin_setFunctionPointers(client_.functions());
    interposedClient = nullptr;
    failingSlot.clear();
}

void InterposedHost::failNthCall(const std::string& slot, int nth, unsigned int code) {
    failingSlot = slot;
    // A new request replaces the pending one, and an nth of 0 or less arms nothing.
    callsBeforeFailure = nth;
    failureCode = code;
}
