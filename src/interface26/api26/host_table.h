/*
 * Mirrors the client's function table in memory, so that a call through a named member lands on
 * the pointer the client put in that slot. Typed members stand at the slots given a signature, and
 * void* fillers keep the distances between them; the asserts after the struct stop the build when
 * a distance is wrong. ts3plugin_setFunctionPointers copies the whole table into api26::hostTable,
 * and the wrappers in api26_host.cpp call through that copy.
 */
#pragma once
// The current voice client's plugin interface (version 26), as far as this plugin uses it:
// its table of 230 function pointers, handed to the plugin by value.

#include "host/voice_types.h"

#include <cstddef>
#include <cstdint>

namespace api26 {

extern "C" {
// These types fix the calling convention and arguments of each typed slot. The asserts below look
// at sizes and offsets only, so a wrong parameter here still builds and goes wrong at run time.
typedef unsigned int(VALDRA_CDECL* FreeMemoryFn)(void* memory);
typedef unsigned int(VALDRA_CDECL* LogMessageFn)(const char* message, int severity, const char* channel,
                                                 uint64_t logId);
typedef unsigned int(VALDRA_CDECL* PlayWaveFileFn)(uint64_t connection, const char* path);
// On success *value points to text the client allocated; it goes back through the table's
// freeMemory, not through delete or free().
typedef unsigned int(VALDRA_CDECL* GetPreProcessorConfigValueFn)(uint64_t connection, const char* name, char** value);
typedef unsigned int(VALDRA_CDECL* SetPreProcessorConfigValueFn)(uint64_t connection, const char* name,
                                                                 const char* value);
typedef unsigned int(VALDRA_CDECL* ChannelSet3DAttributesFn)(uint64_t connection, uint16_t client,
                                                             const Vector3* position);
typedef unsigned int(VALDRA_CDECL* RequestClientMoveFn)(uint64_t connection, uint16_t client, uint64_t channel,
                                                        const char* password, const char* returnCode);
// No count goes with the array: the client reads ids up to a 0, so a list without that end would
// be read past its last element.
typedef unsigned int(VALDRA_CDECL* RequestMuteClientsFn)(uint64_t connection, const uint16_t* clients,
                                                         const char* returnCode);
typedef unsigned int(VALDRA_CDECL* GetClientIdFn)(uint64_t connection, uint16_t* client);
typedef unsigned int(VALDRA_CDECL* GetClientSelfVariableAsIntFn)(uint64_t connection, size_t flag, int* value);
typedef unsigned int(VALDRA_CDECL* SetClientSelfVariableAsIntFn)(uint64_t connection, size_t flag, int value);
typedef unsigned int(VALDRA_CDECL* FlushClientSelfUpdatesFn)(uint64_t connection, const char* returnCode);
// The client allocates the list, ends it with a 0 id and leaves it to the caller to hand back
// through freeMemory.
typedef unsigned int(VALDRA_CDECL* GetClientListFn)(uint64_t connection, uint16_t** clients);
typedef unsigned int(VALDRA_CDECL* GetChannelOfClientFn)(uint64_t connection, uint16_t client, uint64_t* channel);
typedef unsigned int(VALDRA_CDECL* GetChannelIdFromChannelNamesFn)(uint64_t connection, char** names,
                                                                   uint64_t* channel);
typedef unsigned int(VALDRA_CDECL* GetConnectionStatusFn)(uint64_t connection, int* status);
// Fills the caller's buffer and returns no error code; configFolder() passes 4096 bytes and sets
// the last one to zero itself.
typedef void(VALDRA_CDECL* GetConfigPathFn)(char* path, size_t size);
typedef uint64_t(VALDRA_CDECL* GetCurrentServerConnectionHandlerIdFn)(void);
typedef void(VALDRA_CDECL* GetPluginPathFn)(char* path, size_t size, const char* pluginId);
typedef void(VALDRA_CDECL* PrintMessageFn)(uint64_t connection, const char* message, int target);
typedef void(VALDRA_CDECL* PrintMessageToCurrentTabFn)(const char* message);
typedef unsigned int(VALDRA_CDECL* RequestInfoUpdateFn)(uint64_t connection, int itemType, uint64_t itemId);
typedef void(VALDRA_CDECL* SetPluginMenuEnabledFn)(const char* pluginId, int menuId, int enabled);
typedef void(VALDRA_CDECL* SendPluginCommandFn)(uint64_t connection, const char* pluginId, const char* command,
                                                int targetMode, const uint16_t* targets, const char* returnCode);
}

// Slot k of the table is its k-th pointer; slots the plugin never calls stay opaque.
struct HostTable {
    // A filler's length is its last slot minus its first plus one: 0 to 4 is 5 pointers, which
    // puts freeMemory at byte 40 on 64-bit. To name a slot inside a filler, split it so that the
    // parts and the new member add up to the old length.
    void* unusedSlots0to4[5];
    FreeMemoryFn freeMemory;  // slot 5
    LogMessageFn logMessage;  // slot 6
    void* unusedSlots7to27[21];
    PlayWaveFileFn playWaveFile;  // slot 28
    void* unusedSlots29to33[5];
    GetPreProcessorConfigValueFn getPreProcessorConfigValue;  // slot 34
    SetPreProcessorConfigValueFn setPreProcessorConfigValue;  // slot 35
    void* unusedSlots36to44[9];
    ChannelSet3DAttributesFn channelset3DAttributes;  // slot 45
    void* unusedSlots46to47[2];
    RequestClientMoveFn requestClientMove;  // slot 48
    void* unusedSlots49to63[15];
    RequestMuteClientsFn requestMuteClients;    // slot 64
    RequestMuteClientsFn requestUnmuteClients;  // slot 65
    void* unusedSlots66to72[7];
    GetClientIdFn getClientID;                                // slot 73
    GetClientSelfVariableAsIntFn getClientSelfVariableAsInt;  // slot 74
    void* unusedSlot75;
    SetClientSelfVariableAsIntFn setClientSelfVariableAsInt;  // slot 76
    void* unusedSlot77;
    FlushClientSelfUpdatesFn flushClientSelfUpdates;  // slot 78
    void* unusedSlots79to81[3];
    GetClientListFn getClientList;            // slot 82
    GetChannelOfClientFn getChannelOfClient;  // slot 83
    void* unusedSlots84to86[3];
    GetChannelIdFromChannelNamesFn getChannelIDFromChannelNames;  // slot 87
    void* unusedSlots88to100[13];
    GetConnectionStatusFn getConnectionStatus;  // slot 101
    // 180 - 102 + 1 = 79 pointers, so getConfigPath lands at byte 181 * 8 = 1448 on 64-bit.
    void* unusedSlots102to180[79];
    GetConfigPathFn getConfigPath;                                              // slot 181
    GetPluginPathFn getPluginPath;                                              // slot 182
    GetCurrentServerConnectionHandlerIdFn getCurrentServerConnectionHandlerID;  // slot 183
    PrintMessageFn printMessage;                                                // slot 184
    PrintMessageToCurrentTabFn printMessageToCurrentTab;                        // slot 185
    void* unusedSlot186;
    SendPluginCommandFn sendPluginCommand;  // slot 187
    void* unusedSlots188to191[4];
    RequestInfoUpdateFn requestInfoUpdate;  // slot 192
    void* unusedSlots193to196[4];
    SetPluginMenuEnabledFn setPluginMenuEnabled;  // slot 197
    // Needed although nothing in it is called: the table is passed by value, so a shorter struct
    // would disagree with the client on the size of the argument.
    void* unusedSlots198to229[32];
};

// Catches a single filler of the wrong length, but not two errors that cancel out; the offset
// checks below find those.
static_assert(sizeof(HostTable) == 230 * sizeof(void*), "the client's table has 230 slots");
// The first condition lets the check pass on other pointer sizes: 230 * 8 = 1840 counts here, 230
// * 4 = 920 in the next.
static_assert(sizeof(void*) != 8 || sizeof(HostTable) == 1840, "1840 bytes on 64-bit");
static_assert(sizeof(void*) != 4 || sizeof(HostTable) == 920, "920 bytes on 32-bit");
// A member newly given a type needs its own line here, since the total size stays the same when it
// stands one slot off.
static_assert(offsetof(HostTable, freeMemory) == 5 * sizeof(void*), "slot 5");
static_assert(offsetof(HostTable, logMessage) == 6 * sizeof(void*), "slot 6");
static_assert(offsetof(HostTable, playWaveFile) == 28 * sizeof(void*), "slot 28");
static_assert(offsetof(HostTable, getPreProcessorConfigValue) == 34 * sizeof(void*), "slot 34");
static_assert(offsetof(HostTable, setPreProcessorConfigValue) == 35 * sizeof(void*), "slot 35");
static_assert(offsetof(HostTable, channelset3DAttributes) == 45 * sizeof(void*), "slot 45");
static_assert(offsetof(HostTable, requestClientMove) == 48 * sizeof(void*), "slot 48");
static_assert(offsetof(HostTable, requestMuteClients) == 64 * sizeof(void*), "slot 64");
static_assert(offsetof(HostTable, requestUnmuteClients) == 65 * sizeof(void*), "slot 65");
static_assert(offsetof(HostTable, getClientID) == 73 * sizeof(void*), "slot 73");
static_assert(offsetof(HostTable, getClientSelfVariableAsInt) == 74 * sizeof(void*), "slot 74");
static_assert(offsetof(HostTable, setClientSelfVariableAsInt) == 76 * sizeof(void*), "slot 76");
static_assert(offsetof(HostTable, flushClientSelfUpdates) == 78 * sizeof(void*), "slot 78");
static_assert(offsetof(HostTable, getClientList) == 82 * sizeof(void*), "slot 82");
static_assert(offsetof(HostTable, getChannelOfClient) == 83 * sizeof(void*), "slot 83");
static_assert(offsetof(HostTable, getChannelIDFromChannelNames) == 87 * sizeof(void*), "slot 87");
static_assert(offsetof(HostTable, getConnectionStatus) == 101 * sizeof(void*), "slot 101");
static_assert(offsetof(HostTable, getConfigPath) == 181 * sizeof(void*), "slot 181");
static_assert(offsetof(HostTable, getPluginPath) == 182 * sizeof(void*), "slot 182");
static_assert(offsetof(HostTable, getCurrentServerConnectionHandlerID) == 183 * sizeof(void*), "slot 183");
static_assert(offsetof(HostTable, printMessage) == 184 * sizeof(void*), "slot 184");
static_assert(offsetof(HostTable, printMessageToCurrentTab) == 185 * sizeof(void*), "slot 185");
static_assert(offsetof(HostTable, sendPluginCommand) == 187 * sizeof(void*), "slot 187");
static_assert(offsetof(HostTable, requestInfoUpdate) == 192 * sizeof(void*), "slot 192");
static_assert(offsetof(HostTable, setPluginMenuEnabled) == 197 * sizeof(void*), "slot 197");

// Own-client variables, by the numbers the client gives them.
constexpr size_t kFlagTalking = 4;
// Set through setClientSelfVariableAsInt, the new value is sent to the server only by a following
// flushClientSelfUpdates.
constexpr size_t kFlagInputDeactivated = 10;

// Error codes the plugin may meet.
constexpr unsigned int kErrorBadChannelPassword = 0x030d;
// logHostError writes codes in decimal, so this one reads 1794 in its log line, and 0x030d reads
// 781.
constexpr unsigned int kErrorNotConnected = 0x0702;

// The kinds of item the client's info panel and menus name.
constexpr int kItemServer = 0;
// Channel and client have these same numbers in PluginMenuItem::type, but 0 there is the global
// menu, not a server.
constexpr int kItemChannel = 1;
constexpr int kItemClient = 2;
// printMessage's targets.
constexpr int kMessageToServerTab = 0;

// The longest plugin command the client sends, in bytes of UTF-8.
constexpr size_t kMaxCommandBytes = 8192;

}  // namespace api26
