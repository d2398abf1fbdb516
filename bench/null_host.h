#pragma once
// A voice client whose every slot succeeds at once and does nothing else, so that a
// benchmark measures the plugin's own work. Each call is counted, to show that the plugin
// and its floor make the same calls.

#include "host_functions.h"

#include <cstdint>
#include <string>

namespace bench {

constexpr ConnectionId kConnection = 1;
constexpr ClientId kOwnId = 1;
constexpr ChannelId kGameChannel = 7;
constexpr const char* kCommandId = "bench";

// The table handed to the plugin (and used by the floors): every slot the plugin calls is filled.
HostFunctions nullHostTable();
// The null host's table, except that the connection lists the own client and the first
// `listedPeers` peers (peerId(0), ...): the idle timeout sets every listed client's voice back.
HostFunctions benchHostTable();
void setListedPeers(int count);
// The audio system that table hands out; its operations succeed and do nothing.
FMOD::System* nullAudioSystem();

// While a text is given, the commands sent are appended to it, one a line (outside timing only).
void recordSentCommands(std::string* into);
void noteSentCommand(const char* command);

// Host and audio calls made since the program started.
uint64_t hostCallCount();
void countHostCall();

// The null slots, shared by the tables of both interfaces (interface 26's in bench/windows).
// Where the interfaces differ only in a flag's type or a trailing return code, one template
// serves both, so that plugin and floor pay the same for every call.
unsigned int nullFree(void*);
unsigned int nullLog(const char*, int, const char*, uint64_t);
unsigned int nullGetPreprocessorValue(uint64_t, const char*, char**);
unsigned int nullSetPreprocessorValue(uint64_t, const char*, const char*);
unsigned int nullMoveClient(uint64_t, uint16_t, uint64_t, const char*, const char*);
unsigned int nullMuteClients(uint64_t, const uint16_t*, const char*);
unsigned int nullOwnClientId(uint64_t, uint16_t* client);
unsigned int nullListClients(uint64_t, uint16_t** clients);
unsigned int listedClients(uint64_t, uint16_t** clients);  // those of setListedPeers
unsigned int nullChannelOfClient(uint64_t, uint16_t, uint64_t* channel);
unsigned int nullChannelIdByPath(uint64_t, char**, uint64_t* channel);
unsigned int nullConnectionStatus(uint64_t, int* status);
uint64_t nullCurrentConnection();

template <typename... ReturnCode>
unsigned int nullSet3DPosition(uint64_t, uint16_t, const Vector3*, ReturnCode...) {
    countHostCall();
    return 0;
}

template <typename Flag>
unsigned int nullGetSelfInt(uint64_t, Flag, int* value) {
    countHostCall();
    *value = 0;
    return 0;
}

template <typename Flag>
unsigned int nullSetSelfInt(uint64_t, Flag, int) {
    countHostCall();
    return 0;
}

template <typename... ReturnCode>
unsigned int nullFlushSelf(uint64_t, ReturnCode...) {
    countHostCall();
    return 0;
}

template <typename... ReturnCode>
void nullSendCommand(uint64_t, const char*, const char* command, int, const uint16_t*, ReturnCode...) {
    countHostCall();
    noteSentCommand(command);
}

}  // namespace bench
