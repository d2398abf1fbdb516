/*
 * Holds the client's function table, the connection in use and the plugin's own copy of its
 * command id. Each new id frees the copy before it, so text from pluginCommandIdText() is good
 * only until the next set or release.
 */
#include "host/host.h"

#include <QString>

#include <cstring>
#include <new>

HostFunctions hostFunctions = {};
ConnectionId currentConnection = 0;

namespace {
char* pluginCommandId = nullptr;
}

bool hasPluginCommandId() {
    return pluginCommandId != nullptr;
}

const char* pluginCommandIdText() {
    return pluginCommandId ? pluginCommandId : "";
}

void setPluginCommandId(const char* commandId) {
    // Freed before the null check, so that a null id, or a failed allocation below, leaves no id
    // rather than the old one.
    releasePluginCommandId();
    if (commandId == nullptr) {
        return;
    }
    // One byte more for the closing zero, which memcpy copies too: "abc" takes 4.
    const size_t size = std::strlen(commandId) + 1;
    pluginCommandId = new (std::nothrow) char[size];
    if (pluginCommandId != nullptr) {
        std::memcpy(pluginCommandId, commandId, size);
    }
}

void releasePluginCommandId() {
    delete[] pluginCommandId;
    pluginCommandId = nullptr;
}

bool hostTableComplete() {
    const HostFunctions& h = hostFunctions;
    return h.hostFree && h.hostLog && h.hostPlaybackSystem && h.hostGetPreprocessorValue &&
           h.hostSetPreprocessorValue && h.hostSet3DPosition && h.hostMoveClient && h.hostMuteClients &&
           h.hostUnmuteClients && h.hostOwnClientId && h.hostSetSelfInt && h.hostFlushSelf && h.hostListClients &&
           h.hostChannelOfClient && h.hostChannelIdByPath && h.hostConnectionStatus && h.hostCurrentConnection &&
           h.hostSendCommand;
}

void logHostError(int errorCode, const char* sourceFile, int line) {
    // Without a log slot the error is dropped silently.
    if (hostFunctions.hostLog == nullptr) {
        return;
    }
    const QByteArray text = QString("%1:%2 TS3 function return %3")
                                .arg(QString::fromLatin1(sourceFile))
                                .arg(line)
                                .arg(errorCode)
                                .toLatin1();
    hostFunctions.hostLog(text.constData(), 1, "", 0);
}
