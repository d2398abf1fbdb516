/*
 * Describes the client's function table in memory, so that a call through a named member reaches
 * the right function. Each function used has a typed pointer at its slot, and runs of opaque
 * pointers fill the gaps between them. The position is all that ties a member to its function, as
 * the table carries no names. The assertions at the end therefore check the total size and the
 * place of each named member while compiling.
 */
#pragma once
// The voice client's plugin interface (version 8), as far as this plugin uses it:
// the id types, the 3D vector and the client's table of 176 function pointers.

#include "host/voice_types.h"

#include <cstddef>
#include <cstdint>

namespace FMOD {
// Names are enough here, since the table passes FMOD objects only by pointer; this header then
// needs no audio library declarations.
class System;
class Channel;
}  // namespace FMOD

extern "C" {
// Strings and client lists that the client allocates for the plugin go back through this, not
// through free(), because they belong to the client's allocator.
typedef unsigned int (*HostFreeFn)(void* memory);
typedef unsigned int (*HostLogFn)(const char* message, int severity, const char* channel, uint64_t logId);
typedef unsigned int (*HostPlaybackSystemFn)(uint64_t connection, FMOD::System** system);
// The functions returning unsigned int report an error code, 0 for success, and hand their result
// out through the last pointer, so the result counts only after the code was checked.
typedef unsigned int (*HostGetPreprocessorValueFn)(uint64_t connection, const char* name, char** value);
typedef unsigned int (*HostSetPreprocessorValueFn)(uint64_t connection, const char* name, const char* value);
typedef unsigned int (*HostSet3DPositionFn)(uint64_t connection, uint16_t client, const Vector3* position,
                                            const char* reserved);
typedef unsigned int (*HostMoveClientFn)(uint64_t connection, uint16_t client, uint64_t channel, const char* password,
                                         const char* reserved);
// No count is passed with the ids: a 0 after the last one ends the list, and leaving it out would
// make the client read past the array.
typedef unsigned int (*HostMuteClientsFn)(uint64_t connection, const uint16_t* clients, const char* reserved);
typedef unsigned int (*HostUnmuteClientsFn)(uint64_t connection, const uint16_t* clients, const char* reserved);
typedef unsigned int (*HostOwnClientIdFn)(uint64_t connection, uint16_t* client);
typedef unsigned int (*HostGetSelfIntFn)(uint64_t connection, int variable, int* value);
typedef unsigned int (*HostSetSelfIntFn)(uint64_t connection, int variable, int value);
// Values set through HostSetSelfIntFn reach the server with this call, so several changes can be
// sent together.
typedef unsigned int (*HostFlushSelfFn)(uint64_t connection);
typedef unsigned int (*HostListClientsFn)(uint64_t connection, uint16_t** clients);
typedef unsigned int (*HostChannelOfClientFn)(uint64_t connection, uint16_t client, uint64_t* channel);
// Here char** is input, unlike in HostGetPreprocessorValueFn: an array of channel names from the
// top level down, ended by an empty string.
typedef unsigned int (*HostChannelIdByPathFn)(uint64_t connection, char** path, uint64_t* channel);
typedef unsigned int (*HostConnectionStatusFn)(uint64_t connection, int* status);
// This one returns its value directly, so there is no error code to check; 0 stands for no
// connection.
typedef uint64_t (*HostCurrentConnectionFn)(void);
typedef void (*HostSendCommandFn)(uint64_t connection, const char* commandId, const char* command, int targetMode,
                                  const uint16_t* targets);
}

// Slot k of the table is its k-th pointer; slots the plugin never calls stay opaque.
struct HostFunctions {
    // A filler's length is its last slot minus its first plus one, here 3 - 0 + 1 = 4, which puts
    // the next member at slot 4.
    void* unusedSlots0to3[4];
    HostFreeFn hostFree;  // slot 4
    HostLogFn hostLog;    // slot 5
    void* unusedSlots6to18[13];
    HostPlaybackSystemFn hostPlaybackSystem;  // slot 19
    // To use a slot inside a run, split the run and keep its sum: naming slot 25 would leave 5
    // fillers before it (20 to 24) and 5 after it (26 to 30).
    void* unusedSlots20to30[11];
    HostGetPreprocessorValueFn hostGetPreprocessorValue;  // slot 31
    HostSetPreprocessorValueFn hostSetPreprocessorValue;  // slot 32
    void* unusedSlots33to39[7];
    HostSet3DPositionFn hostSet3DPosition;  // slot 40
    void* unusedSlots41to42[2];
    HostMoveClientFn hostMoveClient;  // slot 43
    void* unusedSlots44to58[15];
    HostMuteClientsFn hostMuteClients;      // slot 59
    HostUnmuteClientsFn hostUnmuteClients;  // slot 60
    void* unusedSlots61to63[3];
    HostOwnClientIdFn hostOwnClientId;  // slot 64
    HostGetSelfIntFn hostGetSelfInt;    // slot 65
    // A single filler counts as well: without it the setter would land on slot 66 and call another
    // function with the wrong arguments.
    void* unusedSlot66;
    HostSetSelfIntFn hostSetSelfInt;  // slot 67
    void* unusedSlot68;
    HostFlushSelfFn hostFlushSelf;  // slot 69
    void* unusedSlots70to72[3];
    HostListClientsFn hostListClients;          // slot 73
    HostChannelOfClientFn hostChannelOfClient;  // slot 74
    void* unusedSlots75to77[3];
    HostChannelIdByPathFn hostChannelIdByPath;  // slot 78
    void* unusedSlots79to91[13];
    HostConnectionStatusFn hostConnectionStatus;  // slot 92
    void* unusedSlots93to167[75];
    HostCurrentConnectionFn hostCurrentConnection;  // slot 168
    void* unusedSlots169to171[3];
    HostSendCommandFn hostSendCommand;  // slot 172
    // Nothing is called beyond slot 172, but these three bring the struct to its full 176
    // pointers, so that copying it copies the whole table.
    void* unusedSlots173to175[3];
};

// The size alone is not proof: one filler too long and another too short by the same amount would
// still add up to 176. That is why each named member is checked below.
static_assert(sizeof(HostFunctions) == 176 * sizeof(void*), "the client's table has 176 slots");
// Offsets are counted in pointers, so the checks hold for 32-bit and 64-bit builds: slot 19 is
// byte 76 in one and byte 152 in the other.
static_assert(offsetof(HostFunctions, hostFree) == 4 * sizeof(void*), "slot 4");
static_assert(offsetof(HostFunctions, hostLog) == 5 * sizeof(void*), "slot 5");
static_assert(offsetof(HostFunctions, hostPlaybackSystem) == 19 * sizeof(void*), "slot 19");
static_assert(offsetof(HostFunctions, hostGetPreprocessorValue) == 31 * sizeof(void*), "slot 31");
static_assert(offsetof(HostFunctions, hostSetPreprocessorValue) == 32 * sizeof(void*), "slot 32");
static_assert(offsetof(HostFunctions, hostSet3DPosition) == 40 * sizeof(void*), "slot 40");
static_assert(offsetof(HostFunctions, hostMoveClient) == 43 * sizeof(void*), "slot 43");
// These two have the same signature, so the compiler would accept them swapped; only their slot
// checks would notice that mute had become unmute.
static_assert(offsetof(HostFunctions, hostMuteClients) == 59 * sizeof(void*), "slot 59");
static_assert(offsetof(HostFunctions, hostUnmuteClients) == 60 * sizeof(void*), "slot 60");
static_assert(offsetof(HostFunctions, hostOwnClientId) == 64 * sizeof(void*), "slot 64");
static_assert(offsetof(HostFunctions, hostGetSelfInt) == 65 * sizeof(void*), "slot 65");
static_assert(offsetof(HostFunctions, hostSetSelfInt) == 67 * sizeof(void*), "slot 67");
static_assert(offsetof(HostFunctions, hostFlushSelf) == 69 * sizeof(void*), "slot 69");
static_assert(offsetof(HostFunctions, hostListClients) == 73 * sizeof(void*), "slot 73");
static_assert(offsetof(HostFunctions, hostChannelOfClient) == 74 * sizeof(void*), "slot 74");
static_assert(offsetof(HostFunctions, hostChannelIdByPath) == 78 * sizeof(void*), "slot 78");
static_assert(offsetof(HostFunctions, hostConnectionStatus) == 92 * sizeof(void*), "slot 92");
static_assert(offsetof(HostFunctions, hostCurrentConnection) == 168 * sizeof(void*), "slot 168");
// A newly named slot needs its own line in this list, as the size check would not see it in the
// wrong place.
static_assert(offsetof(HostFunctions, hostSendCommand) == 172 * sizeof(void*), "slot 172");
