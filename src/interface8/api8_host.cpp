#include "api8_host.h"

#include "host/host.h"

HostFunctions hostFunctions = {};

namespace host {

bool tableComplete() {
    const HostFunctions& h = hostFunctions;
    return h.hostFree && h.hostLog && h.hostPlaybackSystem && h.hostGetPreprocessorValue &&
           h.hostSetPreprocessorValue && h.hostSet3DPosition && h.hostMoveClient && h.hostMuteClients &&
           h.hostUnmuteClients && h.hostOwnClientId && h.hostGetSelfInt && h.hostSetSelfInt && h.hostFlushSelf &&
           h.hostListClients && h.hostChannelOfClient && h.hostChannelIdByPath && h.hostConnectionStatus &&
           h.hostCurrentConnection && h.hostSendCommand;
}

unsigned int freeMemory(void* memory) {
    return hostFunctions.hostFree(memory);
}

unsigned int logMessage(const char* text, int severity) {
    return hostFunctions.hostLog != nullptr ? hostFunctions.hostLog(text, severity, "", 0) : 0;
}

unsigned int getPreprocessorValue(const char* name, char** value) {
    return hostFunctions.hostGetPreprocessorValue(currentConnection, name, value);
}

unsigned int setPreprocessorValue(const char* name, const char* value) {
    return hostFunctions.hostSetPreprocessorValue(currentConnection, name, value);
}

unsigned int setVoicePosition(ClientId client, const Vector3& position) {
    return hostFunctions.hostSet3DPosition(currentConnection, client, &position, nullptr);
}

unsigned int moveClient(ClientId client, ChannelId channel, const char* password) {
    return hostFunctions.hostMoveClient(currentConnection, client, channel, password, nullptr);
}

unsigned int muteClients(const ClientId* clients) {
    return hostFunctions.hostMuteClients(currentConnection, clients, nullptr);
}

unsigned int unmuteClients(const ClientId* clients) {
    return hostFunctions.hostUnmuteClients(currentConnection, clients, nullptr);
}

unsigned int getOwnClientId(ClientId* client) {
    return hostFunctions.hostOwnClientId(currentConnection, client);
}

unsigned int getOwnTalking(int* talking) {
    return hostFunctions.hostGetSelfInt(currentConnection, api8::kFlagTalking, talking);
}

unsigned int setInputDeactivated(int deactivated) {
    return hostFunctions.hostSetSelfInt(currentConnection, api8::kFlagInputDeactivated, deactivated);
}

unsigned int flushSelfUpdates() {
    return hostFunctions.hostFlushSelf(currentConnection);
}

unsigned int listClients(ClientId** clients) {
    return hostFunctions.hostListClients(currentConnection, clients);
}

unsigned int getChannelOfClient(ClientId client, ChannelId* channel) {
    return hostFunctions.hostChannelOfClient(currentConnection, client, channel);
}

unsigned int getChannelByPath(char** names, ChannelId* channel) {
    return hostFunctions.hostChannelIdByPath(currentConnection, names, channel);
}

unsigned int getConnectionStatus(int* status) {
    return hostFunctions.hostConnectionStatus(currentConnection, status);
}

void sendCommand(const char* text) {
    hostFunctions.hostSendCommand(currentConnection, pluginCommandIdText(), text, 0, nullptr);
}

}  // namespace host
