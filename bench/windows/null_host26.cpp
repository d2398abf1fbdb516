/*
 * Fills interface 26's host table with functions that do next to nothing, most of them shared with
 * the other null host. The two defined here fit this interface's slots and count themselves,
 * because the benchmarks compare the number of host calls made by plugin and floor.
 */
#include "null_host26.h"

#include "null_host.h"

namespace bench {

namespace {

unsigned int nullPlayWaveFile(uint64_t, const char*) {
    countHostCall();
    return 0;
}

// No configuration folder: no channel settings, no beep files written by the benchmarks.
void noConfigPath(char* path, size_t size) {
    countHostCall();
    // With a size of 0 there is no room even for the terminator, so path stays untouched.
    if (size > 0) {
        path[0] = '\0';
    }
}

}  // namespace

api26::HostTable benchHostTable26() {
    // The empty initialiser clears the table first, so slots not assigned below hold no stray
    // pointers.
    api26::HostTable table = {};
    table.freeMemory = nullFree;
    table.logMessage = nullLog;
    table.playWaveFile = nullPlayWaveFile;
    table.getPreProcessorConfigValue = nullGetPreprocessorValue;
    table.setPreProcessorConfigValue = nullSetPreprocessorValue;
    table.channelset3DAttributes = nullSet3DPosition<>;
    table.requestClientMove = nullMoveClient;
    table.requestMuteClients = nullMuteClients;
    // Muting and unmuting share one function.
    table.requestUnmuteClients = nullMuteClients;
    table.getClientID = nullOwnClientId;
    table.getClientSelfVariableAsInt = nullGetSelfInt<size_t>;
    table.setClientSelfVariableAsInt = nullSetSelfInt<size_t>;
    table.flushClientSelfUpdates = nullFlushSelf<const char*>;
    table.getClientList = listedClients;
    table.getChannelOfClient = nullChannelOfClient;
    table.getChannelIDFromChannelNames = nullChannelIdByPath;
    table.getConnectionStatus = nullConnectionStatus;
    table.getConfigPath = noConfigPath;
    table.getCurrentServerConnectionHandlerID = nullCurrentConnection;
    table.sendPluginCommand = nullSendCommand<const char*>;
    return table;
}

}  // namespace bench
