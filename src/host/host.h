#pragma once
// The voice client as every part of the plugin sees it: its function table, the connection
// the plugin works on, the command id for peer commands, and the failure log line.

#include "host_functions.h"

#include <QByteArray>

extern HostFunctions hostFunctions;
extern ConnectionId currentConnection;

// Whether the client gave a command id yet; commandIdText() is "" until it did.
bool hasPluginCommandId();
const char* pluginCommandIdText();
void setPluginCommandId(const char* commandId);
void releasePluginCommandId();

// Whether every slot the plugin calls is filled; a table with holes leaves the plugin idle.
bool hostTableComplete();

// Writes "FILE:LINE TS3 function return CODE" to the client's log.
void logHostError(int errorCode, const char* sourceFile, int line);

// Logs a non-zero result of a host call; true on success. The line logged is that of the
// checkHost call, which is written on the line of the host call it wraps.
inline bool checkHost(unsigned int errorCode, const char* sourceFile, int line = __builtin_LINE()) {
    if (errorCode != 0) {
        logHostError(static_cast<int>(errorCode), sourceFile, line);
        return false;
    }
    return true;
}
