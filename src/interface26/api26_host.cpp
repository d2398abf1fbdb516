#include "api26_host.h"

#include "host/host.h"

api26::HostTable hostTable26 = {};

namespace {

// Made when the module is loaded, before any callback can come, and never moved.
RadioMixer theMixer;

}  // namespace

namespace api26 {

RadioMixer& mixer() {
    return theMixer;
}

}  // namespace api26

namespace host {

bool tableComplete() {
    const api26::HostTable& h = hostTable26;
    return h.freeMemory && h.logMessage && h.playWaveFile && h.getPreProcessorConfigValue &&
           h.setPreProcessorConfigValue && h.channelset3DAttributes && h.requestClientMove && h.requestMuteClients &&
           h.requestUnmuteClients && h.getClientID && h.getClientSelfVariableAsInt && h.setClientSelfVariableAsInt &&
           h.flushClientSelfUpdates && h.getClientList && h.getChannelOfClient && h.getChannelIDFromChannelNames &&
           h.getConnectionStatus && h.getConfigPath && h.getCurrentServerConnectionHandlerID && h.sendPluginCommand;
}

unsigned int freeMemory(void* memory) {
    return hostTable26.freeMemory(memory);
}

unsigned int logMessage(const char* text, int severity) {
    return hostTable26.logMessage != nullptr ? hostTable26.logMessage(text, severity, "", 0) : 0;
}

unsigned int getPreprocessorValue(const char* name, char** value) {
    return hostTable26.getPreProcessorConfigValue(currentConnection, name, value);
}

unsigned int setPreprocessorValue(const char* name, const char* value) {
    return hostTable26.setPreProcessorConfigValue(currentConnection, name, value);
}

unsigned int setVoicePosition(ClientId client, const Vector3& position) {
    return hostTable26.channelset3DAttributes(currentConnection, client, &position);
}

unsigned int moveClient(ClientId client, ChannelId channel, const char* password) {
    return hostTable26.requestClientMove(currentConnection, client, channel, password, nullptr);
}

unsigned int muteClients(const ClientId* clients) {
    return hostTable26.requestMuteClients(currentConnection, clients, nullptr);
}

unsigned int unmuteClients(const ClientId* clients) {
    return hostTable26.requestUnmuteClients(currentConnection, clients, nullptr);
}

unsigned int getOwnClientId(ClientId* client) {
    return hostTable26.getClientID(currentConnection, client);
}

unsigned int getOwnTalking(int* talking) {
    return hostTable26.getClientSelfVariableAsInt(currentConnection, api26::kFlagTalking, talking);
}

unsigned int setInputDeactivated(int deactivated) {
    return hostTable26.setClientSelfVariableAsInt(currentConnection, api26::kFlagInputDeactivated, deactivated);
}

unsigned int flushSelfUpdates() {
    return hostTable26.flushClientSelfUpdates(currentConnection, nullptr);
}

unsigned int listClients(ClientId** clients) {
    return hostTable26.getClientList(currentConnection, clients);
}

unsigned int getChannelOfClient(ClientId client, ChannelId* channel) {
    return hostTable26.getChannelOfClient(currentConnection, client, channel);
}

unsigned int getChannelByPath(char** names, ChannelId* channel) {
    return hostTable26.getChannelIDFromChannelNames(currentConnection, names, channel);
}

unsigned int getConnectionStatus(int* status) {
    return hostTable26.getConnectionStatus(currentConnection, status);
}

void sendCommand(const char* text) {
    hostTable26.sendPluginCommand(currentConnection, pluginCommandIdText(), text, 0, nullptr, nullptr);
}

}  // namespace host
