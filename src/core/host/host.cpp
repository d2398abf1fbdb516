#include "host/host.h"

#include <cstring>
#include <new>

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
    releasePluginCommandId();
    if (commandId == nullptr) {
        return;
    }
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

void logHostError(int errorCode, const char* sourceFile, int line) {
    const std::string text =
        std::string(sourceFile) + ":" + std::to_string(line) + " TS3 function return " + std::to_string(errorCode);
    host::logMessage(text.c_str(), kLogError);
}

void logNotice(const std::string& text, int severity) {
    host::logMessage(("Valdra radio: " + text).c_str(), severity);
}

void logCaught(const char* what) noexcept {
    try {
        logNotice(std::string("stopped an event's work on an error: ") + (what != nullptr ? what : "unknown"),
                  kLogError);
    } catch (...) {
        // No memory left even for the line: the client goes on without it.
    }
}

ClientId ownClientId(const char* sourceFile, int line) {
    ClientId own = 0;
    checkHost(host::getOwnClientId(&own), sourceFile, line);
    return own;
}

int connectionStatus(const char* sourceFile, int line) {
    int status = 0;
    checkHost(host::getConnectionStatus(&status), sourceFile, line);
    return status;
}
