#include "host/host.h"

#include <new>

namespace host {

ConnectionId currentConnection = 0;

}  // namespace host

namespace {

std::string pluginCommandId;
bool commandIdGiven = false;  // an empty id is an id

}  // namespace

bool hasPluginCommandId() {
    return commandIdGiven;
}

const char* pluginCommandIdText() {
    return pluginCommandId.c_str();
}

void setPluginCommandId(const char* commandId) {
    releasePluginCommandId();
    if (commandId == nullptr) {
        return;
    }
    try {
        pluginCommandId = commandId;
        commandIdGiven = true;
    } catch (const std::bad_alloc&) {
        // No memory for the copy: the plugin goes on without an id.
    }
}

void releasePluginCommandId() {
    pluginCommandId.clear();
    pluginCommandId.shrink_to_fit();
    commandIdGiven = false;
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
