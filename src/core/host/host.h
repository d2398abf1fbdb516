#pragma once
// The voice client as the plugin's core sees it: the connection it works on, the command id
// of its peer commands, the failure log line, and the client's operations under our own
// names. Each plugin interface defines the operations on its own function table (interface8/,
// interface26/); every operation returns the client's error code, 0 on success.

#include "host/voice_types.h"

#include <exception>
#include <string>

namespace host {

// The server connection the plugin works on; 0: none. Every operation below names it.
extern ConnectionId currentConnection;

// Whether the client's table holds every operation the plugin calls; one with holes leaves
// the plugin idle.
bool tableComplete();

unsigned int freeMemory(void* memory);
unsigned int logMessage(const char* text, int severity);
unsigned int getPreprocessorValue(const char* name, char** value);  // the text is the client's: freeMemory
unsigned int setPreprocessorValue(const char* name, const char* value);
unsigned int setVoicePosition(ClientId client, const Vector3& position);  // (0, 0, 0) is centred
unsigned int moveClient(ClientId client, ChannelId channel, const char* password);
unsigned int muteClients(const ClientId* clients);  // lists end with 0
unsigned int unmuteClients(const ClientId* clients);
unsigned int getOwnClientId(ClientId* client);
unsigned int getOwnTalking(int* talking);  // 1: the own client talks
unsigned int setInputDeactivated(int deactivated);
unsigned int flushSelfUpdates();
unsigned int listClients(ClientId** clients);  // the list is the client's: freeMemory
unsigned int getChannelOfClient(ClientId client, ChannelId* channel);
unsigned int getChannelByPath(char** names, ChannelId* channel);  // names end with ""
unsigned int getConnectionStatus(int* status);                    // a ConnectionStatus
void sendCommand(const char* text);                               // to everybody in the own channel

}  // namespace host

// The states the client reports of a server connection, in the order it passes them.
enum ConnectionStatus : int {
    kDisconnected = 0,
    kConnecting = 1,
    kConnected = 2,
    kEstablishing = 3,
    kEstablished = 4,  // fully established: the plugin runs only here
};

// The talk status the client reports of a speaker; any other value is not talking.
constexpr int kTalking = 1;

// Log severities of the client.
constexpr int kLogError = 1;
constexpr int kLogWarning = 2;
constexpr int kLogInfo = 4;

// Whether the client gave a command id yet; pluginCommandIdText() is "" until it did.
bool hasPluginCommandId();
const char* pluginCommandIdText();
void setPluginCommandId(const char* commandId);
void releasePluginCommandId();

// Writes "FILE:LINE TS3 function return CODE" to the client's log.
void logHostError(int errorCode, const char* sourceFile, int line);
// Writes a line of the plugin's own ("Valdra radio: ...") at that severity.
void logNotice(const std::string& text, int severity);

// Logs a non-zero result of a host call; true on success. The line logged is that of the
// checkHost call, which is written on the line of the host call it wraps.
inline bool checkHost(unsigned int errorCode, const char* sourceFile, int line = __builtin_LINE()) {
    if (errorCode != 0) {
        logHostError(static_cast<int>(errorCode), sourceFile, line);
        return false;
    }
    return true;
}

// The small queries every part asks, each logged on failure as from the caller's line.
// A failed query answers 0.
ClientId ownClientId(const char* sourceFile, int line = __builtin_LINE());
int connectionStatus(const char* sourceFile, int line = __builtin_LINE());

// Logs, as an error, an exception guarded() kept from the client: its what(), or null for one
// that is no std::exception. Never throws itself.
void logCaught(const char* what) noexcept;

// Nothing thrown inside may reach the voice client or its event loop: what is caught is
// logged and the work ends there.
template <typename Work>
void guarded(Work&& work) noexcept {
    try {
        work();
    } catch (const std::exception& caught) {
        logCaught(caught.what());
    } catch (...) {
        logCaught(nullptr);
    }
}
