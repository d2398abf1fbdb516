#pragma once
// The fourteen entry points the voice client looks up by name in the plugin library.

#include "host_functions.h"

#if defined(VALDRA_BUILDING_PLUGIN)
#define VALDRA_EXPORT __attribute__((visibility("default")))
#else
#define VALDRA_EXPORT
#endif

extern "C" {
VALDRA_EXPORT const char* ts3plugin_name();
VALDRA_EXPORT const char* ts3plugin_version();
VALDRA_EXPORT int ts3plugin_apiVersion();
VALDRA_EXPORT const char* ts3plugin_author();
VALDRA_EXPORT const char* ts3plugin_description();
VALDRA_EXPORT void ts3plugin_setFunctionPointers(const HostFunctions functions);
VALDRA_EXPORT int ts3plugin_init();
VALDRA_EXPORT void ts3plugin_shutdown();
VALDRA_EXPORT void ts3plugin_currentServerConnectionChanged(uint64_t connection);
VALDRA_EXPORT void ts3plugin_registerPluginCommandID(const char* commandId);
VALDRA_EXPORT void ts3plugin_onConnectStatusChangeEvent(uint64_t connection, int status, unsigned int error);
VALDRA_EXPORT void ts3plugin_onTalkStatusChangeEvent(uint64_t connection, int status, int whisper, uint16_t client);
VALDRA_EXPORT void ts3plugin_onFMODChannelCreatedEvent(uint64_t connection, uint16_t client, FMOD::Channel* channel);
VALDRA_EXPORT void ts3plugin_onPluginCommandEvent(uint64_t connection, const char* pluginName, const char* command);
}

// Function pointer types of the entry points, for loaders that resolve them by name.
namespace valdra {
using NameFn = const char* (*)();
using ApiVersionFn = int (*)();
using SetFunctionPointersFn = void (*)(const HostFunctions);
using InitFn = int (*)();
using ShutdownFn = void (*)();
using ConnectionChangedFn = void (*)(uint64_t);
using RegisterCommandIdFn = void (*)(const char*);
using ConnectStatusFn = void (*)(uint64_t, int, unsigned int);
using TalkStatusFn = void (*)(uint64_t, int, int, uint16_t);
using ChannelCreatedFn = void (*)(uint64_t, uint16_t, FMOD::Channel*);
using PluginCommandFn = void (*)(uint64_t, const char*, const char*);
}  // namespace valdra
