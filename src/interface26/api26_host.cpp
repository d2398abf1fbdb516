/*
 * Forwards the plugin's host calls to the interface-26 table and owns the one mixer. Wrappers that
 * need a connection take host::currentConnection at the moment of the call, so changing it
 * redirects the calls that follow. The client's result codes come back unchanged for the caller to
 * check. Apart from logMessage, the wrappers call their slot without a null check, so
 * tableComplete() has to hold before they are used.
 */
#include "api26_host.h"

#include "host/host.h"

namespace {

// Made when the module is loaded, before any callback can come, and never moved.
RadioMixer theMixer;

}  // namespace

namespace api26 {

// All null until ts3plugin_setFunctionPointers copies the client's table in.
HostTable hostTable = {};

RadioMixer& mixer() {
    return theMixer;
}

}  // namespace api26

namespace host {

// Asks for the slots wrapped below and for playWaveFile, getConfigPath and
// getCurrentServerConnectionHandlerID. Other typed slots, such as printMessage or
// requestInfoUpdate, may be null with the answer still true, so their callers must check them.
bool tableComplete() {
    const api26::HostTable& h = api26::hostTable;
    return h.freeMemory && h.logMessage && h.playWaveFile && h.getPreProcessorConfigValue &&
           h.setPreProcessorConfigValue && h.channelset3DAttributes && h.requestClientMove && h.requestMuteClients &&
           h.requestUnmuteClients && h.getClientID && h.getClientSelfVariableAsInt && h.setClientSelfVariableAsInt &&
           h.flushClientSelfUpdates && h.getClientList && h.getChannelOfClient && h.getChannelIDFromChannelNames &&
           h.getConnectionStatus && h.getConfigPath && h.getCurrentServerConnectionHandlerID && h.sendPluginCommand;
}

unsigned int freeMemory(void* memory) {
    return api26::hostTable.freeMemory(memory);
}

// Checks its slot, so that a message logged before the table has come is dropped and counts as
// success (0).
unsigned int logMessage(const char* text, int severity) {
    return api26::hostTable.logMessage != nullptr ? api26::hostTable.logMessage(text, severity, "", 0) : 0;
}

unsigned int getPreprocessorValue(const char* name, char** value) {
    return api26::hostTable.getPreProcessorConfigValue(host::currentConnection, name, value);
}

unsigned int setPreprocessorValue(const char* name, const char* value) {
    return api26::hostTable.setPreProcessorConfigValue(host::currentConnection, name, value);
}

unsigned int setVoicePosition(ClientId client, const Vector3& position) {
    return api26::hostTable.channelset3DAttributes(host::currentConnection, client, &position);
}

unsigned int moveClient(ClientId client, ChannelId channel, const char* password) {
    return api26::hostTable.requestClientMove(host::currentConnection, client, channel, password, nullptr);
}

// The list must end with a 0 id, as no count is passed.
unsigned int muteClients(const ClientId* clients) {
    return api26::hostTable.requestMuteClients(host::currentConnection, clients, nullptr);
}

unsigned int unmuteClients(const ClientId* clients) {
    return api26::hostTable.requestUnmuteClients(host::currentConnection, clients, nullptr);
}

unsigned int getOwnClientId(ClientId* client) {
    return api26::hostTable.getClientID(host::currentConnection, client);
}

unsigned int getOwnTalking(int* talking) {
    return api26::hostTable.getClientSelfVariableAsInt(host::currentConnection, api26::kFlagTalking, talking);
}

// Changes only the client's local value; flushSelfUpdates() has to follow to send it.
unsigned int setInputDeactivated(int deactivated) {
    return api26::hostTable.setClientSelfVariableAsInt(host::currentConnection, api26::kFlagInputDeactivated,
                                                       deactivated);
}

unsigned int flushSelfUpdates() {
    return api26::hostTable.flushClientSelfUpdates(host::currentConnection, nullptr);
}

// On success the caller owns *clients and gives it back through freeMemory().
unsigned int listClients(ClientId** clients) {
    return api26::hostTable.getClientList(host::currentConnection, clients);
}

unsigned int getChannelOfClient(ClientId client, ChannelId* channel) {
    return api26::hostTable.getChannelOfClient(host::currentConnection, client, channel);
}

unsigned int getChannelByPath(char** names, ChannelId* channel) {
    return api26::hostTable.getChannelIDFromChannelNames(host::currentConnection, names, channel);
}

unsigned int getConnectionStatus(int* status) {
    return api26::hostTable.getConnectionStatus(host::currentConnection, status);
}

// Returns nothing, so a caller cannot tell whether the command went out. Until the client has
// registered an id, pluginCommandIdText() passes "".
void sendCommand(const char* text) {
    api26::hostTable.sendPluginCommand(host::currentConnection, pluginCommandIdText(), text, 0, nullptr, nullptr);
}

}  // namespace host
