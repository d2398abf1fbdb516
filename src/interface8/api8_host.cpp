/*
 * Passes the host namespace's calls on to the client's function table, which
 * ts3plugin_setFunctionPointers fills before init. Apart from tableComplete, freeMemory and
 * logMessage, each function adds host::currentConnection, so that has to hold the right connection
 * before the call. Results come back unchanged for the caller to check. Only logMessage tests its
 * pointer first; the others call straight through and rely on a table for which tableComplete
 * holds.
 */
#include "api8_host.h"

#include "host/host.h"

namespace api8 {

// Starts with null pointers, which is how tableComplete and logMessage can tell that the client
// has not handed its table over yet.
HostFunctions hostFunctions = {};

}  // namespace api8

namespace host {

// A wrapper that starts using another pointer needs that pointer in this list too.
// hostPlaybackSystem belongs here although no wrapper calls it: FmodRadioAudio takes it from the
// table directly.
bool tableComplete() {
    const HostFunctions& h = api8::hostFunctions;
    return h.hostFree && h.hostLog && h.hostPlaybackSystem && h.hostGetPreprocessorValue &&
           h.hostSetPreprocessorValue && h.hostSet3DPosition && h.hostMoveClient && h.hostMuteClients &&
           h.hostUnmuteClients && h.hostOwnClientId && h.hostGetSelfInt && h.hostSetSelfInt && h.hostFlushSelf &&
           h.hostListClients && h.hostChannelOfClient && h.hostChannelIdByPath && h.hostConnectionStatus &&
           h.hostCurrentConnection && h.hostSendCommand;
}

unsigned int freeMemory(void* memory) {
    return api8::hostFunctions.hostFree(memory);
}

// Can be called before the table arrives: the message is then dropped and the result is 0.
unsigned int logMessage(const char* text, int severity) {
    return api8::hostFunctions.hostLog != nullptr ? api8::hostFunctions.hostLog(text, severity, "", 0) : 0;
}

unsigned int getPreprocessorValue(const char* name, char** value) {
    return api8::hostFunctions.hostGetPreprocessorValue(host::currentConnection, name, value);
}

unsigned int setPreprocessorValue(const char* name, const char* value) {
    return api8::hostFunctions.hostSetPreprocessorValue(host::currentConnection, name, value);
}

unsigned int setVoicePosition(ClientId client, const Vector3& position) {
    return api8::hostFunctions.hostSet3DPosition(host::currentConnection, client, &position, nullptr);
}

unsigned int moveClient(ClientId client, ChannelId channel, const char* password) {
    return api8::hostFunctions.hostMoveClient(host::currentConnection, client, channel, password, nullptr);
}

// No count goes along, so the list must end with a 0 id, as in {client, 0}; the same holds for
// unmuteClients.
unsigned int muteClients(const ClientId* clients) {
    return api8::hostFunctions.hostMuteClients(host::currentConnection, clients, nullptr);
}

unsigned int unmuteClients(const ClientId* clients) {
    return api8::hostFunctions.hostUnmuteClients(host::currentConnection, clients, nullptr);
}

unsigned int getOwnClientId(ClientId* client) {
    return api8::hostFunctions.hostOwnClientId(host::currentConnection, client);
}

unsigned int getOwnTalking(int* talking) {
    return api8::hostFunctions.hostGetSelfInt(host::currentConnection, api8::kFlagTalking, talking);
}

unsigned int setInputDeactivated(int deactivated) {
    return api8::hostFunctions.hostSetSelfInt(host::currentConnection, api8::kFlagInputDeactivated, deactivated);
}

unsigned int flushSelfUpdates() {
    return api8::hostFunctions.hostFlushSelf(host::currentConnection);
}

unsigned int listClients(ClientId** clients) {
    return api8::hostFunctions.hostListClients(host::currentConnection, clients);
}

unsigned int getChannelOfClient(ClientId client, ChannelId* channel) {
    return api8::hostFunctions.hostChannelOfClient(host::currentConnection, client, channel);
}

unsigned int getChannelByPath(char** names, ChannelId* channel) {
    return api8::hostFunctions.hostChannelIdByPath(host::currentConnection, names, channel);
}

unsigned int getConnectionStatus(int* status) {
    return api8::hostFunctions.hostConnectionStatus(host::currentConnection, status);
}

// The text goes out under the id from pluginCommandIdText(). Unlike the wrappers above, this one
// has no result to hand back.
void sendCommand(const char* text) {
    api8::hostFunctions.hostSendCommand(host::currentConnection, pluginCommandIdText(), text, 0, nullptr);
}

}  // namespace host
